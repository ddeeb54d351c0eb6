#include "record/record_writer.h"

#include "json/json_text.h"
#include "map/map_point.h"
#include "platform/platform.h"
#include "record/sha256.h"

namespace cavmap {
namespace {

// The unit in which the field tables give their electric fields, and so EMAX.
constexpr const char* field_unit = "MV/m";

// The file name without its folders: the record lies in the folder of the maps and the
// table.
std::string_view file_name_alone(std::string_view path) {
  return path.substr(platform::folder_of(path).size());
}

// [first, last, step] of a line of the map's points.
std::string points_of(float first, float last, float step) {
  std::string text = "[";
  text.append(json_real(first)).append(", ").append(json_real(last)).append(", ");
  return text.append(json_real(step)).append("]");
}

}  // namespace

TableDigest digest_table(Streams& streams) {
  Stream& field = streams.field();
  streams.transfer.begin_text(field.unit(), {}, Direction::reading);
  field.seek(0);
  Sha256 sha;
  TableDigest digest;
  while (field.peek() != Stream::end_of_stream) {
    const std::string_view bytes = field.buffered();
    sha.update(bytes);
    digest.bytes += static_cast<std::int64_t>(bytes.size());
    field.skip(bytes.size());
  }
  digest.sha256 = Sha256::hex(sha.finish());
  return digest;
}

std::string record_text(const RecordFacts& facts) {
  const OutputMesh& mesh = facts.mesh;
  const TableDescription& table = facts.table;
  const float XAPER = facts.mesh.XAPER;
  const std::optional<std::string_view> text_map =
      facts.text_map ? std::optional(file_name_alone(*facts.text_map)) : std::nullopt;
  const std::string program = std::string("cavmap ").append(CAVMAP_VERSION);

  std::string text;
  // One member of an object per line, the key in quotes; the last without a comma.
  const auto member = [&text](int indent, std::string_view key, const std::string& value,
                              bool last = false) {
    text.append(static_cast<std::size_t>(indent), ' ').append("\"").append(key).append("\": ");
    text.append(value).append(last ? "\n" : ",\n");
  };
  text.append("{\n");
  member(2, "program", json_string(program));
  text.append("  \"table\": {\n");
  member(4, "name", json_string(facts.table_file));
  member(4, "bytes", json_integer(facts.digest.bytes));
  member(4, "sha256", json_string(facts.digest.sha256));
  member(4, "format", json_string(format_name(table.format)));
  member(4, "length_unit", json_string(table.length_unit == LengthUnit::mm ? "mm" : "cm"));
  member(4, "nodes_r", json_integer(table.nodes_r));
  member(4, "nodes_z", json_integer(table.nodes_z));
  member(4, "frequency_mhz", json_real_or_null(table.frequency_mhz), true);
  text.append("  },\n");
  member(2, "side", json_integer(facts.ISIDE));
  member(2, "offset_cm", json_real(mesh.YOFF));
  member(2, "emax", json_real(facts.EMAX));
  member(2, "e_unit", json_string(field_unit));
  text.append("  \"ccell\": {\"xaper_cm\": ").append(json_real(XAPER));
  text.append(", \"yaper_cm\": ").append(json_real(XAPER));
  text.append(", \"sym\": ").append(json_integer(facts.ISIDE)).append("},\n");
  // The first and last point of each line as the construction loop computes them.
  text.append("  \"mesh_cm\": {\n");
  member(4, "x", points_of(column_x(mesh, 1), column_x(mesh, map_columns), mesh.XSTEP));
  member(4, "y", points_of(row_y(mesh, 0), row_y(mesh, map_rows - 1), mesh.YSTEP));
  member(4, "z",
         points_of(plane_z(mesh, facts.index.ZMIN, 1), plane_z(mesh, facts.index.ZMIN, map_planes),
                   mesh.ZSTEP),
         true);
  text.append("  },\n");
  member(2, "missing_nodes", json_integer(table.missing_nodes));
  text.append("  \"maps\": {\"binary\": ").append(json_string(file_name_alone(facts.binary_map)));
  text.append(", \"text\": ").append(json_string_or_null(text_map)).append("}\n");
  text.append("}\n");
  return text;
}

void write_record(Streams& streams, std::string_view text) {
  Stream& record = streams.record();
  streams.transfer.begin_text(record.unit(), {}, Direction::writing);
  record.write(text);
}

}  // namespace cavmap
