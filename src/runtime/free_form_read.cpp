#include "runtime/free_form_read.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>
#include <system_error>

#include "runtime/decimal_scaling.h"
#include "runtime/fatal_failure.h"
#include "runtime/truncate.h"

namespace cavmap {
namespace {

static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559,
              "the conversions below rely on IEEE 754 rounding to nearest");

constexpr std::string_view list_format = "list io";

constexpr int significant_digits = 40;  // the mantissa digits used; later ones are dropped
constexpr std::int64_t exponent_limit = 99999999;

constexpr ReadResult end_of_input{ReadOutcome::end_of_input, "list in", "end of file"};
constexpr ReadResult read_start{ReadOutcome::end_of_input, "read start", "end of file"};
constexpr ReadResult invalid_number{ReadOutcome::bad_input, "invalid number",
                                    "incomprehensible list input"};
constexpr ReadResult invalid_integer{ReadOutcome::bad_input, "invalid integer",
                                     "read unexpected character"};
constexpr ReadResult bad_repetition_count{ReadOutcome::bad_input, "bad repetition count",
                                          "incomprehensible list input"};
constexpr ReadResult exponent_field{ReadOutcome::bad_input, "exponent field",
                                    "incomprehensible list input"};

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
// The value of a digit, and above 9 for any other character.
unsigned digit_value(char c) {
  return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
}
bool is_sign(int c) {
  return c == '+' || c == '-';
}
bool is_exponent_letter(int c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}
bool is_blank(int c) {
  return c == ' ' || c == '\t';
}

// The stream as the read sees it. Once the stream has ended it is never asked again: at a
// terminal a second read after the end would wait for more typing.
class Input {
 public:
  explicit Input(Stream& stream) : stream_(stream) {}

  int peek() {
    if (ended_) return Stream::end_of_stream;
    const int c = stream_.peek();
    if (c == Stream::end_of_stream) ended_ = true;
    return c;
  }
  // Only after a peek that gave a character.
  void advance() { stream_.get(); }
  bool ended() const { return ended_; }

  // The bytes already at hand, to be looked at in place and passed over with skip.
  std::string_view buffered() const { return ended_ ? std::string_view{} : stream_.buffered(); }
  void skip(std::size_t n) { stream_.skip(n); }

