// Shared pieces of the map builder's tests: a console dialog run against a scripted input
// with its output captured, and a field grid as the loader leaves it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "grid/field_grid.h"
#include "grid/parameter_table.h"
#include "map/output_mesh.h"
#include "runtime/streams.h"

namespace cavmap::test_support {

// Points standard input at `input` and standard output at a file for the lifetime of the
// session, so that the run's own console streams (5 and 6) are used unchanged. finish()
// puts the process's streams back and returns what the session wrote; gtest output never
// lands in the capture because the checks run after it.
class ConsoleSession {
 public:
  explicit ConsoleSession(const std::string& input) {
    std::fflush(stdout);
    input_ = std::tmpfile();
    output_ = std::tmpfile();
    std::fputs(input.c_str(), input_);
    std::fflush(input_);
    std::rewind(input_);
    saved_input_ = dup(STDIN_FILENO);
    saved_output_ = dup(STDOUT_FILENO);
    dup2(fileno(input_), STDIN_FILENO);
    dup2(fileno(output_), STDOUT_FILENO);
    streams_ = std::make_unique<Streams>();
    console_ = std::make_unique<Console>(*streams_);
  }
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;
  ~ConsoleSession() {
    restore();
    std::fclose(input_);
    std::fclose(output_);
  }

  Streams& streams() { return *streams_; }
  Console& console() { return *console_; }

  // Closes every stream of the run as its end does, then hands back the console output.
  std::string finish() {
    streams_->close_all();
    restore();
    std::string written;
    std::rewind(output_);
    for (int c = std::fgetc(output_); c != EOF; c = std::fgetc(output_)) {
      written += static_cast<char>(c);
    }
    return written;
  }

 private:
  void restore() {
    if (saved_input_ < 0) return;
    streams_->console_output().flush();
    dup2(saved_input_, STDIN_FILENO);
    dup2(saved_output_, STDOUT_FILENO);
    close(saved_input_);
    close(saved_output_);
    saved_input_ = saved_output_ = -1;
  }

  std::FILE* input_;
  std::FILE* output_;
  int saved_input_ = -1;
  int saved_output_ = -1;
  std::unique_ptr<Streams> streams_;
  std::unique_ptr<Console> console_;
};

// The header and grid of a table of 21 x 101 nodes numbered from (first_radial,
// first_longitudinal): r from 0 to 2 and z from z_first to z_first + 10, spacing 0.1 both
// ways, EMAX 4. Every node holds distinct values, so each point of the map shows where
// it was taken from.
inline void load_cavity(ParameterTable& table, FieldGrid& grid, std::int32_t first_radial = 1,
                        std::int32_t first_longitudinal = 1, float z_first = 0.0f) {
  table.store(54, z_first);
  table.store(55, z_first + 10.0f);
  table.store(56, 0.0f);
  table.store(57, 2.0f);
  grid.INDEX.ZMIN = z_first;
  grid.INDEX.ZMAX = z_first + 10.0f;
  grid.INDEX.RMIN = 0.0f;
  grid.INDEX.RMAX = 2.0f;
  grid.INDEX.LMIN = first_radial;
  grid.INDEX.LMAX = first_radial + 20;
  grid.INDEX.KMIN = first_longitudinal;
  grid.INDEX.KMAX = first_longitudinal + 100;
  grid.INDEX.DR = 0.1f;
  grid.INDEX.DZ = 0.1f;
  for (std::int32_t L = grid.INDEX.LMIN; L <= grid.INDEX.LMAX; ++L) {
    for (std::int32_t K = grid.INDEX.KMIN; K <= grid.INDEX.KMAX; ++K) {
      const float l = static_cast<float>(L);
      const float k = static_cast<float>(K);
      grid.set_node(Plane::ER, L, K, l + 0.001f * k);
      grid.set_node(Plane::EZ, L, K, 100.0f + k - 0.01f * l);
      grid.set_node(Plane::HPHI, L, K, l * 0.5f - 0.002f * k);
    }
  }
  grid.EMAX = 4.0f;
}

// The output set-up as a run makes it once the dipole offset is YOFF: the mapped region
// checked (its refusal written as the driver writes it), then the mesh laid out and
// reported; nothing when the region check refused the map.
inline std::optional<OutputMesh> set_up_mesh(Console& console, const FieldGrid& grid, float YOFF,
                                             std::int32_t ISIDE) {
  const RegionCheck region = check_mapped_region(grid);
  if (!region.region) {
    console.line({mesh_fault_text(region.fault)});
    return std::nullopt;
  }
  const OutputMesh mesh = lay_out_output_mesh(grid, *region.region, YOFF);
  report_output_mesh(console, mesh, ISIDE);
  return mesh;
}

}  // namespace cavmap::test_support
