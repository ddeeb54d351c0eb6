// Field files written by the tests themselves, the streams that read them, and the console
// output that the reader writes meanwhile.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "console/console.h"
#include "grid/field_grid.h"
#include "grid/parameter_table.h"
#include "runtime/streams.h"

namespace cavmap::test {

// A header line of the kind SHY writes: "(" in character 5, the number in characters 6 to 8
// and the value right-justified in characters 13 to 22.
inline std::string parameter_line(int number, std::string_view value) {
  char line[128];
  std::snprintf(line, sizeof line, "    (%3d)   %10.*s  comment\n", number,
                static_cast<int>(value.size()), value.data());
  return line;
}

inline std::string header_real(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3E", value);
  return text;
}

inline constexpr std::string_view column_heading =
    "   K   L        H-PH                Z            R             EZ             ER\n";
inline constexpr std::string_view after_heading =
    "               (A/m)             (cm)         (cm)         (MV/m)         (MV/m)\n"
    "\n"
    " -------------------------------------------------------------------------------\n";

// The mesh that the header describes: node numbers and physical bounds.
struct Mesh {
  int KMIN = 1;
  int KMAX = 2;
  int LMIN = 1;
  int LMAX = 2;
  double zmin = 0.0;
  double zmax = 1.0;
  double rmin = 0.0;
  double rmax = 1.0;
};

// Header, column heading and the three lines after it.
inline std::string header(const Mesh& mesh) {
  return " Superfish/SHY field table\n" + parameter_line(1, header_real(2856.0)) +
         parameter_line(42, std::to_string(mesh.KMIN)) +
         parameter_line(43, std::to_string(mesh.KMAX)) +
         parameter_line(44, std::to_string(mesh.LMIN)) +
         parameter_line(45, std::to_string(mesh.LMAX)) +
         parameter_line(54, header_real(mesh.zmin)) + parameter_line(55, header_real(mesh.zmax)) +
         parameter_line(56, header_real(mesh.rmin)) + parameter_line(57, header_real(mesh.rmax)) +
         "\n" + std::string(column_heading) + std::string(after_heading);
}

struct Node {
  int K = 1;  // the file's own node numbers, which the loader does not use
  int L = 1;
  float HPHI = 0.0f;
  float z = 0.0f;
  float r = 0.0f;
  float EZ = 0.0f;
  float ER = 0.0f;
};

// The record's first line, in SHY's number formats.
inline std::string record_values(const Node& node) {
  char line[192];
  std::snprintf(line, sizeof line, "%4d%4d %14.7E %12.7f %12.7f %14.7E %14.7E %14.7E %14.7E\n",
                node.K, node.L, node.HPHI, node.z, node.r, node.EZ, node.ER, 1.0, 2.0);
  return line;
}

inline constexpr std::string_view record_second_line = "          1.2345678E-03  4.5678901E-04\n";

inline std::string record(const Node& node) {
  return record_values(node) + std::string(record_second_line);
}

inline constexpr std::string_view announcement = "  \n Loading fields...\n  \n";
inline constexpr std::string_view done_step = "  \n Done reading in Superfish/SHY file.\n  \n";

// A temporary directory for the field file, streams reading it, and a console whose lines
// go to a file of that directory.
class FieldFileTest : public ::testing::Test {
 protected:
  FieldFileTest() {
    char pattern[] = "/tmp/cavmap-reader-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    directory_ = pattern;
    console_file_ = (directory_ / "console").string();
    // The console stream owns the descriptor from here on and closes it when it goes.
    const int fd = ::open(console_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    streams.console_output().attach_console(platform::File{fd});
  }
  ~FieldFileTest() override {
    streams.close_all();
    std::filesystem::remove_all(directory_);
  }

  // Writes the field file and opens it, and the scratch stream, as the driver does.
  void open_field_file(const std::string& contents) {
    const std::string name = (directory_ / "field.txt").string();
    std::ofstream(name, std::ios::binary) << contents;
    ASSERT_TRUE(streams.open_field(name));
    streams.open_scratch();
  }

  // Everything written to the console so far.
  std::string console_text() {
    streams.console_output().flush();
    std::ifstream in(console_file_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  Streams streams;
  Console console{streams};
  ParameterTable parameters;
  FieldGrid grid;

 private:
  std::filesystem::path directory_;
  std::string console_file_;
};

}  // namespace cavmap::test
