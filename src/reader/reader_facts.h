// What the reader tells the user beside the mesh report, as values: its warnings (with their
// figures) and its refusals (why a table is not read). The console prints each at the moment
// it arises, through the line writer; a sink, where one is given, receives the same value, so
// that a program that reads a table for its own ends (the check) learns the facts without
// reading console text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/line_writer.h"

namespace cavmap {

enum class ReaderWarning {
  radial_capacity_exceeded,        // more radial nodes than the grid can hold
  longitudinal_capacity_exceeded,  // more longitudinal nodes than the grid can hold
  radial_too_coarse,               // fewer radial nodes than half the map's columns
  longitudinal_too_coarse,         // fewer longitudinal nodes than half the map's planes
  missing_nodes,                   // nodes of the mesh that no record reached, taken as 0
};

struct WarningFact {
  ReaderWarning warning;
  // The too-coarse warnings: the mesh size suggested (cm), the extent over the map's steps.
  float suggested_mesh_size = 0.0f;
  // The missing-nodes warning: how many.
  std::int64_t missing_nodes = 0;
};

enum class RefusalCause {
  own_output,         // the file is a map or record of an earlier run
  missing_parameter,  // an SHY header lacks a bound
  unreadable_record,  // an SHY node record does not read
  no_spacing,         // an SHY table's records give no spacing in z or in r
  table_header,       // an SF7 or T7 header that does not say what it must
  table_rows,         // an SF7 or T7 row that does not read, or lies off its grid lines
  overlong_line,      // a line runs on beyond the longest any table holds
};

// One item of a refusal's line, kept by value: a text, a 32-bit integer or a
// single-precision real, as the line writer places it.
struct RefusalItem {
  LineItem::Kind kind = LineItem::Kind::text;
  std::string text;
  std::int32_t integer = 0;
  float real = 0.0f;
};

struct ReaderRefusal {
  RefusalCause cause = RefusalCause::table_header;
  std::vector<std::vector<RefusalItem>> lines;  // each printed as one console line
};

// The text of a refusal's lines as the console shows them, each with its line end.
std::string refusal_text(const ReaderRefusal& refusal);

class ReaderFacts {
 public:
  virtual ~ReaderFacts() = default;
  virtual void warned(const WarningFact& fact) = 0;
  virtual void refused(const ReaderRefusal& refusal) = 0;
};

// The reader's console: its lines, and its warnings and refusals printed and handed to the
// sink, if there is one. Passed by value; a plain console converts to one without a sink.
class ReaderConsole {
 public:
  ReaderConsole(Console& console, ReaderFacts* facts = nullptr)  // NOLINT
      : console_(&console), facts_(facts) {}

  void line(std::initializer_list<LineItem> items) { console_->line(items); }
  // The warning's lines, from the figures it carries.
  void warn(const WarningFact& fact);
  // A refusal of one line, or of two.
  void refuse(RefusalCause cause, std::initializer_list<LineItem> items);
  void refuse(RefusalCause cause, std::initializer_list<LineItem> first,
              std::initializer_list<LineItem> second);

 private:
  Console* console_;
  ReaderFacts* facts_;
};

}  // namespace cavmap
