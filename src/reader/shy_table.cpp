#include "reader/shy_table.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "reader/loading_report.h"
#include "reader/mesh_report.h"
#include "reader/node_count.h"
#include "reader/node_coverage.h"
#include "reader/shy_header.h"
#include "runtime/fatal_failure.h"
#include "runtime/free_form_read.h"
#include "runtime/line_read.h"
#include "runtime/truncate.h"

namespace cavmap {
namespace {

constexpr const char* bad_record_message = "Error reading in Superfish/SHY file.";
constexpr const char* no_spacing_message =
    "No grid spacing found in the Superfish/SHY field table.";

constexpr int spacing_pass_records = 1000;
constexpr std::size_t line_width = 80;  // LINE, into which the second line of a record goes

// A coordinate that lies below a grid line by less than a tenth of a spacing still lands
// on that line.
constexpr float snap_to_grid_line = 0.1f;

// The nine values of a node record. They live for the whole loading: a null in a record
// leaves a value of the record before.
struct Record {
  std::int32_t file_K = 0;  // the file's own node numbers, never used
  std::int32_t file_L = 0;
  float HPHI = 0.0f;
  float z = 0.0f;
  float r = 0.0f;
  float EZ = 0.0f;
  float ER = 0.0f;
  float magnitude = 0.0f;  // |E| and B-PH, never used
  float BPHI = 0.0f;
};

enum class Step { read, end_of_file, bad_record };

Step step_of(const ReadResult& result) {
  switch (result.outcome) {
    case ReadOutcome::done:
      return Step::read;
    case ReadOutcome::end_of_input:
      return Step::end_of_file;
    case ReadOutcome::bad_input:
      return Step::bad_record;
  }
  return Step::bad_record;
}

class TableReader {
 public:
  explicit TableReader(Streams& streams) : streams_(streams), LINE(line_width, ' ') {}

  // The reads of the table have a branch for bad input, and a fault of the file itself (an
  // input/output error that the stream raises) is bad input like any other.
  Step read_values() {
    try {
      return step_of(read_list(streams_.field(), streams_.transfer,
                               {record.file_K, record.file_L, record.HPHI, record.z, record.r,
                                record.EZ, record.ER, record.magnitude, record.BPHI}));
    } catch (const FatalFailure&) {
      return Step::bad_record;
    }
  }
  // The record's second line is read and discarded unseen.
  Step read_second_line() {
    try {
      return step_of(read_line(streams_.field(), streams_.transfer, LINE));
    } catch (const FatalFailure&) {
      return Step::bad_record;
    }
  }
  Step read_record() {
    const Step values = read_values();
    return values == Step::read ? read_second_line() : values;
  }

  Record record;

