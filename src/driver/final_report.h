// The lines that end a completed run: the files read and written, and the advice on using
// the maps with the CCELL card.
#pragma once

#include <string>

#include "console/console.h"
#include "runtime/streams.h"

namespace cavmap {

struct FinalReport {
  const std::string& FNAME;
  const std::string& BFMNAME;
  const std::string& ASCNAME;
  bool text_map;                           // the text map was written
  const Streams::OldTextMap& old_text_map;  // in a run without one
};

void write_final_report(Console& console, const FinalReport& report);

}  // namespace cavmap
