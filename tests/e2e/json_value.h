// A strict reader of JSON text (RFC 8259) for the tests that look into the maps' record: a
// text that is not one valid JSON value reads as nothing.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cavmap::testing {

// Turns JSON text into a tree of values by recursive descent. read_json() hands the text to a
// JsonReader, whose document() reads one value and accepts only blanks after it. The reading
// methods share one position that moves forward past what they accept; an empty optional passes
// straight up through all levels, so no partial tree comes out. In the resulting JsonValue the
// kind tells which field counts, and the others keep their defaults.
struct JsonValue {
  enum class Kind { null, boolean, number, string, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  double number = 0.0;
  std::string text;
  std::vector<JsonValue> items;                            // an array's
  std::vector<std::pair<std::string, JsonValue>> members;  // an object's, in their order

  // Also true for the result of looking up an absent key; only keys() tells an absent member from
  // one that is null.
  bool is_null() const { return kind == Kind::null; }
  // The member of that key; a null value when there is none.
  const JsonValue& operator[](std::string_view key) const {
    // Static, so that the returned reference stays valid. Lookups can be chained: with "a" absent,
    // v["a"]["b"] is simply null.
    static const JsonValue none;
    // With a repeated key the first member wins, while keys() lists them all.
    for (const auto& [name, value] : members) {
      if (name == key) return value;
    }
    return none;
  }
  // An index beyond the items throws std::out_of_range, unlike an absent key.
  const JsonValue& operator[](std::size_t index) const { return items.at(index); }
  std::vector<std::string> keys() const {
    std::vector<std::string> names;
    for (const auto& member : members) names.push_back(member.first);
    return names;
  }
};

namespace detail {

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  std::optional<JsonValue> document() {
    // The local variable hides the method of the same name, hence this->.
    std::optional<JsonValue> value = this->value();
    skip_blanks();
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void skip_blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  // Moves on only if the whole word is there, so a failed attempt costs nothing and the next
  // alternative can be tried.
  bool take(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  // The NUL at the end of the text matches no digit, quote or letter, so callers need no end check
  // of their own.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  std::size_t digits() {
    const std::size_t start = at_;
    while (peek() >= '0' && peek() <= '9') ++at_;
    return at_ - start;
  }

  std::optional<JsonValue> value() {
    skip_blanks();
    JsonValue value;
    if (take("null")) return value;
    if (take("true") || take("false")) {
      value.kind = JsonValue::Kind::boolean;
      // "true" ends in "ue" and "false" in "se", so the last two characters taken tell them apart.
      value.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
      return value;
    }
    if (peek() == '"') {
      std::optional<std::string> text = string();
      if (!text) return std::nullopt;
      value.kind = JsonValue::Kind::string;
      value.text = std::move(*text);
      return value;
    }
    if (take("[")) return array();
    if (take("{")) return object();
    return number();
  }

  std::optional<JsonValue> number() {
    const std::size_t start = at_;
    take("-");
    // A leading 0 stands alone: from "01" only the 0 is taken, and the caller then refuses the 1
    // left over.
    if (!take("0") && digits() == 0) return std::nullopt;
    if (take(".") && digits() == 0) return std::nullopt;
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      if (!take("+")) take("-");
      if (digits() == 0) return std::nullopt;
    }
    JsonValue value;
    value.kind = JsonValue::Kind::number;
    // strtod needs a terminated string, which a view does not give.
    value.number = std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
    return value;
  }

  std::optional<std::string> string() {
    // Skipped unchecked: callers must have seen the quote with peek().
    ++at_;  // the opening quote
    std::string text;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return text;
      // Without the cast, bytes of 0x80 and above could be negative where char is signed, and
      // UTF-8 text would be refused.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        text.push_back(c);
        continue;
      }
      const char escaped = peek();
      // After a backslash at the very end this goes one past the text; the NUL from peek() then
      // leads to the default case, which refuses.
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
          if (at_ + 4 > text_.size()) return std::nullopt;
          char* end = nullptr;
          const std::string hex(text_.substr(at_, 4));
          const long code = std::strtol(hex.c_str(), &end, 16);
          if (end != hex.c_str() + 4) return std::nullopt;
          at_ += 4;
          // Code points of the Basic Multilingual Plane, as UTF-8.
          if (code < 0x80) {
            text.push_back(static_cast<char>(code));
          } else if (code < 0x800) {
            // U+00E9 becomes C3 A9: the upper bits give 3, the lower six 0x29.
            text.push_back(static_cast<char>(0xC0 | (code >> 6)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
          } else {
            // U+20AC becomes E2 82 AC.
            text.push_back(static_cast<char>(0xE0 | (code >> 12)));
            text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
          }
          break;
        }
        default:
          return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::optional<JsonValue> array() {
    JsonValue array;
    array.kind = JsonValue::Kind::array;
    skip_blanks();
    // The empty array is settled here, so a value must follow each comma and "[1,]" is refused.
    if (take("]")) return array;
    do {
      std::optional<JsonValue> item = value();
      if (!item) return std::nullopt;
      array.items.push_back(std::move(*item));
      skip_blanks();
    } while (take(","));
    if (!take("]")) return std::nullopt;
    return array;
  }

  std::optional<JsonValue> object() {
    JsonValue object;
    object.kind = JsonValue::Kind::object;
    skip_blanks();
    if (take("}")) return object;
    do {
      skip_blanks();
      if (peek() != '"') return std::nullopt;
      std::optional<std::string> key = string();
      skip_blanks();
      // The key is tested first because take() would throw if a failed string() had moved past the
      // end.
      if (!key || !take(":")) return std::nullopt;
      std::optional<JsonValue> value = this->value();
      if (!value) return std::nullopt;
      object.members.emplace_back(std::move(*key), std::move(*value));
      skip_blanks();
    } while (take(","));
    if (!take("}")) return std::nullopt;
    return object;
  }

  // Only a view: the text must outlive the reader, but the values hold copies.
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace detail

inline std::optional<JsonValue> read_json(std::string_view text) {
  return detail::JsonReader(text).document();
}

}  // namespace cavmap::testing
