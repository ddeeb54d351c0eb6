// The SHA-256 of a host that runs the program and has one of its own, faster than the
// program's: node's, for the browser build's module under node. The build picks the file
// that defines these (host_sha256_node.cpp for the browser build, host_sha256_none.cpp
// elsewhere); Linux, Windows and a browser have none (host_sha256_available is false, and
// host_sha256_begin does nothing and returns false). One digest at a time: begin, any number
// of updates, then finish, which writes the 32 bytes of the digest.
#pragma once

#include <cstddef>

namespace cavmap {

bool host_sha256_available();
bool host_sha256_begin();
void host_sha256_update(const unsigned char* data, std::size_t size);
void host_sha256_finish(unsigned char* digest);

}  // namespace cavmap
