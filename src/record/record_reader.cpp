/*
 * Turns the JSON text of a map's record into a MapRecordFile, or into one line that says why it is
 * not one. read_record loads the file and checks its encoding, parse_record parses the text, and
 * record_of picks out the members through small helpers that all go through field(). The first
 * member that is absent or of the wrong kind throws NotARecord, which parse_record catches and
 * returns as the fault, so a half-filled record is not handed out.
 */
#include "record/record_reader.h"

#include <stdexcept>

#include "json/json_value.h"
#include "json/utf8_text.h"
#include "map_layout/map_file_names.h"
#include "platform/platform.h"
#include "record/file_bytes.h"

namespace cavmap {
namespace {

// A record that is not one: the message is the one line the user sees after the file name.
struct NotARecord : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A whole_number is the narrower case of number: 3 fits both, 2.5 only number.
enum class Want { text, whole_number, number, object, list };

const char* kind_name(Want want) {
  switch (want) {
    case Want::text:
      return "text";
    case Want::whole_number:
      return "whole number";
    case Want::number:
      return "number";
    case Want::object:
      return "JSON object";
    case Want::list:
      return "list";
  }
  return "value";
}

bool fits(const JsonValue& value, Want want) {
  switch (want) {
    case Want::text:
      return value.kind == JsonValue::Kind::string;
    case Want::whole_number:
      return value.kind == JsonValue::Kind::number && value.integer;
    case Want::number:
      return value.kind == JsonValue::Kind::number;
    case Want::object:
      return value.kind == JsonValue::Kind::object;
    case Want::list:
      return value.kind == JsonValue::Kind::array;
  }
  return false;
}

// The member `key` of `source`, of the kind wanted; nullptr for a null where one may be.
const JsonValue* field(const JsonValue& source, const std::string& key, Want want,
                       const std::string& where = {}, bool nullable = false) {
  // A key must be present even where null is allowed: `nullable` excuses the value, not the
  // absence. `where` is the prefix of the enclosing object, so that a message names
  // "table.nodes_r" in full.
  if (!source.has(key)) throw NotARecord("no \"" + where + key + "\"");
  const JsonValue& value = source[key];
  // Tested before fits(), which holds for no null and would report it as the wrong kind.
  if (value.is_null() && nullable) return nullptr;
  if (!fits(value, want)) {
    throw NotARecord("\"" + where + key + "\" is not a " + kind_name(want));
  }
  return &value;
}

// The result of field() is used unchecked because without `nullable` it throws rather than return
// nullptr.
std::string text_of(const JsonValue& source, const std::string& key, const std::string& where = {}) {
  return field(source, key, Want::text, where)->text;
}

std::int64_t whole_of(const JsonValue& source, const std::string& key,
                      const std::string& where = {}) {
  return static_cast<std::int64_t>(field(source, key, Want::whole_number, where)->number);
}

// A null gives nullopt; an absent key still throws.
std::optional<double> real_of(const JsonValue& source, const std::string& key,
                              const std::string& where = {}) {
  const JsonValue* value = field(source, key, Want::number, where, true);
  return value ? std::optional(value->number) : std::nullopt;
}

// Exactly three items, each a number or null: [0, null, 0.5] gives 0, nullopt and 0.5, while [0,
// 1] or a string among the items throws.
std::array<std::optional<double>, 3> triple_of(const JsonValue& source, const std::string& key,
                                               const std::string& where) {
  const JsonValue& values = *field(source, key, Want::list, where);
  std::array<std::optional<double>, 3> triple;
  // The loop runs only while this holds, so a list of another length is never indexed.
  bool good = values.items.size() == 3;
  for (std::size_t n = 0; good && n < 3; ++n) {
    const JsonValue& item = values.items[n];
    if (item.kind == JsonValue::Kind::number) {
      triple[n] = item.number;
    } else if (!item.is_null()) {
      good = false;
    }
  }
  if (!good) throw NotARecord("\"" + where + key + "\" is not [first, last, step]");
  return triple;
}

// Lower-cases the digest in place while checking it, so "AB..." comes out as "ab...". After a
// false result the text may be partly changed.
bool is_hex_digest(std::string& digest) {
  if (digest.size() != 64) return false;
  for (char& c : digest) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

MapRecordFile record_of(const JsonValue& data, const std::string& path) {
  if (data.kind != JsonValue::Kind::object) throw NotARecord("not a JSON object");
  const JsonValue& table = *field(data, "table", Want::object);
  const JsonValue& ccell = *field(data, "ccell", Want::object);
  const JsonValue& mesh = *field(data, "mesh_cm", Want::object);
  const JsonValue& maps = *field(data, "maps", Want::object);
  MapRecordFile record;
  record.path = path;
  // Compared in 64 bits before the cast to int, as a value such as 4294967297 could otherwise
  // narrow to 1 and pass.
  const std::int64_t side = whole_of(data, "side");
  if (side != 1 && side != -1) {
    throw NotARecord("\"side\" is " + std::to_string(side) + ", not 1 or -1");
  }
  record.side = static_cast<int>(side);
  if (const JsonValue* digest = field(table, "sha256", Want::text, "table.", true)) {
    // A copy, since is_hex_digest writes to its argument and the JSON value is const.
    std::string hex = digest->text;
    if (!is_hex_digest(hex)) throw NotARecord("\"table.sha256\" is not 64 hex digits");
    record.table_sha256 = hex;
  }
  record.table_name = text_of(table, "name", "table.");
  // An empty name would leave table_path() with a folder and no file.
  if (record.table_name.empty()) throw NotARecord("\"table.name\" is empty");
  record.program = text_of(data, "program");
  if (const JsonValue* bytes = field(table, "bytes", Want::whole_number, "table.", true)) {
    record.table_bytes = static_cast<std::int64_t>(bytes->number);
  }
  record.table_format = text_of(table, "format", "table.");
  record.length_unit = text_of(table, "length_unit", "table.");
  record.nodes_r = whole_of(table, "nodes_r", "table.");
  record.nodes_z = whole_of(table, "nodes_z", "table.");
  record.frequency_mhz = real_of(table, "frequency_mhz", "table.");
  record.offset_cm = real_of(data, "offset_cm");
  record.emax = real_of(data, "emax");
  record.e_unit = text_of(data, "e_unit");
  record.xaper_cm = real_of(ccell, "xaper_cm", "ccell.");
  record.yaper_cm = real_of(ccell, "yaper_cm", "ccell.");
  record.sym = whole_of(ccell, "sym", "ccell.");
  record.mesh_x = triple_of(mesh, "x", "mesh_cm.");
  record.mesh_y = triple_of(mesh, "y", "mesh_cm.");
  record.mesh_z = triple_of(mesh, "z", "mesh_cm.");
  record.missing_nodes = whole_of(data, "missing_nodes");
  record.binary_map = text_of(maps, "binary", "maps.");
  if (const JsonValue* text = field(maps, "text", Want::text, "maps.", true)) {
    record.text_map = text->text;
  }
  return record;
}

}  // namespace

std::string MapRecordFile::table_path() const {
  // The record names the table by its bare name beside the maps, by a path relative to the
  // record's folder, or (on another drive or share) by an absolute path, taken as it stands.
  if (platform::is_absolute(table_name)) return table_name;
  // The folder keeps its closing separator, so the two parts join directly: "maps/" and "t.sf7"
  // give "maps/t.sf7".
  return platform::folder_of(path) + table_name;
}

std::string record_path(const std::string& map_path) {
  return map_path + std::string(record_extension);
}

// `path` is not opened here, only stored for table_path() to start from. Exceptions other than
// NotARecord pass through to the caller.
RecordRead parse_record(const std::string& text, const std::string& path) {
  const JsonRead json = read_json(text);
  if (!json.value) return {std::nullopt, "not JSON: " + json.fault};
  try {
    return {record_of(*json.value, path), {}};
  } catch (const NotARecord& fault) {
    return {std::nullopt, fault.what()};
  }
}

RecordRead read_record(const std::string& map_path) {
  const std::string path = record_path(map_path);
  const FileBytes file = read_file_bytes(path);
  // Must come before the test of `file`, which is false for a missing file too: having no record
  // is an empty result, not a fault.
  if (file.outcome == FileBytes::Outcome::missing) return {};
  if (!file) return {std::nullopt, file.why()};
  if (!is_utf8(file.bytes)) return {std::nullopt, "not UTF-8 text"};
  return parse_record(file.bytes, path);
}

}  // namespace cavmap
