/*
 * Puts the reader's warnings and refusals on the console, then hands the same facts to the sink
 * when one was given. A warning arrives as a code with its figures and gets its wording here,
 * while a refusal brings its wording from the caller and is copied into items that own their text.
 * Those items can be turned into console text again later. A refusal only reports: the caller
 * itself must stop reading.
 */
#include "reader/reader_facts.h"

#include "runtime/truncate.h"

namespace cavmap {
namespace {

constexpr const char* blank = " ";

constexpr const char* radial_capacity_exceeded[] = {
    "Number of radial nodes in Superfish mesh exceeds",
    "internal mesh size. Change NRMP and recompile.",
};
constexpr const char* longitudinal_capacity_exceeded[] = {
    "Number of longitudinal nodes in Superfish mesh exceeds",
    "internal mesh size. Change NZMP and recompile.",
};

constexpr const char* radial_too_coarse[] = {
    ">>> Warning: Radial mesh resolution is less than ",
    "    half of the PARMELA mesh resolution: consider",
};
constexpr const char* radial_suggestion = "    re-solving the Superfish problem with meshsize dy =";
constexpr const char* longitudinal_too_coarse[] = {
    ">>> Warning: Longitudinal mesh resolution is less",
    "    than half of the PARMELA mesh resolution: consider",
};
constexpr const char* longitudinal_suggestion =
    "    resolving the Superfish problem with meshsize dx =";

constexpr const char* missing_nodes_before = "Warning:";
constexpr const char* missing_nodes_after =
    " nodes are missing from the field table and taken as 0.";

// Copies each text into a string of its own, because the items in the caller's braces last only
// for the call, while a sink may keep the refusal.
std::vector<RefusalItem> kept(std::initializer_list<LineItem> items) {
  std::vector<RefusalItem> line;
  line.reserve(items.size());
  for (const LineItem& item : items) {
    line.push_back({item.kind(), std::string(item.text()), item.integer(), item.real()});
  }
  return line;
}

std::string line_text(const std::vector<RefusalItem>& items) {
  // The line writer takes its items as a list; a refusal has at most a handful.
  std::vector<LineItem> placed;
  placed.reserve(items.size());
  for (const RefusalItem& item : items) {
    switch (item.kind) {
      case LineItem::Kind::text:
        // Built from a view of the stored string, so `items` must stay alive and unchanged until
        // the line is built.
        placed.emplace_back(std::string_view(item.text));
        break;
      case LineItem::Kind::integer:
        placed.emplace_back(item.integer);
        break;
      case LineItem::Kind::real:
        placed.emplace_back(item.real);
        break;
    }
  }
  return build_console_line(placed);
}

}  // namespace

std::string refusal_text(const ReaderRefusal& refusal) {
  std::string text;
  for (const std::vector<RefusalItem>& line : refusal.lines) text += line_text(line);
  return text;
}

void ReaderConsole::warn(const WarningFact& fact) {
  switch (fact.warning) {
    case ReaderWarning::radial_capacity_exceeded:
      for (const char* text : radial_capacity_exceeded) line({text});
      break;
    case ReaderWarning::longitudinal_capacity_exceeded:
      for (const char* text : longitudinal_capacity_exceeded) line({text});
      break;
    case ReaderWarning::radial_too_coarse:
      for (const char* text : radial_too_coarse) line({text});
      // The figure shares a line with the suggestion; a line holding one blank then closes the
      // message.
      line({radial_suggestion, fact.suggested_mesh_size});
      line({blank});
      break;
    case ReaderWarning::longitudinal_too_coarse:
      for (const char* text : longitudinal_too_coarse) line({text});
      line({longitudinal_suggestion, fact.suggested_mesh_size});
      line({blank});
      break;
    case ReaderWarning::missing_nodes:
      // The count is 64 bits wide but is printed as a 32-bit integer, so it is held to that range
      // here; the sink below still gets the full count.
      line({missing_nodes_before, saturated_int32(fact.missing_nodes), missing_nodes_after});
      break;
  }
  if (facts_ != nullptr) facts_->warned(fact);
}

void ReaderConsole::refuse(RefusalCause cause, std::initializer_list<LineItem> items) {
  line(items);
  if (facts_ != nullptr) facts_->refused({cause, {kept(items)}});
}

void ReaderConsole::refuse(RefusalCause cause, std::initializer_list<LineItem> first,
                           std::initializer_list<LineItem> second) {
  line(first);
  line(second);
  // The two lists become two entries of `lines`, in the order printed.
  if (facts_ != nullptr) facts_->refused({cause, {kept(first), kept(second)}});
}

}  // namespace cavmap
