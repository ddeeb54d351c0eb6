// The field file reader on a table at the grid's full capacity (NRMP x NZMP nodes, two lines
// each, in SHY's number formats), written once to a temporary file.
//
//   cmake --build <build> --target cavmap_bench
//   <build>/bench/cavmap_bench --benchmark_filter=FieldTable
//
// BM_LoadFieldTable times the loading alone (spacing pass, return, load pass); the header
// scan and the heading skip run outside the timing. BM_ReadFieldFile times the header scan
// and the loading together. Both report the bytes of the whole field file per second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "grid/field_grid.h"
#include "grid/parameter_table.h"
#include "reader/shy_header.h"
#include "reader/shy_table.h"
#include "runtime/streams.h"

namespace {

std::string line(const char* pattern, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

std::string parameter(int number, const std::string& value) {
  return line("    (%3d)   %10s  parameter\n", number, value.c_str());
}

// A header of the usual length, then radius-fastest records of a smooth field.
std::string full_capacity_table() {
  const int nr = cavmap::NRMP;
  const int nz = cavmap::NZMP;
  const double zmax = 10.0;
  const double rmax = 5.0;
  std::string text = " Superfish/SHY field table for the reader benchmark\n\n";
  text += parameter(1, "2.856E+03");
  text += parameter(42, "1") + parameter(43, std::to_string(nz));
  text += parameter(44, "1") + parameter(45, std::to_string(nr));
  text += parameter(54, "0.000E+00") + parameter(55, line("%.3E", zmax));
  text += parameter(56, "0.000E+00") + parameter(57, line("%.3E", rmax));
  text +=
      "\n   K   L        H-PH                Z            R             EZ"
      "             ER            |E|           B-PH\n"
      "               (A/m)             (cm)         (cm)         (MV/m)"
      "         (MV/m)         (MV/m)            (G)\n\n"
      " ------------------------------------------------------------------\n";
  text.reserve(text.size() + std::size_t{180} * nr * nz);
  for (int K = 1; K <= nz; ++K) {
    const double z = zmax * (K - 1) / (nz - 1);
    for (int L = 1; L <= nr; ++L) {
      const double r = rmax * (L - 1) / (nr - 1);
      const double ez = 20.0 * std::cos(0.48 * r) * std::cos(0.31 * z);
      const double er = 3.0 * std::sin(0.48 * r) * std::sin(0.31 * z);
      const double hphi = 2.5e4 * std::sin(0.48 * r) * std::cos(0.31 * z);
      text += line("%4d%4d %14.7E %12.7f %12.7f %14.7E %14.7E %14.7E %14.7E\n", K, L, hphi, z, r,
                   ez, er, std::hypot(ez, er), 1.2566371e-2 * hphi);
      text += line("         %14.7E %14.7E\n", 1.77e-6 * ez * ez, 3.9e-7 * hphi * hphi);
    }
  }
  return text;
}

class FieldFile {
 public:
  FieldFile() {
    const std::string contents = full_capacity_table();
    size_ = static_cast<std::int64_t>(contents.size());
    path_ = (std::filesystem::temp_directory_path() / "cavmap-bench-table.txt").string();
    std::ofstream(path_, std::ios::binary) << contents;
  }
  ~FieldFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }
  std::int64_t size() const { return size_; }

 private:
  std::string path_;
  std::int64_t size_ = 0;
};

const FieldFile& field_file() {
  static const FieldFile file;
  return file;
}

// The streams of one run over the field file, with the console going nowhere.
struct Run {
  Run() {
    streams.console_output().attach_console(
        cavmap::platform::File{::open("/dev/null", O_WRONLY | O_CLOEXEC)});
    if (!streams.open_field(field_file().path())) std::abort();
    streams.open_scratch();
  }
  ~Run() { streams.close_all(); }

  cavmap::Streams streams;
  cavmap::Console console{streams};
  cavmap::ParameterTable parameters;
  cavmap::FieldGrid grid;
};

void BM_LoadFieldTable(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      Run run;
      if (!cavmap::scan_header(run.streams, run.console, run.parameters, run.grid)) std::abort();
      cavmap::skip_heading(run.streams);
      state.ResumeTiming();
      const auto outcome = cavmap::load_field_table(run.streams, run.console, run.grid);
      if (outcome != cavmap::LoadOutcome::done) std::abort();
      benchmark::DoNotOptimize(run.grid.EMAX);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * field_file().size());
  state.counters["per_byte"] = benchmark::Counter(
      static_cast<double>(field_file().size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadFieldTable)->Unit(benchmark::kMillisecond);

void BM_ReadFieldFile(benchmark::State& state) {
  for (auto _ : state) {
    Run run;
    if (!cavmap::scan_header(run.streams, run.console, run.parameters, run.grid)) std::abort();
    cavmap::skip_heading(run.streams);
    const auto outcome = cavmap::load_field_table(run.streams, run.console, run.grid);
    if (outcome != cavmap::LoadOutcome::done) std::abort();
    benchmark::DoNotOptimize(run.grid.EMAX);
  }
  state.SetBytesProcessed(state.iterations() * field_file().size());
  state.counters["per_byte"] = benchmark::Counter(
      static_cast<double>(field_file().size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadFieldFile)->Unit(benchmark::kMillisecond);

}  // namespace
