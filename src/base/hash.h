// A 64-bit checksum of a byte stream, for telling whether two files hold the same bytes and
// whether a file was damaged. Not a cryptographic hash: it guards against accidents (a torn
// write, a flipped bit, the wrong file beside a dump), not against a forger. The bytes are
// taken in blocks of 32, four independent lanes of eight bytes each (so that a large file is
// summed at memory speed), and the value does not depend on how the stream is cut into pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tesmo {

class Hash64 {
 public:
  void update(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    total_ += n;
    while (n > 0 && used_ > 0) {  // complete the block left open by the last piece
      block_[used_++] = *p++;
      n--;
      if (used_ == BLOCK) {
        mix_block(block_);
        used_ = 0;
      }
    }
    for (; n >= BLOCK; p += BLOCK, n -= BLOCK) mix_block(p);
    if (n > 0) std::memcpy(block_, p, n);
    used_ += n;
  }

  // The checksum of everything given so far (the stream can go on afterwards).
  std::uint64_t value() const {
    unsigned char last[BLOCK] = {};
    std::memcpy(last, block_, used_);
    Hash64 h = *this;
    h.mix_block(last);
    std::uint64_t v = h.lane_[0] ^ rotl(h.lane_[1], 17) ^ rotl(h.lane_[2], 31) ^
                      rotl(h.lane_[3], 47) ^ total_ * 0x9e3779b97f4a7c15ULL;
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    v *= 0xc4ceb9fe1a85ec53ULL;
    v ^= v >> 33;
    return v;
  }

 private:
  static constexpr std::size_t BLOCK = 32;
  static std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
  void mix_block(const unsigned char* p) {
    for (int k = 0; k < 4; k++) {
      std::uint64_t w;
      std::memcpy(&w, p + 8 * k, 8);
      lane_[k] = rotl(lane_[k] ^ (w * 0x87c37b91114253d5ULL), 31) * 0x4cf5ad432745937fULL;
    }
  }
  std::uint64_t lane_[4] = {0x9e3779b97f4a7c15ULL, 0xbf58476d1ce4e5b9ULL, 0x94d049bb133111ebULL,
                            0x2545f4914f6cdd1dULL};
  std::uint64_t total_ = 0;
  unsigned char block_[BLOCK] = {};
  std::size_t used_ = 0;
};

}  // namespace tesmo
