// A 64-bit checksum of a byte stream, for telling whether two files hold the same bytes and
// whether a file was damaged. Not a cryptographic hash: it guards against accidents (a torn
// write, a flipped bit, the wrong file beside a dump), not against a forger. The bytes are
// taken eight at a time, so the value does not depend on how the stream is cut into pieces.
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
    while (n > 0 && used_ > 0) {  // complete the word left open by the last piece
      word_[used_++] = *p++;
      n--;
      if (used_ == 8) mix_open_word();
    }
    for (; n >= 8; p += 8, n -= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      mix(w);
    }
    while (n-- > 0) word_[used_++] = *p++;
  }

  // The checksum of everything given so far (the stream can go on afterwards).
  std::uint64_t value() const {
    Hash64 h = *this;
    std::uint64_t last = 0;
    std::memcpy(&last, h.word_, h.used_);
    h.mix(last ^ (static_cast<std::uint64_t>(h.used_) << 56));
    h.mix(total_);
    std::uint64_t v = h.h_;
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    return v;
  }

 private:
  void mix(std::uint64_t w) {
    w *= 0x87c37b91114253d5ULL;
    w = (w << 31) | (w >> 33);
    h_ ^= w * 0x4cf5ad432745937fULL;
    h_ = ((h_ << 27) | (h_ >> 37)) * 5 + 0x52dce729;
  }
  void mix_open_word() {
    std::uint64_t w;
    std::memcpy(&w, word_, 8);
    mix(w);
    used_ = 0;
  }
  std::uint64_t h_ = 0x9e3779b97f4a7c15ULL;
  std::uint64_t total_ = 0;
  unsigned char word_[8] = {};
  std::size_t used_ = 0;
};

}  // namespace tesmo
