#include "driver/map_names.h"

#include <algorithm>
#include <cstddef>

#include "map_layout/map_file_names.h"
#include "runtime/stream.h"
#include "runtime/text_field.h"

namespace cavmap {
namespace {

constexpr std::size_t map_name_width = 20;  // BFMNAME, ASCNAME

std::string map_name(const std::string& FNAME, std::string_view extension) {
  const std::string base = file_name_of(FNAME);
  return concatenate({base, extension}, std::max(map_name_width, base.size() + extension.size()));
}

}  // namespace

std::string name_field(const std::string& name) {
  return concatenate({name}, std::max(name_field_width, name.size()));
}

std::string binary_map_name(const std::string& FNAME) {
  return map_name(FNAME, binary_map_extension);
}

std::string text_map_name(const std::string& FNAME) {
  return map_name(FNAME, text_map_extension);
}

std::string record_name(const std::string& BFMNAME) {
  return file_name_of(BFMNAME) + std::string(record_extension);
}

}  // namespace cavmap
