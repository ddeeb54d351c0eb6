// Small field tables written by the tests themselves, for the check's sections: a T7 file
// with the fields a test chooses at each node (metal nodes hold no field at all), read
// back through the program's own reader, and the map the conversion makes from it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "check/inputs/map_file.h"
#include "check/inputs/map_subject.h"
#include "check/inputs/checked_table.h"
#include "e2e/run_cavmap.h"

namespace cavmap::testing {

struct NodeField {
  double er = 0.0;  // MV/m
  double ez = 0.0;  // MV/m
  double h = 0.0;   // A/m
};

// A T7 table of nodes r = l dr (l = 0..r_increments) and z = k dz (k = 0..z_increments),
// lengths in cm. Spacings that are powers of two keep every node's place exact.
struct GeneratedTable {
  int r_increments = 16;
  int z_increments = 48;
  double dr = 0.125;
  double dz = 0.125;
  double frequency_mhz = 1300.0;
  std::function<NodeField(double r, double z)> field;
  std::function<bool(double r, double z)> metal = [](double, double) { return false; };

  double r(int l) const { return l * dr; }
  double z(int k) const { return k * dz; }
  bool metal_at(int l, int k) const { return metal(r(l), z(k)); }
  NodeField at(int l, int k) const { return metal_at(l, k) ? NodeField{} : field(r(l), z(k)); }

  // Rows of Ez, Er, |E| and H, r outer and z inner, with the digits a float holds.
  std::string t7_text() const {
    std::string text;
    char line[160];
    std::snprintf(line, sizeof line, "0 %.9g %d\n%.9g\n0 %.9g %d\n", z(z_increments), z_increments,
                  frequency_mhz, r(r_increments), r_increments);
    text += line;
    for (int l = 0; l <= r_increments; ++l) {
      for (int k = 0; k <= z_increments; ++k) {
        const NodeField f = at(l, k);
        std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g\n", f.ez, f.er,
                      std::hypot(f.ez, f.er), f.h);
        text += line;
      }
    }
    return text;
  }
};

// The table written in a scratch folder of its own and read back as the check reads it.
class TableOnDisk {
 public:
  explicit TableOnDisk(const GeneratedTable& table, const std::string& name = "table.t7")
      : path_(dir_ / name) {
    write_file(path_, table.t7_text());
    TableRead read = read_checked_table(path_.string());
    if (!read.table) {
      ADD_FAILURE() << read.fault;
      return;
    }
    grid_ = std::move(*read.table);
  }
  const CheckedTable& grid() const { return grid_; }
  const fs::path& path() const { return path_; }
  const fs::path& dir() const { return dir_.path(); }

 private:
  ScratchDir dir_;
  fs::path path_;
  CheckedTable grid_;
};

// The map the conversion makes from a table, held whole, with its mesh.
struct ConvertedMap {
  MapField field;
  MapMesh mesh;
};

inline ConvertedMap converted_map(const CheckedTable& table, int side, float offset) {
  ConvertedMap map;
  map.field.values.assign(static_cast<std::size_t>(map_points) * map_components, 0.0f);
  const MeshMade made =
      lay_out_map(table, side, offset, [&map](const MapMesh&, int plane, const float* values) {
        std::copy(
            values, values + static_cast<std::size_t>(points_per_plane) * map_components,
            map.field.values.begin() + static_cast<std::ptrdiff_t>(MapField::at(plane, 0, 0)));
      });
  if (!made.mesh) {
    ADD_FAILURE() << made.fault;
    return map;
  }
  map.mesh = *made.mesh;
  return map;
}

}  // namespace cavmap::testing
