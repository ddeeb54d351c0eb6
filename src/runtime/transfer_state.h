// What the fatal failure report says about the transfer in progress or the last one.
#pragma once

#include <string_view>

namespace cavmap {

enum class Direction { reading, writing };

struct TransferState {
  std::string_view format;  // recorded format text; empty when none is recorded
  Direction direction = Direction::writing;
  bool formatted = true;  // a text transfer, or else a binary map record
  int unit = 6;

  // A text transfer begins: it records its format and names its stream and direction.
  void begin_text(int stream, std::string_view recorded_format, Direction dir) {
    unit = stream;
    format = recorded_format;
    direction = dir;
    formatted = true;
  }
  void clear_format() { format = {}; }
};

}  // namespace cavmap
