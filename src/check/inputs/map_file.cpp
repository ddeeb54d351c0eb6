/*
 * Streams a map file block by block into the decoder, which fills the result.
 */
#include "check/inputs/map_file.h"

#include <string_view>

#include "record/file_bytes.h"

namespace cavmap {

MapRead read_map_file(const std::string& path) {
  MapRead read;
  BinaryMapDecoder decoder(read);
  const FileBytes file =
      read_file_blocks(path, [&decoder](std::string_view block) { decoder.take(block); });
  if (!file) {
    // Drops whatever was decoded before the read failed.
    read = MapRead{};
    read.fault = file.why();
    return read;
  }
  decoder.finish(static_cast<std::size_t>(file.size));
  return read;
}

}  // namespace cavmap
