// The answers to the dialog's three questions when they are given on the command line. A
// run without them asks the questions on the console.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/given_reply.h"

namespace cavmap {

struct Answers {
  std::string table;                    // the field file name, taken whole
  GivenReply<std::int32_t> side;        // 1 upstream half, -1 downstream half
  GivenReply<float> offset{0.0f, "0"};  // dipole offset of the field in y (cm)
  bool text_map = true;                 // false: the binary map alone (--no-asc)
  // The maps' own name (--output), folders included, without ".bfm": NAME.bfm, NAME.asc and
  // NAME.bfm.json. None: the maps are named after the table, beside it.
  std::optional<std::string> output;
};

}  // namespace cavmap
