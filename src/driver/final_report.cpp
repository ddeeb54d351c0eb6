/*
 * Writes the closing lines of a completed run to the console in a fixed order: the table, the
 * binary map, the text map or why there is none, then the advice that fits the maps written.
 */
#include "driver/final_report.h"

namespace cavmap {
namespace {

// Each element becomes one console line, so the breaks in the array are the breaks the user sees.
// The storage figure is fixed text, not worked out from the map.
constexpr const char* final_advice[] = {
    "Enter the name of the binary field map on the line ",
    "following the CCELL card, complete with the .bfm ",
    "extension. The ASCII version of the file should be ",
    "used for verifying the interpolation only, and then ",
    "deleted. (It requires 13.6 MB of storage) ",
};
// Without a text map the advice ends with its first sentence.
constexpr const char* final_advice_without_text_map[] = {
    "Enter the name of the binary field map on the line ",
    "following the CCELL card, complete with the .bfm ",
    "extension. ",
};
constexpr const char* text_map_line = ">>> ASCII output file :  ";
constexpr const char* no_text_map = "not written (--no-asc)";
constexpr const char* old_text_map_before = "; the old ";
constexpr const char* old_text_map_removed = " was removed";
constexpr const char* old_text_map_kept = " was left as it was (";
constexpr const char* old_text_map_kept_after = ") and does not match the new binary map";

}  // namespace

void write_final_report(Console& console, const FinalReport& report) {
  console.line({" "});
  console.line({"POISSON to PARMELA field map conversion complete. "});
  name_line(console, "Input file:  ", report.FNAME);
  console.line({" "});
  name_line(console, ">>> Binary output file:  ", report.BFMNAME);
  if (report.text_map) {
    name_line(console, text_map_line, report.ASCNAME);
  } else {
    // The outcome takes the place of the file name after the same label. For an old map X that was
    // removed the line reads "not written (--no-asc); the old X was removed"; a fate other than
    // removed or kept adds nothing.
    std::string outcome = no_text_map;
    const Streams::OldTextMap& old = report.old_text_map;
    if (old.fate == Streams::OldTextMap::Fate::removed) {
      outcome.append(old_text_map_before).append(old.name).append(old_text_map_removed);
    } else if (old.fate == Streams::OldTextMap::Fate::kept) {
      outcome.append(old_text_map_before).append(old.name).append(old_text_map_kept);
      outcome.append(old.reason).append(old_text_map_kept_after);
    }
    name_line(console, text_map_line, outcome);
  }
  console.line({" "});
  if (report.text_map) {
    for (const char* advice : final_advice) console.line({advice});
  } else {
    for (const char* advice : final_advice_without_text_map) console.line({advice});
  }
  console.line({" "});
  console.line({" "});
}

}  // namespace cavmap