 private:
  Streams& streams_;
  std::string LINE;
};

// The first non-zero differences of z and of r between consecutive records, over at most
// the first 1000 records. A record whose second line is missing takes no part.
Step find_spacings(TableReader& reader, Index& index) {
  const Step first = reader.read_record();
  if (first != Step::read) return first;
  index.DZ = 0.0f;
  index.DR = 0.0f;
  float previous_z = reader.record.z;
  float previous_r = reader.record.r;
  for (int count = 1; count < spacing_pass_records; ++count) {
    const Step next = reader.read_record();
    if (next == Step::end_of_file) break;
    if (next == Step::bad_record) return next;
    const Record& record = reader.record;
    if (index.DZ == 0.0f && record.z != previous_z) index.DZ = record.z - previous_z;
    if (index.DR == 0.0f && record.r != previous_r) index.DR = record.r - previous_r;
    previous_z = record.z;
    previous_r = record.r;
  }
  return Step::read;
}

// Twice the number of nodes: the load pass ends after that many records even when the
// file goes on. Absurd bounds must neither overflow the product nor turn it negative.
std::int64_t record_budget(const Index& index) {
  const std::int64_t radial = std::int64_t{index.LMAX} - index.LMIN + 1;
  const std::int64_t longitudinal = std::int64_t{index.KMAX} - index.KMIN + 1;
  std::int64_t budget = 0;
  if (__builtin_mul_overflow(radial, longitudinal, &budget) ||
      __builtin_mul_overflow(budget, std::int64_t{2}, &budget)) {
    const bool positive = (radial > 0) == (longitudinal > 0);
    return positive ? std::numeric_limits<std::int64_t>::max() : 0;
  }
  return budget;
}

// INT((coordinate - origin) / spacing + 0.1) + first, each real operation rounded to single
// precision in this order. The sum is held within the 32-bit range; a position outside the
// planes' capacity is ignored by the grid anyway.
std::int32_t grid_position(float coordinate, float origin, float spacing, std::int32_t first) {
  const float offset = coordinate - origin;
  const float lines = offset / spacing;
  const float snapped = lines + snap_to_grid_line;
  return saturated_int32(std::int64_t{INT(snapped)} + first);
}

// Stores every record at its grid position and finds EMAX, the on-axis EZ of largest
// magnitude with its sign; on equal magnitudes the earlier value stays.
Step load_records(TableReader& reader, ReaderConsole console, FieldGrid& grid,
                  NodeCoverage& coverage) {
  const Index& index = grid.INDEX;
  const float z_origin = index.ZMIN;
  const float r_origin = index.RMIN;
  const std::int64_t budget = record_budget(index);
  grid.EMAX = 0.0f;
  for (std::int64_t number = 1; number <= budget; ++number) {
    const Step values = reader.read_values();
    if (values != Step::read) return values;
    const Record& record = reader.record;
    const std::int32_t K = grid_position(record.z, z_origin, index.DZ, index.KMIN);
    const std::int32_t L = grid_position(record.r, r_origin, index.DR, index.LMIN);
    store_node(console, grid, number, L, K, record.ER, record.EZ, record.HPHI);
    coverage.reach(L, K);
    // A record whose second line is missing is stored but takes no part in EMAX.
    const Step second_line = reader.read_second_line();
    if (second_line != Step::read) return second_line;
    track_emax(grid, L, record.EZ);
  }
  return Step::read;
}

}  // namespace

LoadOutcome load_field_table(Streams& streams, ReaderConsole console, FieldGrid& grid,
                             std::int64_t* missing_nodes) {
  write_loading_announcement(console);

  Stream& field = streams.field();
  const std::int64_t first_record = field.position();
  TableReader reader(streams);

  if (find_spacings(reader, grid.INDEX) == Step::bad_record) {
    console.refuse(RefusalCause::unreadable_record, {bad_record_message});
    return LoadOutcome::bad_record;
  }
  // Every grid position divides by both spacings: without them nothing can be placed.
  if (grid.INDEX.DZ == 0.0f || grid.INDEX.DR == 0.0f) {
    console.refuse(RefusalCause::no_spacing, {no_spacing_message});
    return LoadOutcome::no_spacing;
  }

  // Back to the first record in one move: stepping back over each of the up to 2000 lines
  // that the spacing pass read would read the file back once per line.
  streams.transfer.unit = field.unit();
  field.seek(first_record);

  NodeCoverage coverage(grid);
  if (load_records(reader, console, grid, coverage) == Step::bad_record) {
    console.refuse(RefusalCause::unreadable_record, {bad_record_message});
    return LoadOutcome::bad_record;
  }
  write_done_reading(console);
  // A table cut short, or one that leaves nodes out on purpose, still converts; but a
  // field of 0 where the cavity has one must not pass unnoticed.
  if (coverage.missing() > 0) {
    console.warn({ReaderWarning::missing_nodes, 0.0f, coverage.missing()});
  }
  if (missing_nodes != nullptr) *missing_nodes = coverage.missing();
  return LoadOutcome::done;
}

bool read_shy_table(Streams& streams, ReaderConsole console, ParameterTable& parameters,
                    FieldGrid& grid, TableDescription& description) {
  if (!scan_header(streams, console, parameters, grid)) return false;
  check_capacity(console, grid);
  skip_heading(streams);
  report_mesh(console, grid.INDEX);
  return load_field_table(streams, console, grid, &description.missing_nodes) == LoadOutcome::done;
}

}  // namespace cavmap
