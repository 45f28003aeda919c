// Byte-reversed reading and writing of binary items (the fixed byte order of dump files).
#include "display/vanplot/vpio.h"

namespace tesmo {

// A 4-byte item stored as 04 03 02 01 is written as 01 02 03 04. After an error the stream may
// hold part of item j, which the result does not count. The unlocked calls require that no other
// thread uses the stream meanwhile.
std::size_t sun_write(const void* ptr, std::size_t size, std::size_t nitems, std::FILE* stream) {
  const unsigned char* p = static_cast<const unsigned char*>(ptr);
  for (std::size_t j = 0; j < nitems; j++, p += size)
    for (std::size_t b = size; b-- > 0;)
      if (putc_unlocked(p[b], stream) == EOF) return j;
  return nitems;
}

std::size_t sun_read(void* ptr, std::size_t size, std::size_t nitems, std::FILE* stream) {
  unsigned char* p = static_cast<unsigned char*>(ptr);
  for (std::size_t j = 0; j < nitems; j++, p += size)
    for (std::size_t b = size; b-- > 0;) {
      // Kept as an int so that the byte 0xFF differs from EOF. If the file ends inside an item,
      // its bytes read so far stay stored.
      const int c = getc_unlocked(stream);
      if (c == EOF) return j;
      p[b] = static_cast<unsigned char>(c);
    }
  return nitems;
}

std::size_t VpWrite(const void* ptr, std::size_t size, std::size_t nitems, std::FILE* stream,
                    const char*) {
  return sun_write(ptr, size, nitems, stream);
}

std::size_t VpRead(void* ptr, std::size_t size, std::size_t nitems, std::FILE* stream,
                   const char*) {
  return sun_read(ptr, size, nitems, stream);
}

}  // namespace tesmo
