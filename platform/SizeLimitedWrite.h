#pragma once
// Writing under the process's file-size limit (RLIMIT_FSIZE) without ever ending the host.
// A write the limit refuses raises SIGXFSZ, whose default action most hosts keep and which
// ends the process; these writes fail with EFBIG instead, and leave every handler, every
// other thread's mask and any signal that was already pending as they found them.

#include <cstddef>

namespace zarn {

// ---- any thread but the audio thread: this is file I/O ----

// Writes all `size` bytes at `data` to `fd`, retrying short and interrupted writes: 0, or
// the errno of the write that failed (EFBIG where the limit refused it).
int writeAllWithinSizeLimit(int fd, const char* data, size_t size);

} // namespace zarn
