/*
 * Builds the padded name fields of a run's maps, the name of their record, and the name by which
 * the record refers to the table. A padded name passes through file_name_of before an extension is
 * joined to it, or the blanks would end up inside the new name. Only table_name_in_record asks the
 * platform about folders.
 */
#include "driver/map_names.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "map_layout/map_file_names.h"
#include "platform/platform.h"
#include "runtime/stream.h"
#include "runtime/text_field.h"

namespace cavmap {
namespace {

constexpr std::size_t map_name_width = 20;  // BFMNAME, ASCNAME

std::string map_name(const std::string& base, std::string_view extension) {
  // The width is a minimum: 10 characters plus an extension of 4 are padded from 14 to 20, while
  // 30 plus 4 keep all 34.
  return concatenate({base, extension}, std::max(map_name_width, base.size() + extension.size()));
}

// The parts of a real folder after its root, each without its "/".
std::vector<std::string_view> parts_of(std::string_view real, std::size_t root) {
  std::vector<std::string_view> parts;
  std::size_t start = root;
  while (start < real.size()) {
    // The last part needs its "/" too: without it find gives npos, end + 1 wraps to 0, and the
    // loop would start over.
    const std::size_t end = real.find('/', start);
    parts.push_back(real.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::string name_field(const std::string& name) {
  return concatenate({name}, std::max(name_field_width, name.size()));
}

std::string binary_map_name(const std::string& FNAME) {
  return map_name(file_name_of(FNAME), binary_map_extension);
}

std::string text_map_name(const std::string& FNAME) {
  return map_name(file_name_of(FNAME), text_map_extension);
}

std::string named_binary_map(const std::string& NAME) {
  return map_name(NAME, binary_map_extension);
}

std::string named_text_map(const std::string& NAME) {
  return map_name(NAME, text_map_extension);
}

std::string table_name_in_record(const std::string& table, const std::string& record) {
  const std::string table_folder = platform::folder_of(table);
  const std::string leaf = table.substr(table_folder.size());
  const std::string from = platform::real_folder(platform::folder_of(record));
  const std::string to = platform::real_folder(table_folder);
  if (from.empty() || to.empty() || from == to) return leaf;
  const std::size_t root = platform::root_length(to);
  if (platform::root_length(from) != root || from.compare(0, root, to, 0, root) != 0) {
    return to + leaf;
  }
  const std::vector<std::string_view> up = parts_of(from, root);
  const std::vector<std::string_view> down = parts_of(to, root);
  // With the record in /a/b/c/ and the table T in /a/d/, one part is shared, so two steps up and
  // one down give ../../d/T.
  std::size_t common = 0;
  while (common < up.size() && common < down.size() && up[common] == down[common]) ++common;
  std::string path;
  for (std::size_t k = common; k < up.size(); ++k) path += "../";
  for (std::size_t k = common; k < down.size(); ++k) path.append(down[k]).append("/");
  return path + leaf;
}

std::string record_name(const std::string& BFMNAME) {
  return file_name_of(BFMNAME) + std::string(record_extension);
}

}  // namespace cavmap
