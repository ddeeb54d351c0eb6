// cavmap-check: maps checked against the tables they were made from.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "check/command/check_command.h"
#include "check/command/scan.h"
#include "json/utf8_text.h"
#include "platform/platform.h"

namespace {

constexpr const char* program = "cavmap-check";

// An argument of the wide command line that has no UTF-8 form (Windows).
constexpr const char* unpaired_lead = "argument ";
constexpr const char* unpaired_rest =
    " is no name the program can take: it holds half of a UTF-16 surrogate pair without the "
    "other half, which no name in UTF-8 holds";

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
  const platform::ProgramArguments arguments = platform::program_arguments(argc, argv);
  if (arguments.unpaired != 0) {
    error_line(unpaired_lead + std::to_string(arguments.unpaired) + unpaired_rest + " (see " +
               program + " --help)");
    return check_usage;
  }
  const ParsedCommand parsed = parse_check_command(arguments.words);
  if (parsed.help) {
    print(check_help_text());
    return check_consistent;
  }
  if (!parsed.options) {
    // An argument's byte that is not part of UTF-8 is shown as \xE9, as in the reports.
    error_line(shown_as_text(parsed.fault) + " (see " + program + " --help)");
    return check_usage;
  }
  return check_maps(*parsed.options, ScanOutput{print, error_line});
}
