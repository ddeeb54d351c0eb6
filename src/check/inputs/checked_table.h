// The field table as the check sees it: read by the program's own reader into the program's
// own grid, with the reader's warnings kept as values, its nodes copied out for the figures
// in double precision, and its SHA-256.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grid/field_grid.h"
#include "grid/parameter_table.h"
#include "reader/reader_facts.h"

namespace cavmap {

struct CheckedTable {
  std::string path;
  std::string kind;  // "SHY", "SF7" or "T7"
  FieldGrid grid;    // as the reader left it: the table's own bounds in grid.INDEX
  ParameterTable parameters;
  std::optional<double> frequency_mhz;  // stated by a T7 file
  std::vector<WarningFact> warnings;    // what the reader warned of, in its order
  std::int64_t bytes = 0;
  std::string sha256;  // empty when the file could not be read again (a pipe)

  // The node planes, indexed [l * nz + k] for l = L - LMIN, k = K - KMIN.
  int nr = 0;
  int nz = 0;
  std::vector<double> ER, EZ, H;

  const Index& index() const { return grid.INDEX; }
  double RMIN() const { return grid.INDEX.RMIN; }
  double ZMIN() const { return grid.INDEX.ZMIN; }
  float DR() const { return grid.INDEX.DR; }
  float DZ() const { return grid.INDEX.DZ; }
  float RMAX() const { return grid.INDEX.RMAX; }
  float ZMAX() const { return grid.INDEX.ZMAX; }
  bool warned(ReaderWarning warning) const;
  float EMAX() const { return grid.EMAX; }
  std::size_t at(int l, int k) const {
    return static_cast<std::size_t>(l) * static_cast<std::size_t>(nz) + static_cast<std::size_t>(k);
  }
  double node_r(int l) const { return RMIN() + l * static_cast<double>(DR()); }
  double node_z(int k) const { return ZMIN() + k * static_cast<double>(DZ()); }
  // A node without any field lies in metal, or outside the solved region.
  bool carries_field(int l, int k) const {
    const std::size_t n = at(l, k);
    return ER[n] != 0.0 || EZ[n] != 0.0 || H[n] != 0.0;
  }
};

// A line of constant r through the table: the two rows of nodes about it and the weight of
// the upper one (beyond the table's radial range, its first or last two rows, extended).
struct RadialLine {
  int lower = 0;
  int upper = 0;
  double fraction = 0.0;

  // Ez of node plane k, read linearly in r along the line.
  double ez(const CheckedTable& table, int k) const {
    return (1 - fraction) * table.EZ[table.at(lower, k)] + fraction * table.EZ[table.at(upper, k)];
  }
};
RadialLine radial_line(const CheckedTable& table, double r_cm);

// The table, or why it cannot be read: one line, without its name (the last line of the
// reader's refusal, or the plain words of a failure).
struct TableRead {
  std::optional<CheckedTable> table;
  std::string fault;
  bool table_at_fault = true;  // false when the scratch folder is (a full TMPDIR)
};
// Which files may be read as the table: any that opens (a table the user names), or only a
// regular file (a table a record names: never a device, a pipe or a folder, which is not
// even opened).
enum class TableFiles { any, regular_only };
TableRead read_checked_table(const std::string& path, TableFiles files = TableFiles::any);

}  // namespace cavmap
