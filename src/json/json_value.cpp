/*
 * Builds, searches, parses and writes JSON values held in one tree type, whose kind says which of
 * its fields counts. Reading is a recursive descent: one position moves forward through the text
 * as tokens are taken, and arrays and objects call back into the step that reads a value. The
 * first fault ends the whole reading and is reported with its line. Writing walks the tree in the
 * same way and appends to one output string. The integer flag links the two halves, as it decides
 * whether a number is written with a fraction.
 */
#include "json/json_value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "fill/std_fill.h"
#include "json/json_text.h"
#include "json/utf8_text.h"

namespace cavmap {

// The first match wins when a key occurs twice. A miss gives one shared static null, so lookups
// can be chained through absent keys. A reference to a found member lasts only until this value's
// members change.
const JsonValue& JsonValue::operator[](std::string_view key) const {
  static const JsonValue none;
  for (const auto& [name, value] : members) {
    if (name == key) return value;
  }
  return none;
}

// Tells an absent key from a member whose value is null, which operator[] cannot.
bool JsonValue::has(std::string_view key) const {
  for (const auto& member : members) {
    if (member.first == key) return true;
  }
  return false;
}

std::vector<std::string> JsonValue::keys() const {
  std::vector<std::string> names;
  for (const auto& member : members) names.push_back(member.first);
  return names;
}

JsonValue JsonValue::of(bool value) {
  JsonValue json;
  json.kind = Kind::boolean;
  json.boolean = value;
  return json;
}

JsonValue JsonValue::of(double value) {
  JsonValue json;
  // A NaN or an infinity keeps the default null kind. A finite real leaves integer false, so
  // of(2.0) is written 2.0 where of(2) is written 2.
  if (!std::isfinite(value)) return json;
  json.kind = Kind::number;
  json.number = value;
  return json;
}

JsonValue JsonValue::of(std::int64_t value) {
  JsonValue json;
  json.kind = Kind::number;
  // Exact up to 2^53 in magnitude; beyond that the integer may be rounded to a neighbouring
  // double.
  json.number = static_cast<double>(value);
  json.integer = true;
  return json;
}

JsonValue JsonValue::of(std::string_view value) {
  JsonValue json;
  json.kind = Kind::string;
  json.text = value;
  return json;
}

JsonValue JsonValue::of(const std::optional<double>& value) {
  return value ? of(*value) : JsonValue{};
}

JsonValue JsonValue::array() {
  JsonValue json;
  json.kind = Kind::array;
  return json;
}

JsonValue JsonValue::object() {
  JsonValue json;
  json.kind = Kind::object;
  return json;
}

// Neither looks for an equal key nor sets the kind, so start from object(): the writer visits
// members for that kind only.
JsonValue& JsonValue::add(std::string key, JsonValue value) {
  members.emplace_back(std::move(key), std::move(value));
  return *this;
}

// As with add, the kind stays as it is: items are written only when the value came from array().
JsonValue& JsonValue::push(JsonValue value) {
  items.push_back(std::move(value));
  return *this;
}

namespace {

// Keeps a view of the text, which must outlive the reader. Position, depth and fault are not
// reset, so one reader serves one document.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  JsonRead document() {
    // The local variable hides the method of the same name, hence this->.
    std::optional<JsonValue> value = this->value();
    if (value) {
      skip_blanks();
      // Only blanks may follow the value: "1 2" reads the 1 and then fails here at the 2.
      if (at_ != text_.size()) {
        value.reset();
        if (fault_.empty()) fault("extra text after the value");
      }
    }
    if (!value) return {std::nullopt, fault_.empty() ? where("not JSON") : fault_};
    return {std::move(value), {}};
  }

 private:
  // Counts the newlines before the position. The second bound matters when a backslash ends the
  // text, as the position then stands one past the end.
  std::string where(const std::string& what) const {
    std::size_t line = 1;
    for (std::size_t n = 0; n < at_ && n < text_.size(); ++n) line += text_[n] == '\n';
    return what + " at line " + std::to_string(line);
  }
  // Keeps the first reason, the one nearest the cause. Returning nullopt lets a method of whatever
  // optional type end with "return fault(...)".
  std::nullopt_t fault(const std::string& what) {
    if (fault_.empty()) fault_ = where(what);
    return std::nullopt;
  }
  void skip_blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  // Moves only on a full match; near the end substr yields a shorter piece, which does not match.
  // No word boundary is checked: "nullx" gives up its null, and the x is refused by whoever reads
  // on.
  bool take(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  // The NUL given at the end matches no token, so callers need no end test of their own.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  std::size_t digits() {
    const std::size_t start = at_;
    while (peek() >= '0' && peek() <= '9') ++at_;
    return at_ - start;
  }

