/*
 * Writes the run's console text to one stream, recording unit, format and direction in the
 * transfer state before each write. line leaves its format recorded, while the other writers clear
 * theirs once the text is out. Text that leaves the display line open is flushed at once; ended
 * lines are flushed here only at a terminal.
 */
#include "console/console.h"

#include <charconv>
#include <string>

namespace cavmap {
namespace {

constexpr std::string_view list_format = "list io";
constexpr std::string_view prompt_format = "(A,$)";
constexpr std::string_view reply_format = "(A)";
constexpr std::string_view header_format = "(1x,A,$)";
constexpr std::string_view token_format = "(1x,I3,$)";

constexpr std::size_t token_width = 3;

}  // namespace

void Console::line(std::initializer_list<LineItem> items) {
  Stream& out = streams_.console_output();
  // The format stays recorded after the line: a later failure report still quotes it.
  streams_.transfer.begin_text(out.unit(), list_format, Direction::writing);
  out.write(build_console_line(items));
  // A terminal shows each line as it ends; a file or pipe gets the lines in blocks.
  if (out.is_terminal()) out.flush();
}

void Console::prompt(std::string_view text) {
  Stream& out = streams_.console_output();
  streams_.transfer.begin_text(out.unit(), prompt_format, Direction::writing);
  out.write(text);
  // No line end follows to push the question out, so without this flush the program could wait for
  // a reply to a question not yet shown.
  out.flush();
  streams_.transfer.clear_format();
}

void Console::given_reply(std::string_view text) {
  Stream& out = streams_.console_output();
  streams_.transfer.begin_text(out.unit(), reply_format, Direction::writing);
  out.write(text);
  out.write("\n");
  if (out.is_terminal()) out.flush();
  streams_.transfer.clear_format();
}

void Console::progress_header(std::string_view text) {
  Stream& out = streams_.console_output();
  streams_.transfer.begin_text(out.unit(), header_format, Direction::writing);
  out.write(" ");
  out.write(text);
  out.flush();
  streams_.transfer.clear_format();
}

void Console::progress_token(std::int32_t value) {
  Stream& out = streams_.console_output();
  streams_.transfer.begin_text(out.unit(), token_format, Direction::writing);
  // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
  // of room and its error is not looked at.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const std::string_view number(digits, static_cast<std::size_t>(end - digits));
  std::string token = " ";
  // The sign counts towards the width: 7 gives three blanks and the digit, -99 just fits after its
  // one blank, and -100 becomes " ***".
  if (number.size() > token_width) {
    token.append(token_width, '*');
  } else {
    token.append(token_width - number.size(), ' ').append(number);
  }
  out.write(token);
  out.flush();
  streams_.transfer.clear_format();
}

void Console::flush() {
  streams_.console_output().flush();
}

void name_line(Console& console, std::string_view before, std::string_view name,
               std::string_view after) {
  // The line item holds only a view of the joined string, which is a temporary that lives until
  // line returns.
  console.line({std::string(before).append(name).append(after)});
}

}  // namespace cavmap
