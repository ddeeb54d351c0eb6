// Free-form reads of field table records: nine values per record, as the field table
// loader reads up to 80,000 of them twice per run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/free_form_read.h"
#include "runtime/line_read.h"
#include "runtime/stream.h"

namespace cavmap {
namespace {

// Times list-directed reading of a generated field table through a buffered stream. A temporary
// file is written before timing starts, and each timed iteration opens it anew, reads every record
// and closes it, so open and close count in the result. One benchmark reads just the nine values
// of each record; the other has a further line after each record and reads that too. Any failed
// step aborts the program, so no time is reported for a partial read.
constexpr int record_count = 80000;
constexpr std::size_t field_buffer_size = std::size_t{1} << 16;

// A temporary file of node records, removed when the benchmark ends.
class RecordFile {
 public:
  explicit RecordFile(bool with_second_lines) {
    // mkstemp overwrites the X's in place, so this must be a writable array, and the path is
    // copied only after the call.
    char pattern[] = "/tmp/cavmap-bench-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) std::abort();
    path_ = pattern;
    std::string text;
    char line[160];
    for (int i = 0; i < record_count; ++i) {
      // k runs fastest, from 1 to 161, and l steps up after each full run: i = 161 gives k = 1, l
      // = 2, and the last record has l = 497. Both stay below four digits, so a blank always
      // separates them.
      const int k = i % 161 + 1;
      const int l = i / 161 + 1;
      const int length = std::snprintf(
          line, sizeof line, "%4d%4d %.7E %10.5f %10.5f %.7E %.7E %.7E %.7E\n", k, l, 1234.5678 + i,
          0.125 * k, 0.0625 * l, 2.3456789e7 - i, 0.0, 2.3456789e7 + i, 0.0);
      text.append(line, static_cast<std::size_t>(length));
      if (with_second_lines) text.append("\n");
    }
    // A short write also aborts, since the byte count must match the file for the reported rates
    // to hold.
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
    ::close(fd);
    bytes_ = text.size();
  }
  ~RecordFile() { ::unlink(path_.c_str()); }

  const std::string& path() const { return path_; }
  std::size_t bytes() const { return bytes_; }

 private:
  std::string path_;
  std::size_t bytes_ = 0;
};

void BM_FreeFormReadOfFieldRecords(benchmark::State& state) {
  const RecordFile file(false);
  TransferState transfer;
  std::int32_t k = 0, l = 0;
  float h = 0, z = 0, r = 0, ez = 0, er = 0, e8 = 0, e9 = 0;
  for (auto _ : state) {
    Stream stream(unit::field, field_buffer_size);
    if (!stream.open_existing(file.path())) std::abort();
    for (int i = 0; i < record_count; ++i) {
      if (read_list(stream, transfer, {k, l, h, z, r, ez, er, e8, e9}).outcome !=
          ReadOutcome::done) {
        std::abort();
      }
    }
    benchmark::DoNotOptimize(ez);
    stream.close();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.bytes()));
  // Inverted rate: seconds per byte, so 8,080,000 bytes read in 8.08 ms show as 1 ns.
  state.counters["per_byte"] = benchmark::Counter(
      static_cast<double>(file.bytes()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FreeFormReadOfFieldRecords)->Unit(benchmark::kMillisecond);

// The loader's own pattern: the nine values, then the record's second line read unseen.
void BM_FieldRecordsWithSecondLines(benchmark::State& state) {
  const RecordFile file(true);
  TransferState transfer;
  std::int32_t k = 0, l = 0;
  float h = 0, z = 0, r = 0, ez = 0, er = 0, e8 = 0, e9 = 0;
  std::string line(80, ' ');
  for (auto _ : state) {
    Stream stream(unit::field, field_buffer_size);
    if (!stream.open_existing(file.path())) std::abort();
    for (int i = 0; i < record_count; ++i) {
      // The line is read only once the nine values have succeeded.
      if (read_list(stream, transfer, {k, l, h, z, r, ez, er, e8, e9}).outcome !=
              ReadOutcome::done ||
          read_line(stream, transfer, line).outcome != ReadOutcome::done) {
        std::abort();
      }
    }
    benchmark::DoNotOptimize(ez);
    stream.close();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.bytes()));
  state.counters["per_byte"] = benchmark::Counter(
      static_cast<double>(file.bytes()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FieldRecordsWithSecondLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cavmap
