// The browser build's module: under node, the table's digest goes to node's own SHA-256
// (OpenSSL's, on the processor's SHA instructions where it has them), several times faster
// than the program's compression compiled to WebAssembly, which has no such instructions. In
// a browser there is no synchronous SHA-256 to call, and the program's own serves.
#include <emscripten.h>

#include "record/host_sha256.h"

namespace {

// The hash being made lives in the module's JavaScript, one at a time.
// clang-format off
EM_JS(int, node_sha256_available, (), {
  return typeof process !== 'undefined' && process.versions && process.versions.node &&
      typeof require === 'function' ? 1 : 0;
});

EM_JS(void, node_sha256_begin, (), {
  Module['cavmapSha256'] = require('crypto').createHash('sha256');
});

EM_JS(void, node_sha256_update, (const unsigned char* data, std::size_t size), {
  Module['cavmapSha256'].update(HEAPU8.subarray(data, data + size));
});

EM_JS(void, node_sha256_finish, (unsigned char* digest), {
  HEAPU8.set(Module['cavmapSha256'].digest(), digest);
  Module['cavmapSha256'] = null;
});
// clang-format on

}  // namespace

namespace cavmap {

bool host_sha256_available() {
  static const bool available = node_sha256_available() != 0;
  return available;
}

bool host_sha256_begin() {
  if (!host_sha256_available()) return false;
  node_sha256_begin();
  return true;
}

void host_sha256_update(const unsigned char* data, std::size_t size) {
  node_sha256_update(data, size);
}

void host_sha256_finish(unsigned char* digest) {
  node_sha256_finish(digest);
}

}  // namespace cavmap
