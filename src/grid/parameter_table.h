// The numbered parameters of the field file's header.
#pragma once

#include <array>
#include <optional>

namespace cavmap {

class ParameterTable {
 public:
  static constexpr int size = 128;  // numbers 1..128

  static bool holds(int number) { return number >= 1 && number <= size; }

  // Numbers outside 1..128 name no entry: a store there is passed over.
  void store(int number, float value) {
    if (!holds(number)) return;
    values_[number - 1] = value;
    given_[number - 1] = true;
  }
  // The value of the last header line that named the number, if any did.
  std::optional<float> value(int number) const {
    if (!holds(number) || !given_[number - 1]) return std::nullopt;
    return values_[number - 1];
  }
  // The value where the run has made sure that the file gave one.
  float PARAM(int number) const { return holds(number) ? values_[number - 1] : 0.0f; }

 private:
  std::array<float, size> values_{};
  std::array<bool, size> given_{};
};

}  // namespace cavmap
