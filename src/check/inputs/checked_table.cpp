#include "check/inputs/checked_table.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "console/console.h"
#include "reader/field_table.h"
#include "reader/own_output.h"
#include "record/record_writer.h"
#include "runtime/fatal_failure.h"
#include "runtime/plain_words.h"
#include "runtime/streams.h"

namespace cavmap {
namespace {

constexpr const char* not_a_regular_file = "not a regular file but a device, a pipe or a socket";

// What lies at the name, links followed; nothing when it cannot be looked at (the open then
// says why). The name is UTF-8, as every name the program handles.
std::optional<std::filesystem::file_type> type_at(const std::string& path) {
  try {
    std::error_code fault;
    const std::filesystem::file_status status = std::filesystem::status(
        std::filesystem::path(std::u8string(path.begin(), path.end())), fault);
    if (fault) return std::nullopt;
    return status.type();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The last line of a refusal's text that says something: the reason the reader stopped.
std::string last_said(const std::string& console) {
  std::size_t end = console.size();
  while (end > 0) {
    const std::size_t start = console.rfind('\n', end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    std::string line = console.substr(from, end - from);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\r')) {
      line.pop_back();
    }
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos) return line.substr(first);
    if (start == std::string::npos) break;
    end = start;
  }
  return "the reader stopped";
}

// What the reader warned of and why it refused, as it said them.
class KeptFacts final : public ReaderFacts {
 public:
  void warned(const WarningFact& fact) override { warnings.push_back(fact); }
  void refused(const ReaderRefusal& said) override { refusal = said; }

  std::string fault() const { return last_said(refusal ? refusal_text(*refusal) : std::string()); }

  std::vector<WarningFact> warnings;
  std::optional<ReaderRefusal> refusal;
};

// A failure the reader has no branch for, in the plain words the program would add to it.
std::string failure_words(const FatalFailure& failure, Streams& streams) {
  std::string words = plain_words(failure, streams);
  constexpr std::string_view prefix = "cavmap: ";
  if (words.starts_with(prefix)) words.erase(0, prefix.size());
  while (!words.empty() && words.back() == '\n') words.pop_back();
  return words.empty() ? failure.word() + ": " + failure.reason() : words;
}

// The table's size and digest as the conversion records them; none for a table that cannot
// be read again (a pipe).
void digest(Streams& streams, CheckedTable& table) {
  if (!streams.field().repositionable()) return;
  TableDigest digest = digest_table(streams);
  table.bytes = digest.bytes;
  table.sha256 = std::move(digest.sha256);
}

void copy_nodes(CheckedTable& table) {
  const Index& index = table.grid.INDEX;
  table.nr = index.LMAX >= index.LMIN ? index.LMAX - index.LMIN + 1 : 0;
  table.nz = index.KMAX >= index.KMIN ? index.KMAX - index.KMIN + 1 : 0;
  const std::size_t count = static_cast<std::size_t>(table.nr) * static_cast<std::size_t>(table.nz);
  table.ER.assign(count, 0.0);
  table.EZ.assign(count, 0.0);
  table.H.assign(count, 0.0);
  for (int l = 0; l < table.nr; ++l) {
    for (int k = 0; k < table.nz; ++k) {
      const std::int32_t L = index.LMIN + l;
      const std::int32_t K = index.KMIN + k;
      const std::size_t n = table.at(l, k);
      table.ER[n] = table.grid.node(Plane::ER, L, K);
      table.EZ[n] = table.grid.node(Plane::EZ, L, K);
      table.H[n] = table.grid.node(Plane::HPHI, L, K);
    }
  }
}

}  // namespace

bool CheckedTable::warned(ReaderWarning warning) const {
  return std::any_of(warnings.begin(), warnings.end(),
                     [warning](const WarningFact& fact) { return fact.warning == warning; });
}

RadialLine radial_line(const CheckedTable& table, double r_cm) {
  RadialLine line;
  if (table.nr > 1) {
    const double place = (r_cm - table.RMIN()) / static_cast<double>(table.DR());
    line.lower = static_cast<int>(std::min(std::max(std::floor(place), 0.0), table.nr - 2.0));
    line.fraction = place - line.lower;
  }
  line.upper = std::min(line.lower + 1, table.nr - 1);
  return line;
}

TableRead read_checked_table(const std::string& path, TableFiles files) {
  TableRead read;
  // Looked at before it is opened: opening a pipe waits for its writer.
  if (files == TableFiles::regular_only) {
    if (const std::optional<std::filesystem::file_type> type = type_at(path)) {
      if (*type == std::filesystem::file_type::directory) {
        read.fault = "Is a directory";
        return read;
      }
      if (*type != std::filesystem::file_type::regular) {
        read.fault = not_a_regular_file;
        return read;
      }
    }
  }
  Streams streams;
  streams.keep_console_in_memory();
  Console console(streams);
  CheckedTable table;
  table.path = path;
  try {
    const ExistingOpen opened = streams.open_field(path);
    if (!opened) {
      switch (opened.outcome) {
        case ExistingOpen::Outcome::folder:
          read.fault = "Is a directory";
          break;
        case ExistingOpen::Outcome::unreadable:
          read.fault = opened.reason;
          break;
        default:
          read.fault = "No such file or directory";
          break;
      }
      return read;
    }
    // What was opened is what is read, whatever the name leads to meanwhile.
    if (files == TableFiles::regular_only && !streams.field().repositionable()) {
      read.fault = not_a_regular_file;
      return read;
    }
    KeptFacts facts;
    const ReaderConsole reader(console, &facts);
    if (refuse_own_output(streams, reader, path)) {
      read.fault = facts.fault();
      return read;
    }
    streams.open_scratch();
    const std::optional<TableDescription> description =
        read_field_table(streams, reader, table.parameters, table.grid);
    table.warnings = std::move(facts.warnings);
    if (!description) {
      read.fault = facts.fault();
      streams.close_all();
      return read;
    }
    table.kind = format_name(description->format);
    if (description->frequency_mhz) table.frequency_mhz = *description->frequency_mhz;
    digest(streams, table);
    streams.close_all();
  } catch (const FatalFailure& failure) {
    read.fault = failure_words(failure, streams);
    read.table_at_fault = !is_scratch_file_failure(failure);
    return read;
  } catch (const std::bad_alloc&) {
    read.fault = "not enough memory for its mesh";
    return read;
  }
  copy_nodes(table);
  read.table = std::move(table);
  return read;
}

}  // namespace cavmap
