// The page's module: the converter and the check in one program, so that the page carries
// one compiled module and instantiates it once for each run of either. The first argument
// names the program, the others are its command line, which each program reads as its own:
//   cavmap --side -1 --offset 0 -- TABLE
//   cavmap-check TABLE.bfm --json-file FILE [--frequency MHZ ...]
// The two programs' main functions are compiled for this module under the names below
// (web/CMakeLists.txt), unchanged otherwise, so that the page runs exactly what the command
// lines run.
#include <cstdio>
#include <string_view>

int cavmap_convert_main(int argc, char* argv[]);
int cavmap_check_main(int argc, char* argv[]);

namespace {

constexpr int usage_status = 64;

}  // namespace

int main(int argc, char* argv[]) {
  const std::string_view program = argc > 1 ? argv[1] : "";
  if (program == "cavmap") return cavmap_convert_main(argc - 1, argv + 1);
  if (program == "cavmap-check") return cavmap_check_main(argc - 1, argv + 1);
  std::fprintf(stderr, "the page's module runs cavmap or cavmap-check, not '%.*s'\n",
               static_cast<int>(program.size()), program.data());
  return usage_status;
}
