// cavmap-check: maps checked against the tables they were made from.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_command.h"
#include "check/scan.h"

namespace {

constexpr const char* program = "cavmap-check";

void print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void error_line(const std::string& text) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", program, text.c_str());
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace cavmap;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const ParsedCommand parsed = parse_check_command(arguments);
  if (parsed.help) {
    print(check_help_text());
    return check_consistent;
  }
  if (!parsed.options) {
    error_line(parsed.fault + " (see " + program + " --help)");
    return check_usage;
  }
  return check_maps(*parsed.options, ScanOutput{print, error_line});
}
