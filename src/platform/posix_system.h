// What the POSIX layer's system does its own way: Linux and other POSIX systems, or
// emscripten's runtime under node and in a browser. One source file per build says which
// (posix_system_native.cpp, posix_system_emscripten.cpp), and the POSIX layer works around
// what it must.
#pragma once

namespace cavmap::platform {

// Whether the system takes only file names in UTF-8: emscripten's file systems read every
// name as UTF-8, with U+FFFD in place of each byte that is not, and so would open another
// name. Elsewhere a name is any bytes but '/' and NUL.
bool names_are_utf8_only();

// Whether a read at an offset of 2^31 bytes or more must seek first: emscripten's pread
// takes only the low 32 bits of the offset, as a signed number, and would read elsewhere.
bool far_reads_seek();

}  // namespace cavmap::platform
