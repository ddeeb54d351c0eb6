// A reply to a console question given before the question is asked, as on the command
// line: the value it stands for, and its text as given, which the console shows after the
// question so that a log of the run reads like a typed session.
#pragma once

#include <string>

namespace cavmap {

template <typename Value>
struct GivenReply {
  Value value;
  std::string text;
};

}  // namespace cavmap
