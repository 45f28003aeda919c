// Byte-order transfer of the plotting toolkit: items are written and read with their bytes in
// the reverse of memory order, so that on a little-endian host a file is big-endian. Needs no
// display and no X library.
#pragma once

#include <cstddef>
#include <cstdio>

namespace tesmo {

// Each transfers nitems items of size bytes starting at ptr, every item byte-reversed, and
// returns the number of whole items transferred (fewer only on a write error or end of file).
// `type` ("char", "int", "float", "double") labels the call and has no effect.
std::size_t VpWrite(const void* ptr, std::size_t size, std::size_t nitems, std::FILE* stream,
                    const char* type);
std::size_t VpRead(void* ptr, std::size_t size, std::size_t nitems, std::FILE* stream,
                   const char* type);

// The workers: one byte at a time, for item j from 0, bytes size-1 down to 0.
std::size_t sun_write(const void* ptr, std::size_t size, std::size_t nitems, std::FILE* stream);
std::size_t sun_read(void* ptr, std::size_t size, std::size_t nitems, std::FILE* stream);

}  // namespace tesmo
