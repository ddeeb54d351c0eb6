// The map's record (NAME.bfm.json) read back, with the JSON reader of this folder.
// The record tells how the map was made, from what table, and where its points lie.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace cavmap {

struct MapRecordFile {
  std::string path;        // the record itself, MAP.bfm.json
  std::string program;     // e.g. "cavmap 1.1.0"
  std::string table_name;  // the table: bare beside the maps, a path from here, or absolute
  std::optional<std::int64_t> table_bytes;
  std::optional<std::string> table_sha256;  // 64 lower-case hex digits
  std::string table_format;                 // "SHY", "SF7" or "T7"
  std::string length_unit;                  // "cm" or "mm"
  std::int64_t nodes_r = 0;
  std::int64_t nodes_z = 0;
  std::optional<double> frequency_mhz;  // stated by a T7 file
  int side = -1;
  std::optional<double> offset_cm;  // none when the offset given was not finite
  std::optional<double> emax;
  std::string e_unit;
  std::optional<double> xaper_cm;
  std::optional<double> yaper_cm;
  std::int64_t sym = 0;
  // (first, last, step) of the columns and rows; (lowest, highest, step) of the planes.
  std::array<std::optional<double>, 3> mesh_x, mesh_y, mesh_z;
  std::int64_t missing_nodes = 0;
  std::string binary_map;
  std::optional<std::string> text_map;

  // Where the table lies: its name in the folder of the map and the record.
  std::string table_path() const;
};

// MAP.bfm.json for MAP.bfm.
std::string record_path(const std::string& map_path);

// The record of a map: nothing in `record` when there is no file of the record's name; a
// `fault` (one line, without the file's name) when there is one but it is not a record.
struct RecordRead {
  std::optional<MapRecordFile> record;
  std::string fault;
};
RecordRead read_record(const std::string& map_path);

// The record from its text; the fault says why when it is not one.
RecordRead parse_record(const std::string& text, const std::string& path);

}  // namespace cavmap
