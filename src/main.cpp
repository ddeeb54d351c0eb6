/*
 * Reads the command line, then either returns the exit status it already settled or runs the
 * conversion with its answers.
 */
#include "driver/command_line.h"
#include "driver/driver.h"
#include "platform/platform.h"

int main(int argc, char* argv[]) {
  const cavmap::CommandLine command_line =
      cavmap::read_command_line(cavmap::platform::program_arguments(argc, argv));
  if (command_line.exit_status) return *command_line.exit_status;
  return cavmap::run_conversion(command_line.answers);
}
