// The page's module: the converter and the check in one program, so that the page carries
// one compiled module and instantiates it once for each run of either. The first argument
// names the program, the others are its command line:
//   cavmap --side -1 --offset 0 -- TABLE
//   cavmap-check TABLE.bfm --json-file FILE [--frequency MHZ ...]
#include <cstdio>
#include <string_view>

#include "driver/command_line.h"
#include "driver/driver.h"

namespace {

int convert(int argc, char* argv[]) {
  const cavmap::CommandLine command_line = cavmap::read_command_line(argc, argv);
  if (command_line.exit_status) return *command_line.exit_status;
  return cavmap::run_conversion(command_line.answers);
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string_view program = argc > 1 ? argv[1] : "";
  // Each program sees its own name as its first argument.
  if (program == "cavmap") return convert(argc - 1, argv + 1);
  std::fprintf(stderr, "the page's module runs cavmap, not '%.*s'\n",
               static_cast<int>(program.size()), program.data());
  return 64;
}
