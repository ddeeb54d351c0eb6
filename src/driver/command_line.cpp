/*
 * Turns the program's arguments into one of three outcomes: neither answers nor exit status for
 * the dialog, a full set of answers for a conversion, or an exit status whose text is already
 * written. parse reads the words in order and checks each value as it comes; answers_of then
 * requires the table and the side. Both report a mistake by throwing UsageError, which
 * read_command_line catches and turns into a message and the usage status. The overload for the
 * system's arguments refuses an unpaired one, then rebuilds an argv and takes the same path.
 */
#include "driver/command_line.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fill/std_fill.h"
#include "grid/field_grid.h"
#include "map_layout/map_file_names.h"
#include "platform/platform.h"

namespace cavmap {
namespace {

constexpr int help_status = 0;
constexpr int usage_status = 64;  // EX_USAGE

constexpr const char* usage_line =
    "usage: cavmap TABLE --side 1|-1 [--offset Y] [--output NAME] [--no-asc]";

// An argument of the wide command line that has no UTF-8 form (Windows).
constexpr const char* unpaired_lead = "argument ";
constexpr const char* unpaired_rest =
    " is no name the program can take: it holds half of a UTF-16 surrogate pair without the "
    "other half, which no name in UTF-8 holds";

constexpr const char* help_text =
    "usage: cavmap TABLE --side 1|-1 [--offset Y] [--output NAME] [--no-asc]\n"
    "       cavmap            (asks the same questions on the console)\n"
    "Converts a Superfish field table (SHY, SF7 or T7) of one half of an RF cavity into\n"
    "the PARMELA field maps TABLE.bfm (binary, for the CCELL card) and TABLE.asc (text),\n"
    "beside the table and named after the whole TABLE, blanks included. Beside them goes\n"
    "their record TABLE.bfm.json: the table they came from (name, size, SHA-256), the side\n"
    "and offset, EMAX (the maps hold the fields divided by it), the CCELL entries and the\n"
    "map's mesh, for cavmap-check and cavmap-plot to read.\n"
    "  TABLE         the field table that SHY or SF7 wrote, not a map or record of cavmap\n"
    "  --side 1|-1   the half of the cavity: 1 upstream, -1 downstream\n"
    "  --offset Y    dipole offset of the field in Y, in cm (default 0)\n"
    "  -o, --output NAME\n"
    "                name the maps NAME.bfm, NAME.asc and NAME.bfm.json instead (a .bfm\n"
    "                at the end of NAME is taken off); NAME may hold a folder, which must\n"
    "                exist. Both halves of a cell: --side 1 -o cell.up, --side -1 -o cell.down\n"
    "  --no-asc      write no text map; an old TABLE.asc is removed with the new maps\n"
    "  --help        show this text\n"
    "  --version     show the version and how the field grid is sized\n"
    "Old maps are replaced only by a run that completes; it also removes the hidden\n"
    "files that killed runs left beside the same maps.\n"
    "Exit status: 0 converted, 2 stopped with a message, 1 failure report or interrupt,\n"
    "64 bad command line.\n";

// Holds only what is wrong; the program name and usage line are added where it is caught. It has
// no base class, so a handler for std::exception would not catch it.
struct UsageError {
  std::string text;
};

// Reads `text` whole as an integer or a real, with an optional "+" before it.
template <typename Number>
bool read_number(std::string_view text, Number& value) {
  // The standard from_chars takes a minus but no plus, so "+1" is passed on as "1". "+-1" keeps
  // its plus, since dropping it would leave a valid -1.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  const auto [end, error] = fill::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: "1.0" read as an integer stops at the point without an error, and only
  // the comparison of the end refuses it.
  return error == std::errc{} && end == text.data() + text.size();
}

// The text is kept as typed beside the number, so "+1" gives the value 1 and is still shown on the
// console as "+1".
GivenReply<std::int32_t> side_of(std::string_view text) {
  std::int32_t side = 0;
  if (!read_number(text, side) || (side != 1 && side != -1)) {
    throw UsageError{"the side must be 1 or -1, not '" + std::string(text) + "'"};
  }
  return {side, std::string(text)};
}

// The offset the dialog would read from the same text: the nearest double, then the nearest
// single-precision value.
GivenReply<float> offset_of(std::string_view text) {
  double value = 0.0;
  // Finiteness is tested after narrowing, because 1e39 fits a double but is beyond the largest
  // float, about 3.4e38. The test also refuses "inf" and "nan", which can be read as numbers.
  if (!read_number(text, value) || !std::isfinite(static_cast<float>(value))) {
    throw UsageError{"the offset must be a number of cm, not '" + std::string(text) + "'"};
  }
  return {static_cast<float>(value), std::string(text)};
}

enum class Request { convert, help, version };

// The optionals tell an option not given from one given with its default value, which parse needs
// to find repeats and answers_of to find what is missing.
struct Parsed {
  Request request = Request::convert;
  std::optional<std::string> table;
  std::optional<GivenReply<std::int32_t>> side;
  std::optional<GivenReply<float>> offset;
  bool text_map = true;
  std::optional<std::string> output;
};

// The maps' name from --output: a ".bfm" at its end is taken off, since the maps' own
// extensions follow it; a name that leaves no file name is refused.
std::string output_of(std::string_view text) {
  std::string name(text);
  // The length is compared first, since the subtraction would wrap round for a shorter name. One
  // extension is taken off at most: "cell.bfm.bfm" becomes "cell.bfm".
  if (name.size() >= binary_map_extension.size() &&
      name.compare(name.size() - binary_map_extension.size(), binary_map_extension.size(),
                   binary_map_extension) == 0) {
    name.resize(name.size() - binary_map_extension.size());
  }
  // This comes after the cut because ".bfm" alone looks like a name until its extension is gone
  // and nothing is left.
  if (name.empty() || platform::folder_of(name) == name) {
    throw UsageError{"--output needs a file name for the maps, not '" + std::string(text) + "'"};
  }
  return name;
}

// The arguments in order, as getopt takes them: "--name value" or "--name=value"; "--"
// makes every later argument a table name; --help and --version end the reading.
Parsed parse(int argc, const char* const argv[]) {
  Parsed parsed;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A lone "-" and an empty argument are not options and count as the table name.
    const bool is_option = !options_ended && argument.size() > 1 && argument.front() == '-';
    if (!is_option) {
      if (parsed.table) {
        throw UsageError{"one field table at a time: '" + *parsed.table + "' and '" +
                         std::string(argument) + "'"};
      }
      parsed.table = std::string(argument);
      continue;
    }
    // Only the first "--" gets here; a second one is no longer an option and is taken as a table
    // name.
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    // A fresh result drops whatever was read before. A mistake in an earlier argument has already
    // thrown, so "--side 2 --help" is a usage error while "--help --side 2" shows the help.
    if (argument == "--help" || argument == "-h") return {Request::help, {}, {}, {}, true, {}};
    if (argument == "--version") return {Request::version, {}, {}, {}, true, {}};

    const std::size_t equals = argument.find('=');
    // Without an equals sign the count is npos and the whole argument is the name. The short form
    // must stand alone or before "=": "-o=cell" is taken, "-ocell" is an unknown option.
    std::string_view name = argument.substr(0, equals);
    if (name == "-o") name = "--output";
    if (name == "--no-asc") {
      if (equals != std::string_view::npos) {
        throw UsageError{"option '--no-asc' takes no value: '" + std::string(argument) + "'"};
      }
      parsed.text_map = false;
      continue;
    }
    if (name != "--side" && name != "--offset" && name != "--output") {
      throw UsageError{"unknown option '" + std::string(argument) + "'"};
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      // The next word is the value even when it begins with a dash; otherwise "--side -1" could
      // not be written. The increment keeps the loop from reading that word again.
      value = argv[++i];
    } else {
      throw UsageError{"option '" + std::string(name) + "' needs a value"};
    }
    // Asked before the value is converted, so a second --side is reported as a repeat even when
    // its value is bad too.
    const bool repeated = name == "--side"     ? parsed.side.has_value()
                          : name == "--output" ? parsed.output.has_value()
                                               : parsed.offset.has_value();
    if (repeated) throw UsageError{"option '" + std::string(name) + "' given twice"};
    if (name == "--side") {
      parsed.side = side_of(value);
    } else if (name == "--output") {
      parsed.output = output_of(value);
    } else {
      parsed.offset = offset_of(value);
    }
  }
  return parsed;
}

// Runs only for a conversion, so --help and --version need neither table nor side. A missing table
// is reported before a missing side.
Answers answers_of(const Parsed& parsed) {
  if (!parsed.table) {
    throw UsageError{parsed.output ? "--output names the maps of a TABLE given on the command line"
                                   : "no field table named"};
  }
  if (!parsed.side) throw UsageError{"the side is missing: --side 1 or --side -1"};
  Answers answers;
  answers.table = *parsed.table;
  answers.side = *parsed.side;
  // Without --offset the answer keeps its initial value, 0.0 with the text "0", and the dialog
  // shows that text as the reply.
  if (parsed.offset) answers.offset = *parsed.offset;
  answers.text_map = parsed.text_map;
  answers.output = parsed.output;
  return answers;
}

// The version, and how the field grid is sized: from the build's least capacity up to the
// mesh of each table, as far as the limit.
std::string version_text() {
  return std::string("cavmap ") + CAVMAP_VERSION + " (field grid of at least " +
         std::to_string(NRMP) + " radial x " + std::to_string(NZMP) +
         " longitudinal nodes, grown to the mesh of each table up to " +
         std::to_string(grid_node_limit) + " nodes)\n";
}

// Text on standard output that a caller may rely on: a failed write is no success, whether
// it failed while the text was put (a C library that writes standard output line by line)
// or when it was flushed.
int write_out(const std::string& text) {
  const bool put = std::fputs(text.c_str(), stdout) >= 0;
  // The flush stands first in the chain so that it runs even when the put has failed. One failure
  // among the three gives status 1.
  return std::fflush(stdout) == 0 && put && std::ferror(stdout) == 0 ? help_status : 1;
}

}  // namespace

