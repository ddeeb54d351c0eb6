// The command line: no argument for the dialog; TABLE --side 1|-1 [--offset Y] [--output NAME]
// [--no-asc] for a run whose answers are given; --help and --version; anything else is a usage
// error, reported before any file is opened.
#pragma once

#include <optional>

#include "driver/answers.h"
#include "platform/platform.h"

namespace cavmap {

struct CommandLine {
  std::optional<Answers> answers;  // none: the dialog asks on the console
  // Set when the program ends here, its text (help, version or usage error) already
  // written: 0 after --help and --version, 64 after a usage error.
  std::optional<int> exit_status;
};

CommandLine read_command_line(int argc, const char* const argv[]);
// The same for the arguments as the system gives them (on Windows from its wide command
// line); an argument that has no UTF-8 form is a usage error.
CommandLine read_command_line(const platform::ProgramArguments& arguments);

}  // namespace cavmap