 private:
  Stream& stream_;
  bool ended_ = false;
};

// A constant as read: a value, or a null; served to `count` variables in a row.
struct Constant {
  bool null = false;
  double value = 0.0;
  std::int64_t count = 1;
};

// The significant digits of a mantissa and the power of ten that scales them.
struct Decimal {
  bool negative = false;
  int kept = 0;
  char digits[significant_digits];
  std::int64_t exponent = 0;
};

// The nearest double to the decimal, from the 40 digits kept, without a sticky digit: the
// digits after the 40th are dropped, as the read has always done. A mantissa without a
// significant digit is a zero that keeps its sign, as the nearest double to "-0.0" is the
// negative zero.
double value_of(const Decimal& decimal) {
  const double value =
      nearest_double(std::string_view(decimal.digits, static_cast<std::size_t>(decimal.kept)),
                     false, decimal.exponent);
  return decimal.negative ? -value : value;
}

// Reads digits into the decimal; returns whether there was at least one. Zeros before the
// first significant digit are not kept, and digits beyond the 40th only scale the value.
bool read_integer_part(Input& in, Decimal& decimal, int& c) {
  bool any = false;
  while (c == '0' && decimal.kept == 0) {
    any = true;
    in.advance();
    c = in.peek();
  }
  while (is_digit(c)) {
    any = true;
    if (decimal.kept < significant_digits) {
      decimal.digits[decimal.kept++] = static_cast<char>(c);
    } else {
      ++decimal.exponent;
    }
    in.advance();
    c = in.peek();
  }
  return any;
}

bool read_fraction(Input& in, Decimal& decimal, int& c) {
  bool any = false;
  while (c == '0' && decimal.kept == 0) {
    any = true;
    --decimal.exponent;
    in.advance();
    c = in.peek();
  }
  while (is_digit(c)) {
    any = true;
    if (decimal.kept < significant_digits) {
      decimal.digits[decimal.kept++] = static_cast<char>(c);
      --decimal.exponent;
    }
    in.advance();
    c = in.peek();
  }
  return any;
}

// The count of a repeat prefix; a count too large for any list is as good as infinite.
std::int64_t repeat_count(const Decimal& decimal) {
  std::int64_t count = 0;
  for (int i = 0; i < decimal.kept; ++i) {
    if (count > std::numeric_limits<std::int64_t>::max() / 10 - 9) {
      return std::numeric_limits<std::int64_t>::max();
    }
    count = count * 10 + (decimal.digits[i] - '0');
  }
  return count;
}

// Reads one constant, with its repeat prefix if it has one. It ends at the first character
// that cannot continue it, which stays in the stream.
const ReadResult* read_constant(Input& in, bool integer, Constant& constant) {
  bool after_repeat = false;
  for (;;) {
    Decimal decimal;
    int c = in.peek();
    if (is_sign(c)) {
      decimal.negative = c == '-';
      in.advance();
      c = in.peek();
    }
    bool any_digit = read_integer_part(in, decimal, c);

    if (c == '*' && !after_repeat) {
      // "r*": the constant that follows serves r variables.
      if (decimal.kept == 0 || decimal.exponent != 0 || decimal.negative) {
        return &bad_repetition_count;
      }
      constant.count = repeat_count(decimal);
      after_repeat = true;
      in.advance();
      continue;
    }
    if (c == '.') {
      if (integer) return &invalid_integer;
      in.advance();
      c = in.peek();
      any_digit = read_fraction(in, decimal, c) || any_digit;
    }

    // The exponent: a letter and an optional sign, or a sign alone, then digits.
    bool exponent_negative = false;
    bool has_exponent = false;
    if (is_sign(c)) {
      has_exponent = true;
    } else if (any_digit && is_exponent_letter(c)) {
      if (integer) return &invalid_integer;
      has_exponent = true;
      in.advance();
      c = in.peek();
    }
    if (has_exponent) {
      if (is_sign(c)) {
        exponent_negative = c == '-';
        in.advance();
        c = in.peek();
      }
      if (!is_digit(c)) return &exponent_field;
      std::int64_t exponent = 0;
      while (is_digit(c)) {
        exponent = exponent * 10 + (c - '0');
        if (exponent > exponent_limit) return &exponent_field;
        in.advance();
        c = in.peek();
      }
      decimal.exponent += exponent_negative ? -exponent : exponent;
    }

    if (!any_digit) {
      // No digit at all: a null before a separator, and after "r*" also before a blank.
      const bool null =
          c == ',' || c == '/' || (after_repeat && (c == ' ' || c == '\t' || c == '\n'));
      if (!null) return &invalid_number;
      constant.null = true;
      return nullptr;
    }
    constant.value = value_of(decimal);
    return nullptr;
  }
}

// After a constant: blanks and tabs are passed over, and a comma with them once no repeat
// is pending.
void pass_separator(Input& in, bool repeat_pending) {
  int c = in.peek();
  while (is_blank(c)) {
    in.advance();
    c = in.peek();
  }
  if (c == ',' && !repeat_pending) in.advance();
}

// Appends a run of digits to the mantissa and returns the end of the run. Where eight bytes
// are at hand they are looked at together: the bytes before the first that is not a digit
// are the run, and up to eight digits become their value by multiplications on the whole
// word (a byte is a digit when its high half is 3 and adding 6 leaves it so; a carry out of
// a byte that is not a digit only reaches later bytes, which do not count).
const char* append_digits(const char* p, const char* const end, std::uint64_t& mantissa) {
  if constexpr (std::endian::native == std::endian::little) {
    static constexpr std::uint64_t powers_of_ten[] = {1,      10,      100,      1000,     10000,
                                                      100000, 1000000, 10000000, 100000000};
    constexpr std::uint64_t high_halves = 0xf0f0'f0f0'f0f0'f0f0;
    constexpr std::uint64_t zeros = 0x3030'3030'3030'3030;
    while (end - p >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t not_digits =
          ((word & high_halves) ^ zeros) | (((word + 0x0606'0606'0606'0606) & high_halves) ^ zeros);
      const int run = not_digits == 0 ? 8 : std::countr_zero(not_digits) / 8;
      if (run == 0) return p;
      // The run's digit values, moved to the top of the word behind leading zeros.
      std::uint64_t digits = (word - zeros) << (8 * (8 - run));
      digits = digits * 10 + (digits >> 8);
      digits = (((digits & 0x0000'00ff'0000'00ff) * (100 + (1000000ull << 32))) +
                (((digits >> 16) & 0x0000'00ff'0000'00ff) * (1 + (10000ull << 32)))) >>
               32;
      mantissa = mantissa * powers_of_ten[run] + digits;
      p += run;
      if (run < 8) return p;
    }
  }
  for (unsigned digit = 0; p < end && (digit = digit_value(*p)) <= 9; ++p) {
    mantissa = mantissa * 10 + digit;
  }
  return p;
}

// The fast path for the common constant, read in place from the bytes at hand: an optional
// sign, digits with an optional point, an optional exponent made of a letter, an optional
// sign and at most four digits, ended by a blank, tab, line end or comma within the bytes at
// hand. Its value is the nearest double whatever way it is found; here the digits must make
// an integer of at most 2^53 and the power of ten must lie within 10^22, where both are
// exact doubles and exactly_scaled rounds once. Anything else (a repeat count, a null, a
// constant that runs on past the bytes at hand, an exponent made of a sign alone, too many
// digits, bad input) is declined, and read_constant reads it from its first character.
// Returns the end of the constant, or nullptr when it declines.
const char* read_plain_number(const char* p, const char* const end, bool integer, double& value) {
  constexpr std::ptrdiff_t most_digits = 19;  // no 64-bit overflow up to here
  constexpr std::uint64_t exact_limit = std::uint64_t{1} << 53;
  bool negative = false;
  if (p < end && is_sign(*p)) {
    negative = *p == '-';
    ++p;
  }
  // Leading zeros add nothing to the mantissa; every digit after the point scales it.
  std::uint64_t mantissa = 0;
  unsigned digit = 0;
  const char* const digits_start = p;
  for (; p < end && (digit = digit_value(*p)) <= 9; ++p) {
    mantissa = mantissa * 10 + digit;
  }
  std::ptrdiff_t digits = p - digits_start;
  std::int64_t exponent = 0;
  if (p < end && *p == '.') {
    if (integer) return nullptr;
    const char* const fraction_start = ++p;
    p = append_digits(p, end, mantissa);
    exponent = fraction_start - p;
    digits += p - fraction_start;
  }
  if (digits == 0 || digits > most_digits || mantissa > exact_limit) return nullptr;
  if (p < end && is_exponent_letter(*p)) {
    if (integer) return nullptr;
    ++p;
    bool exponent_negative = false;
    if (p < end && is_sign(*p)) {
      exponent_negative = *p == '-';
      ++p;
    }
    const char* const exponent_start = p;
    std::int64_t power = 0;
    for (; p < end && (digit = digit_value(*p)) <= 9; ++p) {
      if (p - exponent_start == 4) return nullptr;
      power = power * 10 + digit;
    }
    if (p == exponent_start) return nullptr;
    exponent += exponent_negative ? -power : power;
  }
  if (p == end || !(is_blank(*p) || *p == '\n' || *p == ',')) return nullptr;
  if (mantissa == 0) {
    value = negative ? -0.0 : 0.0;
  } else if (exponent < -exact_power_of_ten || exponent > exact_power_of_ten) {
    return nullptr;
  } else {
    value = exactly_scaled(static_cast<std::int64_t>(mantissa), exponent);
    if (negative) value = -value;
  }
  return p;
}

// Values for the variables in a row by the fast path, each with the blanks, tabs and line
// ends before it and the separator after it, as read_values would read them. Stops at the
// first constant it declines, with only the blanks before that one passed over. Returns how
// many variables received a value.
std::size_t read_plain_values(Input& in, std::span<const ListVariable> variables, int& stored) {
  const std::string_view text = in.buffered();
  const char* p = text.data();
  const char* const end = p + text.size();
  std::size_t done = 0;
  for (; done < variables.size(); ++done) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n')) ++p;
    double value = 0.0;
    const char* after = read_plain_number(p, end, variables[done].is_integer(), value);
    if (after == nullptr) break;
    variables[done].store(value);
    ++stored;
    while (after < end && (*after == ' ' || *after == '\t')) ++after;
    if (after == end) {  // the separator may go on past the bytes at hand
      in.skip(static_cast<std::size_t>(after - text.data()));
      pass_separator(in, false);
      return done + 1;
    }
    if (*after == ',') ++after;
    p = after;
  }
  in.skip(static_cast<std::size_t>(p - text.data()));
  return done;
}

// Passes over the rest of the line and its line end.
void pass_rest_of_line(Input& in) {
  const std::string_view text = in.buffered();
  if (const std::size_t line_end = text.find('\n'); line_end != std::string_view::npos) {
    in.skip(line_end + 1);
    return;
  }
  in.skip(text.size());
  for (;;) {
    const int c = in.peek();
    if (c == Stream::end_of_stream) return;
    in.advance();
    if (c == '\n') return;
  }
}

struct ListRead {
  ReadResult result;
  int stored = 0;
  bool ended_after_values = false;  // all values stored, then the stream ended
};

ListRead read_values(Stream& stream, TransferState& transfer,
                     std::span<const ListVariable> variables) {
  transfer.begin_text(stream.unit(), list_format, Direction::reading);
  ListRead read;
  if (stream.end_flag()) {
    read.result = read_start;
    return read;
  }
  Input in(stream);
  Constant pending;
  pending.count = 0;
  for (std::size_t index = 0; index < variables.size(); ++index) {
    const ListVariable& variable = variables[index];
    // A value that ended at the end of the stream leaves nothing for this variable.
    if (in.ended()) {
      stream.set_end_flag();
      read.result = end_of_input;
      return read;
    }
    if (pending.count > 0) {
      if (!pending.null) {
        variable.store(pending.value);
        ++read.stored;
      }
      --pending.count;
      if (pending.count == 0) pass_separator(in, false);
      continue;
    }
    if (const std::size_t plain = read_plain_values(in, variables.subspan(index), read.stored)) {
      index += plain - 1;
      continue;
    }

    int c = in.peek();
    while (c == ' ' || c == '\t' || c == '\n') {
      in.advance();
      c = in.peek();
    }
    if (c == Stream::end_of_stream) {
      stream.set_end_flag();
      read.result = end_of_input;
      return read;
    }
    if (c == '/') {  // this and every later variable keep their values
      in.advance();
      break;
    }
    if (c == ',') {  // a null
      in.advance();
      continue;
    }

    Constant constant;
    if (const ReadResult* fault = read_constant(in, variable.is_integer(), constant)) {
      if (in.ended()) stream.set_end_flag();
      read.result = *fault;
      return read;
    }
    if (!constant.null) {
      variable.store(constant.value);
      ++read.stored;
    }
    pending = constant;
    --pending.count;
    pass_separator(in, pending.count > 0);
  }
  pass_rest_of_line(in);
  if (in.ended()) {
    stream.set_end_flag();
    read.ended_after_values = true;
  }
  return read;
}

}  // namespace

void ListVariable::store(double value) const {
  if (integer_ != nullptr) {
    *integer_ = INT(value);
  } else {
    // Rounds to nearest; beyond the largest float IEEE 754 gives an infinity.
    *real_ = static_cast<float>(value);
  }
}

ReadResult read_list(Stream& stream, TransferState& transfer,
                     std::span<const ListVariable> variables) {
  const ListRead read = read_values(stream, transfer, variables);
  if (read.ended_after_values) return end_of_input;
  return read.result;
}

ReadResult read_list(Stream& stream, TransferState& transfer,
                     std::initializer_list<ListVariable> variables) {
  return read_list(stream, transfer, std::span<const ListVariable>(variables));
}

int read_list_or_fail(Stream& stream, TransferState& transfer,
                      std::span<const ListVariable> variables) {
  const ListRead read = read_values(stream, transfer, variables);
  if (read.result.outcome != ReadOutcome::done) {
    throw FatalFailure(read.result.word, read.result.reason, stream.unit());
  }
  return read.stored;
}

int read_list_or_fail(Stream& stream, TransferState& transfer,
                      std::initializer_list<ListVariable> variables) {
  return read_list_or_fail(stream, transfer, std::span<const ListVariable>(variables));
}

}  // namespace cavmap
