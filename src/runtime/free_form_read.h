// The free-form read: values for a list of integer and real variables, separated by blanks,
// tabs, line ends or commas, with nulls (","), an early end ("/") and repeat counts
// ("r*c", "r*"). Values may run on over any number of lines; after the last variable the
// rest of the line is passed over, so the next read starts on the following line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "runtime/read_result.h"
#include "runtime/stream.h"
#include "runtime/transfer_state.h"

namespace cavmap {

// A variable that a free-form read may give a value: a 32-bit integer or a
// single-precision real. A null leaves it as it was.
class ListVariable {
 public:
  ListVariable(std::int32_t& variable) : integer_(&variable) {}  // NOLINT: implicit on purpose
  ListVariable(float& variable) : real_(&variable) {}            // NOLINT: implicit on purpose

  bool is_integer() const { return integer_ != nullptr; }
  // The nearest single-precision value for a real; for an integer the value truncated
  // toward zero and held within the 32-bit range.
  void store(double value) const;

 private:
  std::int32_t* integer_ = nullptr;
  float* real_ = nullptr;
};

// The read with an end branch and a bad-input branch: the outcome goes to the caller and
// nothing is written. End of input is also reported when every value was stored and the
// stream then ended before the line end.
ReadResult read_list(Stream& stream, TransferState& transfer,
                     std::span<const ListVariable> variables);
ReadResult read_list(Stream& stream, TransferState& transfer,
                     std::initializer_list<ListVariable> variables);

// The read without branches: end of input and bad input throw the fatal failure. Returns
// how many variables received a value (nulls, "/" and variables after it do not count).
int read_list_or_fail(Stream& stream, TransferState& transfer,
                      std::span<const ListVariable> variables);
int read_list_or_fail(Stream& stream, TransferState& transfer,
                      std::initializer_list<ListVariable> variables);

}  // namespace cavmap
