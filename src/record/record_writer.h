// The record beside the maps, NAME.bfm.json: which table they were made from (its name,
// size and SHA-256 digest, its format and mesh), how they were made (side, offset) and how
// to use them (EMAX, the CCELL entries, the map's mesh), as one JSON object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "grid/field_grid.h"
#include "map/output_mesh.h"
#include "reader/table_description.h"
#include "runtime/streams.h"

namespace cavmap {

struct TableDigest {
  std::int64_t bytes = 0;
  std::string sha256;  // 64 lower-case hexadecimal digits
};

// The field file's bytes read again from the first, in a pass of their own, and their
// SHA-256. The loading has gone back in the file already, so it can be read again.
TableDigest digest_table(Streams& streams);

// What the record says, as the run knows it once the map is built.
struct RecordFacts {
  std::string_view table_file;  // as the record names it, from the folder of the maps
  TableDigest digest;
  const TableDescription& table;
  std::int32_t ISIDE;
  const OutputMesh& mesh;
  const Index& index;  // the grid's: ZMIN
  float EMAX;
  std::string_view binary_map;               // as opened, folders included
  std::optional<std::string_view> text_map;  // nothing when no text map is written
};

// The record's text, UTF-8, ending with a line end. Reals are the shortest decimals that
// read back as the same single-precision values; a value that is not finite is null.
std::string record_text(const RecordFacts& facts);

// Writes the text to the record stream, which complete_maps() then puts in place.
void write_record(Streams& streams, std::string_view text);

}  // namespace cavmap