  std::optional<JsonValue> value() {
    skip_blanks();
    // Bounds the recursion, and with it the stack. Scalars count as a level too: 200 nested arrays
    // are read if the innermost is empty, but a number inside it would be level 201. A fault
    // leaves depth_ raised, which does not matter as the reading ends there.
    if (++depth_ > max_depth) return fault("values nested too deep");
    std::optional<JsonValue> value = one_value();
    --depth_;
    return value;
  }

  std::optional<JsonValue> one_value() {
    JsonValue value;
    if (take("null")) return value;
    if (take("true")) return JsonValue::of(true);
    if (take("false")) return JsonValue::of(false);
    if (peek() == '"') {
      std::optional<std::string> text = string();
      if (!text) return std::nullopt;
      value.kind = JsonValue::Kind::string;
      value.text = std::move(*text);
      return value;
    }
    if (take("[")) return array();
    if (take("{")) return object();
    // The fallback, so a character that starts no value is reported by number() as "expected a
    // value".
    return number();
  }

  std::optional<JsonValue> number() {
    const std::size_t start = at_;
    bool whole = true;
    take("-");
    // A leading zero stands alone: of "01" only the 0 is taken, and the 1 left over makes the
    // caller fail.
    if (!take("0") && digits() == 0) return fault("expected a value");
    if (take(".")) {
      whole = false;
      if (digits() == 0) return fault("expected a digit");
    }
    if (peek() == 'e' || peek() == 'E') {
      whole = false;
      ++at_;
      if (!take("+")) take("-");
      if (digits() == 0) return fault("expected a digit");
    }
    JsonValue value;
    value.kind = JsonValue::Kind::number;
    // The spelling decides, not the value: 1000 is an integer, while 1e3 and 1000.0 are reals.
    value.integer = whole;
    // strtod needs a terminated string, which a view into the text is not, so the digits are
    // copied.
    value.number = std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
    return value;
  }