CommandLine read_command_line(int argc, const char* const argv[]) {
  // With both members empty the caller gets neither answers nor an end, which leaves the questions
  // to the dialog.
  if (argc <= 1) return {};
  try {
    const Parsed parsed = parse(argc, argv);
    switch (parsed.request) {
      case Request::help:
        return {std::nullopt, write_out(help_text)};
      case Request::version:
        return {std::nullopt, write_out(version_text())};
      case Request::convert:
        break;
    }
    return {answers_of(parsed), std::nullopt};
  } catch (const UsageError& error) {
    std::fprintf(stderr, "cavmap: %s (%s; cavmap --help tells more)\n", error.text.c_str(),
                 usage_line);
    return {std::nullopt, usage_status};
  }
}

CommandLine read_command_line(const platform::ProgramArguments& arguments) {
  // Zero means no argument is unpaired; another value is the number printed after "argument".
  if (arguments.unpaired != 0) {
    std::fprintf(stderr, "cavmap: %s%zu%s (%s; cavmap --help tells more)\n", unpaired_lead,
                 arguments.unpaired, unpaired_rest, usage_line);
    return {std::nullopt, usage_status};
  }
  // The first entry only fills the program's place, which parse skips by starting at 1. With no
  // words the count is 1, and the dialog follows as for a bare call.
  std::vector<const char*> argv{"cavmap"};
  // The pointers borrow from arguments.words, which outlives the call; the answers hold strings of
  // their own.
  for (const std::string& word : arguments.words) argv.push_back(word.c_str());
  return read_command_line(static_cast<int>(argv.size()), argv.data());
}

}  // namespace cavmap
