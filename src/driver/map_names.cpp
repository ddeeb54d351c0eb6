#include "driver/map_names.h"

#include <algorithm>
#include <cstddef>

#include "runtime/stream.h"
#include "runtime/text_field.h"

namespace cavmap {
namespace {

constexpr std::size_t map_name_width = 20;         // BFMNAME, ASCNAME
constexpr const char* record_extension = ".json";  // after the binary map's name

std::string map_name(const std::string& FNAME, const char* extension) {
  const std::string base = file_name_of(FNAME);
  return concatenate({base, extension}, std::max(map_name_width, base.size() + 4));
}

}  // namespace

std::string name_field(const std::string& name) {
  return concatenate({name}, std::max(name_field_width, name.size()));
}

std::string binary_map_name(const std::string& FNAME) {
  return map_name(FNAME, ".bfm");
}

std::string text_map_name(const std::string& FNAME) {
  return map_name(FNAME, ".asc");
}

std::string record_name(const std::string& BFMNAME) {
  return file_name_of(BFMNAME) + record_extension;
}

}  // namespace cavmap