  // The lead byte carries the top bits and each later byte six more. U+00E9 becomes 0xC0 | 3 and
  // 0x80 | 0x29, the bytes C3 A9.
  static void append_utf8(std::string& text, unsigned long code) {
    if (code < 0x80) {
      text.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      text.push_back(static_cast<char>(0xC0 | (code >> 6)));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      text.push_back(static_cast<char>(0xE0 | (code >> 12)));
      text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      text.push_back(static_cast<char>(0xF0 | (code >> 18)));
      text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  // Takes four hex digits of either case, the first being the highest. It records no fault itself;
  // the caller does.
  std::optional<unsigned long> hex4() {
    if (at_ + 4 > text_.size()) return std::nullopt;
    unsigned long code = 0;
    for (int n = 0; n < 4; ++n) {
      const char c = text_[at_++];
      code <<= 4;
      if (c >= '0' && c <= '9') {
        code |= static_cast<unsigned long>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        code |= static_cast<unsigned long>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        code |= static_cast<unsigned long>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return code;
  }

  // Expects the position on the opening quote, which both callers have peeked at, and leaves it
  // after the closing one.
  std::optional<std::string> string() {
    ++at_;  // the opening quote
    std::string text;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return text;
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
      // refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return fault("a control character in a string");
      if (c != '\\') {
        text.push_back(c);
        continue;
      }
      const char escaped = peek();
      ++at_;
      switch (escaped) {
        case '"':
        case '\\':
        case '/':
          text.push_back(escaped);
          break;
        case 'b':
          text.push_back('\b');
          break;
        case 'f':
          text.push_back('\f');
          break;
        case 'n':
          text.push_back('\n');
          break;
        case 'r':
          text.push_back('\r');
          break;
        case 't':
          text.push_back('\t');
          break;
        case 'u': {
          std::optional<unsigned long> code = hex4();
          if (!code) return fault("a bad \\u escape");
          // A surrogate pair is one code point beyond the Basic Multilingual Plane.
          if (*code >= 0xD800 && *code < 0xDC00 && take("\\u")) {
            // Each half gives ten bits: D83D and DE00 make 0x10000 + (0x3D << 10) + 0x200 =
            // U+1F600. Once a second escape follows a high half, it must be a low one.
            const std::optional<unsigned long> low = hex4();
            if (!low || *low < 0xDC00 || *low >= 0xE000) return fault("a bad \\u escape");
            *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
          }
          // A lone surrogate from U+DC80 to U+DCFF stands for a byte that was not part of
          // UTF-8 where the text was written (a file name in another encoding): the byte.
          if (const int byte = byte_of_surrogate(*code); byte >= 0) {
            text.push_back(static_cast<char>(byte));
            break;
          }
          append_utf8(text, *code);
          break;
        }
        default:
          return fault("a bad escape");
      }
    }
    return fault("a string without its closing quote");
  }

  std::optional<JsonValue> array() {
    JsonValue array = JsonValue::array();
    skip_blanks();
    if (take("]")) return array;
    do {
      // After a comma a value is required, so "[1,]" fails here on the bracket.
      std::optional<JsonValue> item = value();
      if (!item) return std::nullopt;
      array.items.push_back(std::move(*item));
      skip_blanks();
    } while (take(","));
    if (!take("]")) return fault("expected ',' or ']'");
    return array;
  }

  std::optional<JsonValue> object() {
    JsonValue object = JsonValue::object();
    skip_blanks();
    if (take("}")) return object;
    do {
      skip_blanks();
      if (peek() != '"') return fault("expected a key in double quotes");
      std::optional<std::string> key = string();
      if (!key) return std::nullopt;
      skip_blanks();
      if (!take(":")) return fault("expected ':'");
      std::optional<JsonValue> value = this->value();
      if (!value) return std::nullopt;
      // Duplicate keys are all kept in text order; lookup then finds the first.
      object.members.emplace_back(std::move(*key), std::move(*value));
      skip_blanks();
    } while (take(","));
    if (!take("}")) return fault("expected ',' or '}'");
    return object;
  }

  static constexpr int max_depth = 200;
  std::string_view text_;
  std::size_t at_ = 0;
  int depth_ = 0;
  std::string fault_;
};

// Strings are quoted as the record quotes them: one escaper for every JSON text written.
void append_string(std::string& out, const std::string& text) {
  out.append(json_string(text));
}

void append_number(std::string& out, const JsonValue& value) {
  char digits[64];
  if (value.integer) {
    const auto end = fill::to_chars(digits, digits + sizeof digits,
                                   static_cast<long long>(value.number)).ptr;
    out.append(digits, end);
    return;
  }
  const auto end = fill::to_chars(digits, digits + sizeof digits, value.number).ptr;
  const std::string_view text(digits, static_cast<std::size_t>(end - digits));
  out.append(text);
  // Keeps a real recognisable when read back: 5 becomes 5.0. Text with an exponent is left alone,
  // as 1e+30.0 would not be JSON.
  if (text.find_first_of(".e") == std::string_view::npos) out.append(".0");
}

// depth is the level of the value itself: its contents go one level deeper, and its closing
// bracket returns to depth. With indent 2, an item of an array at depth 1 starts after 4 blanks,
// the bracket after 2.
void append_value(std::string& out, const JsonValue& value, int indent, int depth) {
  const auto new_line = [&](int level) {
    if (indent <= 0) return;
    out.push_back('\n');
    out.append(static_cast<std::size_t>(indent * level), ' ');
  };
  // The line break already separates indented items, so a blank after the comma would only trail
  // at the line's end.
  const char* separator = indent > 0 ? "," : ", ";
  switch (value.kind) {
    case JsonValue::Kind::null:
      out.append("null");
      return;
    case JsonValue::Kind::boolean:
      out.append(value.boolean ? "true" : "false");
      return;
    case JsonValue::Kind::number:
      append_number(out, value);
      return;
    case JsonValue::Kind::string:
      append_string(out, value.text);
      return;
    case JsonValue::Kind::array:
      if (value.items.empty()) {
        out.append("[]");
        return;
      }
      out.push_back('[');
      for (std::size_t n = 0; n < value.items.size(); ++n) {
        if (n > 0) out.append(separator);
        new_line(depth + 1);
        append_value(out, value.items[n], indent, depth + 1);
      }
      new_line(depth);
      out.push_back(']');
      return;
    case JsonValue::Kind::object:
      if (value.members.empty()) {
        out.append("{}");
        return;
      }
      out.push_back('{');
      for (std::size_t n = 0; n < value.members.size(); ++n) {
        if (n > 0) out.append(separator);
        new_line(depth + 1);
        append_string(out, value.members[n].first);
        out.append(": ");
        append_value(out, value.members[n].second, indent, depth + 1);
      }
      new_line(depth);
      out.push_back('}');
      return;
  }
}

}  // namespace

// Strings are copied out of the text, so the result does not depend on it afterwards.
JsonRead read_json(std::string_view text) {
  return JsonReader(text).document();
}

std::string json_text(const JsonValue& value, int indent) {
  std::string out;
  append_value(out, value, indent, 0);
  return out;
}

}  // namespace cavmap
