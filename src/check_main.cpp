// cavmap-check: a map checked against the table it was made from.
#include <cstdio>
#include <string>
#include <vector>

#include "check/check.h"
#include "platform/platform.h"

namespace {

constexpr const char* program = "cavmap-check";

void print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void error_line(const std::string& text) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", program, text.c_str());
}

// The JSON text written whole to a file of its own; the system's reason when it cannot be.
std::string write_text_file(const std::string& name, const std::string& text) {
  using namespace cavmap;
  const platform::OutputOpening opening = platform::open_output(name);
  if (!opening.opened.file.is_open()) {
    return opening.read_only ? "it may only be read" : opening.reason;
  }
  const platform::File file = opening.opened.file;
  std::size_t done = 0;
  while (done < text.size()) {
    const std::int64_t wrote = platform::write(file, text.data() + done, text.size() - done);
    if (wrote < 0) {
      std::string reason = platform::last_error_text();
      platform::close(file);
      return reason;
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (opening.opened.regular && !platform::truncate(file, static_cast<std::int64_t>(text.size()))) {
    std::string reason = platform::last_error_text();
    platform::close(file);
    return reason;
  }
  platform::close(file);
  return {};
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
  const CheckOptions& options = *parsed.options;
  int worst = check_consistent;
  JsonValue all = JsonValue::array();
  for (const std::string& map : options.maps) {
    const MapCheck check = check_map(options, map);
    if (check.status == check_bad_input) {
      error_line(check.error);
    } else if (!options.json) {
      print(check.report_text);
    }
    if (check.status == check_bad_input || (worst != check_bad_input && check.status > worst)) {
      worst = check.status;
    }
    all.push(check.json);
  }
  const JsonValue& json = options.maps.size() == 1 ? all.items.front() : all;
  const std::string json_text_out = json_text(json) + "\n";
  if (options.json && !(options.maps.size() == 1 && json.is_null())) print(json_text_out);
  std::fflush(stdout);
  if (options.json_file) {
    if (const std::string fault = write_text_file(*options.json_file, json_text_out); !fault.empty()) {
      error_line(*options.json_file + ": cannot write: " + fault);
      return check_bad_input;
    }
  }
  return worst;
}
