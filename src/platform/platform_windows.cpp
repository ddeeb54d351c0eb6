// The platform layer on Windows: handles, positional ReadFile/WriteFile, a scratch file
// deleted on close by the system itself, and console control events.
//
// Names are UTF-8, the arguments too (taken from the wide command line); a name that is not
// valid UTF-8 (typed at a console in its code page) is taken in the ANSI code page. Console
// lines end in LF as on Linux: the console shows an LF as a line end, and a transcript or map
// is then the same bytes on both systems.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

#include "platform/platform.h"

namespace cavmap::platform {
namespace {

HANDLE handle_of(File file) {
  return reinterpret_cast<HANDLE>(file.id);
}

File file_of(HANDLE handle) {
  return handle == nullptr ? File{} : File{reinterpret_cast<std::intptr_t>(handle)};
}

// Set before the program starts. No dialog box for a drive without a disk or a failed open:
// every failure is reported on the console. The C library's standard output and error (the
// usage, the version) end their lines in LF, as every line the program writes does.
struct ProcessSettings {
  ProcessSettings() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
  }
};
const ProcessSettings process_settings;

// The wide form of a name, written into `wide` of `capacity` characters with its closing
// zero; false when it does not fit. Allocates nothing, so the ending reaction may use it.
bool widen_into(const char* name, int length, wchar_t* wide, int capacity) noexcept {
  for (const UINT code_page : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
    const DWORD flags = code_page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int made =
        length == 0 ? 0 : MultiByteToWideChar(code_page, flags, name, length, wide, capacity - 1);
    if (made > 0 || length == 0) {
      wide[made] = L'\0';
      return true;
    }
  }
  return false;
}

std::wstring widen(std::string_view name) {
  std::wstring wide(name.size() + 1, L'\0');
  if (!widen_into(name.data(), static_cast<int>(name.size()), wide.data(),
                  static_cast<int>(wide.size()))) {
    return {};
  }
  wide.resize(wcslen(wide.c_str()));
  return wide;
}

std::string narrow(const wchar_t* wide, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), size, nullptr, nullptr);
  return text;
}

std::string error_text(DWORD error) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text = length > 0 ? narrow(message, static_cast<int>(length))
                                : "system error " + std::to_string(error);
  LocalFree(message);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

// Every handle may be shared for reading, writing and deleting, as a file opened on Linux
// is: another program may look at a map while it is written, and a file may be renamed
// over while open.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A new map's file may be read and written by others, but not deleted or renamed while the
// run that made it holds it open: that is what tells it from the leftover of a killed run.
constexpr DWORD share_in_use = FILE_SHARE_READ | FILE_SHARE_WRITE;

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t largest_transfer = std::size_t{1} << 30;

DWORD transfer_size(std::size_t size) {
  return static_cast<DWORD>(size < largest_transfer ? size : largest_transfer);
}

OVERLAPPED at_offset(std::int64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xffffffffu);
  where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return where;
}

// The unique part of a new name: letters and digits drawn from the time, the process and a
// counter, so that two runs in one folder rarely even try the same name.
constexpr char name_letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t unique_length = unique_part_length;

void fill_unique(char* begin, char* end) {
  static unsigned long long state = 0;
  if (state == 0) {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    state = static_cast<unsigned long long>(now.QuadPart) ^
            (static_cast<unsigned long long>(GetCurrentProcessId()) << 40) ^ 1;
  }
  for (char* p = begin; p != end; ++p) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    *p = name_letters[(state >> 33) % (sizeof name_letters - 1)];
  }
}

// Creates `name` exclusively, its last characters drawn anew until the name is free.
HANDLE create_new(std::string& name, DWORD attributes, DWORD access = GENERIC_READ | GENERIC_WRITE,
                  DWORD share = share_all) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fill_unique(name.data() + name.size() - unique_length, name.data() + name.size());
    const HANDLE handle =
        CreateFileW(widen(name).c_str(), access, share, nullptr, CREATE_NEW, attributes, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return handle;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

std::string joined(std::string_view folder, std::string_view leaf) {
  std::string name(folder);
  if (!name.empty() && !is_separator(name.back()) && name.back() != ':') name += '\\';
  return name.append(leaf);
}

// --- Ending events ---

EndingReaction active_reaction = nullptr;
// The thread of the run, stood still while a console control event is reacted to.
HANDLE main_thread = nullptr;
DWORD main_thread_id = 0;
volatile LONG reacting = 0;
volatile LONG held = 0;

// One reaction at a time: a second event waits for the end that is already under way. An
// event on the console's thread while events are held waits until they are let through
// again, and is then reacted to; while the run ends in order it waits for that end.
void react(EndingEvent event) {
  const bool on_main_thread = GetCurrentThreadId() == main_thread_id;
  if (!on_main_thread) {
    while (held != 0) Sleep(10);
  }
  if ((on_main_thread && held != 0) || InterlockedExchange(&reacting, 1) != 0) {
    if (!on_main_thread) Sleep(INFINITE);
    return;
  }
  if (!on_main_thread && main_thread != nullptr) {
    // A console control event arrives on a thread of its own; the run's thread is stopped
    // first, as a signal would stop it, so the files are not written from two sides.
    SuspendThread(main_thread);
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(main_thread, &context);  // returns once the thread stands still
  }
  active_reaction(event);
}

BOOL WINAPI on_console_event(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      react(EndingEvent::interrupt);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      react(EndingEvent::termination);
      return TRUE;
    default:
      return FALSE;
  }
}

void on_signal(int number) {
  switch (number) {
    case SIGFPE:
      react(EndingEvent::floating_point);
      break;
    case SIGABRT:
      react(EndingEvent::abort);
      break;
    case SIGTERM:
      react(EndingEvent::termination);
      break;
    default:
      break;
  }
  end_now(1);
}

}  // namespace

File standard_input() {
  return file_of(GetStdHandle(STD_INPUT_HANDLE));
}
File standard_output() {
  return file_of(GetStdHandle(STD_OUTPUT_HANDLE));
}
File standard_error() {
  return file_of(GetStdHandle(STD_ERROR_HANDLE));
}

bool is_terminal(File file) {
  DWORD mode = 0;
  return file.is_open() && GetFileType(handle_of(file)) == FILE_TYPE_CHAR &&
         GetConsoleMode(handle_of(file), &mode) != 0;
}

Opened open_existing(const std::string& name) {
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return {};
  }
  const std::wstring wide = widen(name);
  if (wide.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return {};
  }
  // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS: it is refused as one that
  // may not be read, and told apart here.
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    SetLastError(folder ? ERROR_DIRECTORY : error);
    return {};
  }
  const DWORD type = GetFileType(handle);
  // A device name (CON, NUL, COM1, ...) names no table: a table is a file or a pipe.
  if (type == FILE_TYPE_CHAR) {
    CloseHandle(handle);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return {};
  }
  return {file_of(handle), type == FILE_TYPE_DISK};
}

OutputOpening open_output(const std::string& name) {
  const std::wstring wide = widen(name);
  const HANDLE handle = wide.empty() ? INVALID_HANDLE_VALUE
                                     : CreateFileW(wide.c_str(), GENERIC_WRITE, share_all, nullptr,
                                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = wide.empty() ? ERROR_INVALID_NAME : GetLastError();
    const DWORD attributes =
        wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return {{}, true, {}};
    }
    return {{}, false, error_text(error)};
  }
  // A device name (CON, NUL, ...) would take the map and keep nothing of it.
  if (GetFileType(handle) == FILE_TYPE_CHAR) {
    CloseHandle(handle);
    SetLastError(ERROR_BAD_DEVICE);
    return {{}, false, "the name is a device's, not a file's"};
  }
  return {{file_of(handle), GetFileType(handle) == FILE_TYPE_DISK}, false, {}};
}

// A TMPDIR that is set is taken as it stands, whatever its length, as on POSIX: a name too
// long for a scratch file, or a folder that cannot be used, then fails as it does there.
std::string scratch_folder() {
  std::wstring folder(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD length =
        GetEnvironmentVariableW(L"TMPDIR", folder.data(), static_cast<DWORD>(folder.size()));
    if (length == 0) break;  // not set, or empty
    if (length < folder.size()) return narrow(folder.data(), static_cast<int>(length));
    folder.assign(length, L'\0');  // the size it needs, its closing zero included
  }
  wchar_t temporary[MAX_PATH + 2];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);  // TMP, TEMP, the profile, Windows
  if (length > 0 && length <= MAX_PATH) return narrow(temporary, static_cast<int>(length));
  return ".";
}

std::string_view scratch_folder_setting() {
  return "TMPDIR, or else TMP or TEMP";
}

std::string scratch_name_template(std::string_view folder) {
  return joined(folder, "cavmap" + std::string(unique_length, 'X'));
}

File create_scratch(std::string& name) {
  // The system deletes the file when its last handle closes, however the process ends.
  const HANDLE handle = create_new(
      name, FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE);
  return handle == INVALID_HANDLE_VALUE ? File{} : file_of(handle);
}

std::int64_t read(File file, char* data, std::size_t size) {
  for (;;) {
    DWORD got = 0;
    SetLastError(ERROR_SUCCESS);
    const bool done = ReadFile(handle_of(file), data, transfer_size(size), &got, nullptr) != 0;
    const DWORD error = GetLastError();
    // Ctrl-C cuts a console read short before its handler runs: as an interrupted call on
    // POSIX, the read is made again (and the handler ends the run, unless Ctrl-C is ignored).
    if (error == ERROR_OPERATION_ABORTED && got == 0) continue;
    if (done) return got;
    // The writer of a pipe has gone: the end of the input.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    return -1;
  }
}

std::int64_t read_at(File file, char* data, std::size_t size, std::int64_t offset) {
  OVERLAPPED where = at_offset(offset);
  DWORD got = 0;
  if (ReadFile(handle_of(file), data, transfer_size(size), &got, &where)) return got;
  return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

std::int64_t write(File file, const char* data, std::size_t size) noexcept {
  DWORD done = 0;
  if (!WriteFile(handle_of(file), data, transfer_size(size), &done, nullptr)) return -1;
  return done;
}

std::int64_t write_at(File file, const char* data, std::size_t size, std::int64_t offset) noexcept {
  OVERLAPPED where = at_offset(offset);
  DWORD done = 0;
  if (!WriteFile(handle_of(file), data, transfer_size(size), &done, &where)) return -1;
  return done;
}

std::int64_t write_unless_stalled(File file, const char* data, std::size_t size) noexcept {
  // A plain write: the ending reaction runs on a thread of its own here, and an anonymous
  // pipe offers no simple bounded write that leaves the handle's own mode alone.
  return write(file, data, size);
}

bool truncate(File file, std::int64_t length) noexcept {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  return SetFileInformationByHandle(handle_of(file), FileEndOfFileInfo, &end, sizeof end) != 0;
}

void close(File file) noexcept {
  if (file.is_open()) CloseHandle(handle_of(file));
}

void write_error_text(std::string_view text) noexcept {
  const File error = standard_error();
  if (!error.is_open()) return;
  while (!text.empty()) {
    const std::int64_t done = write(error, text.data(), text.size());
    if (done <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(done));
  }
}

std::string last_error_text() {
  const DWORD error = GetLastError();
  const std::string text = error_text(error);
  SetLastError(error);  // for last_failure() after this
  return text;
}

Failure last_failure() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return Failure::missing;
    case ERROR_DIRECTORY:
      return Failure::folder;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return Failure::not_permitted;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Failure::no_space;
    case ERROR_FILE_TOO_LARGE:
      return Failure::file_too_large;
    default:
      return Failure::other;
  }
}

std::string folder_of(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  if (separator != std::string_view::npos) return std::string(path.substr(0, separator + 1));
  // "C:cav.txt" lies in the current folder of drive C.
  if (path.size() >= 2 && path[1] == ':') return std::string(path.substr(0, 2));
  return {};
}

bool can_create_in(const std::string& folder) {
  std::string probe =
      joined(folder.empty() ? "." : folder, ".cavmap" + std::string(unique_length, 'X'));
  const HANDLE handle = create_new(probe, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

// The handle may delete and rename the file, which its sharing mode denies everyone else.
Opened create_unique(const std::string& folder, std::string_view prefix, std::string& name) {
  name = folder.empty() ? std::string(prefix) : joined(folder, prefix);
  name.append(unique_length, 'X');
  const HANDLE handle =
      create_new(name, FILE_ATTRIBUTE_NORMAL, GENERIC_READ | GENERIC_WRITE | DELETE, share_in_use);
  if (handle == INVALID_HANDLE_VALUE) return {};
  return {file_of(handle), true};
}

// An open that asks to delete the file fails on the sharing mode of the handle in use.
bool in_use_is_seen(File file, const std::string& name) {
  const std::wstring wide = widen(name);
  if (!file.is_open() || wide.empty()) return false;
  const HANDLE probe =
      CreateFileW(wide.c_str(), DELETE, share_all, nullptr, OPEN_EXISTING, 0, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

std::vector<std::string> names_beginning(const std::string& folder, std::string_view prefix) {
  std::vector<std::string> names;
  const std::wstring wide_prefix = widen(prefix);
  const std::wstring pattern = widen(joined(folder, prefix)) + L"*";
  if (wide_prefix.empty() || pattern.size() <= 1) return names;
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // The pattern also matches short 8.3 names: the long name must begin with the prefix.
    const int length = static_cast<int>(wcslen(found.cFileName));
    const int prefix_length = static_cast<int>(wide_prefix.size());
    if (length >= prefix_length &&
        CompareStringOrdinal(found.cFileName, prefix_length, wide_prefix.c_str(), prefix_length,
                             TRUE) == CSTR_EQUAL) {
      names.push_back(joined(folder, narrow(found.cFileName, length)));
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

namespace {

// The letters of a name as Windows compares them, case aside: upper-cased as the invariant
// locale has it (the system's own upper-casing table, without the user's language).
std::wstring upper_case(std::wstring text) {
  if (text.empty()) return text;
  std::wstring upper(text.size(), L'\0');
  const int made = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.c_str(),
                                 static_cast<int>(text.size()), upper.data(),
                                 static_cast<int>(upper.size()), nullptr, nullptr, 0);
  return made == static_cast<int>(text.size()) ? upper : text;
}

bool is_high_surrogate(wchar_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

// Whether `name` matches `pattern`, both upper-cased: `*` any run of characters, `?` one
// (a surrogate pair being one). Backtracks to the last `*` only, which suffices.
bool matches(std::wstring_view pattern, std::wstring_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::wstring_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    const std::size_t width =
        is_high_surrogate(name[n]) && n + 1 < name.size() ? std::size_t{2} : std::size_t{1};
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == L'?') {
      ++p;
      n += width;
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      resume += is_high_surrogate(name[resume]) && resume + 1 < name.size() ? 2 : 1;
      n = resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

}  // namespace

// The C runtime's own reading of the wide command line (msvcrt.dll has it; no header of
// MinGW-w64 declares it): the same words as its argv, by the same rules, in UTF-16.
struct StartupInfo {
  int new_mode;
};
extern "C" int __wgetmainargs(int* count, wchar_t*** words, wchar_t*** environment,
                              int expand_wildcards, StartupInfo* startup);

// The wide command line, not the C library's argv: that one holds each argument in the ANSI
// code page, where a name beyond it loses its characters ("€" in code page 1252 is a byte
// that is not UTF-8, a Greek letter is "?").
ProgramArguments program_arguments(int argc, char** argv) {
  ProgramArguments arguments;
  int count = 0;
  wchar_t** words = nullptr;
  wchar_t** environment = nullptr;
  StartupInfo startup{0};
  // No expansion of * and ?: expand_wildcards does that where the program takes patterns.
  if (__wgetmainargs(&count, &words, &environment, 0, &startup) < 0 || words == nullptr) {
    for (int i = 1; i < argc; ++i) arguments.words.emplace_back(argv[i]);
    return arguments;
  }
  for (int i = 1; i < count; ++i) {
    const int length = static_cast<int>(wcslen(words[i]));
    const int size = length == 0 ? 0
                                 : WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, words[i],
                                                       length, nullptr, 0, nullptr, nullptr);
    if (length > 0 && size == 0 && arguments.unpaired == 0) {
      arguments.unpaired = static_cast<std::size_t>(i);
    }
    arguments.words.push_back(narrow(words[i], length));
  }
  return arguments;
}

// FindFirstFileExW also matches the short 8.3 names, and its `*.*` every name: it only
// lists each folder, and each long name is matched here.
std::vector<std::string> expand_wildcards(const std::string& argument) {
  if (argument.find_first_of("*?") == std::string::npos) return {argument};
  // The parts between separators, each with the separator after it; "C:" of a name on a
  // drive is a part of its own.
  struct Part {
    std::string name;
    std::string separator;
  };
  std::vector<Part> parts;
  std::size_t start = 0;
  if (argument.size() >= 2 && argument[1] == ':') {
    parts.push_back({argument.substr(0, 2), ""});
    start = 2;
  }
  while (start <= argument.size()) {
    const std::size_t end = argument.find_first_of("/\\", start);
    if (end == std::string::npos) {
      parts.push_back({argument.substr(start), ""});
      break;
    }
    parts.push_back({argument.substr(start, end - start), argument.substr(end, 1)});
    start = end + 1;
  }

  // The names made so far, each ending in its separator; one part at a time.
  std::vector<std::string> made{""};
  for (std::size_t i = 0; i < parts.size() && !made.empty(); ++i) {
    const Part& part = parts[i];
    const bool last = i + 1 == parts.size();
    if (part.name.find_first_of("*?") == std::string::npos) {
      for (std::string& name : made) name += part.name + part.separator;
      continue;
    }
    const std::wstring pattern = upper_case(widen(part.name));
    std::vector<std::string> next;
    for (const std::string& folder : made) {
      const std::wstring listing = widen(folder.empty() ? std::string(".\\*") : folder + "*");
      WIN32_FIND_DATAW found{};
      const HANDLE search = pattern.empty() ? INVALID_HANDLE_VALUE
                                            : FindFirstFileExW(listing.c_str(), FindExInfoBasic,
                                                               &found, FindExSearchNameMatch,
                                                               nullptr, 0);
      if (search == INVALID_HANDLE_VALUE) continue;
      do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (name.front() == L'.' && pattern.front() != L'.') continue;
        if (!last && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) continue;
        if (matches(pattern, upper_case(std::wstring(name)))) {
          next.push_back(folder + narrow(name.data(), static_cast<int>(name.size())) +
                         part.separator);
        }
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    made = std::move(next);
  }
  if (made.empty()) return {argument};

  struct Match {
    std::wstring key;
    std::string name;
  };
  std::vector<Match> sorted;
  for (std::string& name : made) sorted.push_back({upper_case(widen(name)), std::move(name)});
  std::sort(sorted.begin(), sorted.end(), [](const Match& a, const Match& b) {
    return a.key != b.key ? a.key < b.key : a.name < b.name;
  });
  std::vector<std::string> names;
  for (Match& match : sorted) names.push_back(std::move(match.name));
  return names;
}

// Deleting a file fails while a handle without FILE_SHARE_DELETE holds it open; a killed
// run's handles were closed by the system.
bool remove_unused(const std::string& name) {
  const std::wstring wide = widen(name);
  return !wide.empty() && DeleteFileW(wide.c_str()) != 0;
}

bool copy_permissions(File file, const std::string& model) {
  const DWORD attributes = GetFileAttributesW(widen(model).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !file.is_open()) return false;
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(handle_of(file), FileBasicInfo, &basic, sizeof basic)) {
    return false;
  }
  basic.FileAttributes =
      (basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY) | (attributes & FILE_ATTRIBUTE_READONLY);
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(handle_of(file), FileBasicInfo, &basic, sizeof basic) != 0;
}

namespace {

// Opened for no access at all, which needs no right to read it; a folder opens only with
// FILE_FLAG_BACKUP_SEMANTICS.
HANDLE open_to_look_at(const std::string& name) {
  const std::wstring wide = widen(name.empty() ? std::string(".") : name);
  return wide.empty() ? INVALID_HANDLE_VALUE
                      : CreateFileW(wide.c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

bool same_file(const std::string& one, const std::string& other) {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  for (auto [name, information] : {std::pair{&one, &first}, std::pair{&other, &second}}) {
    const HANDLE handle = open_to_look_at(*name);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(handle, information) != 0;
    CloseHandle(handle);
    if (!known) return false;
  }
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

// The final path comes as "\\?\C:\folder" or "\\?\UNC\server\share\folder".
std::string real_folder(const std::string& folder) {
  const HANDLE handle = open_to_look_at(folder);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::wstring wide(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, wide.data(), static_cast<DWORD>(wide.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length >= wide.size()) {
    wide.resize(length + 1);
    length = GetFinalPathNameByHandleW(handle, wide.data(), static_cast<DWORD>(wide.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  CloseHandle(handle);
  if (length == 0 || length >= wide.size()) return {};
  std::string real = narrow(wide.c_str(), static_cast<int>(length));
  if (real.rfind("\\\\?\\UNC\\", 0) == 0) {
    real = "\\\\" + real.substr(8);
  } else if (real.rfind("\\\\?\\", 0) == 0) {
    real = real.substr(4);
  }
  std::replace(real.begin(), real.end(), '\\', '/');
  if (real.empty() || real.back() != '/') real += '/';
  return real;
}

std::size_t root_length(std::string_view real_path) {
  if (real_path.size() >= 3 && real_path[1] == ':' && real_path[2] == '/') return 3;
  if (real_path.substr(0, 2) != "//") return 0;
  // "//server/share/": the share is part of the root.
  std::size_t end = 2;
  for (int part = 0; part < 2; ++part) {
    end = real_path.find('/', end);
    if (end == std::string_view::npos) return real_path.size();
    ++end;
  }
  return end;
}

bool is_absolute(std::string_view name) {
  if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return true;
  return name.size() >= 3 && name[1] == ':' && (name[2] == '/' || name[2] == '\\');
}

Entry entry_at(const std::string& name) {
  const std::wstring wide = widen(name);
  // Opened for no access at all, which needs no right to read it; a folder opens only with
  // FILE_FLAG_BACKUP_SEMANTICS.
  const HANDLE handle = wide.empty()
                            ? INVALID_HANDLE_VALUE
                            : CreateFileW(wide.c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Entry::none;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      SetLastError(error);
      return Entry::other;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Entry::folder : Entry::regular;
  }
  Entry entry = Entry::other;
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information)) {
    entry = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Entry::folder
                                                                           : Entry::regular;
  }
  CloseHandle(handle);
  return entry;
}

bool flush_to_disk(File file) {
  return FlushFileBuffers(handle_of(file)) != 0;
}

// A file of create_unique is renamed through its handle: its sharing mode lets no other open
// do it, not even one of this process. The new name is given whole, as the handle needs it.
bool replace(File file, const std::string& from, const std::string& to) {
  if (!file.is_open()) {
    return MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  }
  const std::wstring wide = widen(to);
  const DWORD length = wide.empty() ? 0 : GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) {
    if (wide.empty()) SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  std::wstring full(length, L'\0');
  const DWORD made = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (made == 0 || made >= length) return false;
  full.resize(made);
  const std::size_t size = sizeof(FILE_RENAME_INFO) + full.size() * sizeof(wchar_t);
  std::string buffer(size, '\0');
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(full.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, full.data(), full.size() * sizeof(wchar_t));
  return SetFileInformationByHandle(handle_of(file), FileRenameInfo, rename,
                                    static_cast<DWORD>(size)) != 0;
}

// A named mutex whose name is made from the map's full path, folded to one case as the file
// system compares names: two 64-bit FNV-1a hashes of it, since a mutex name may hold no
// backslash and no more than MAX_PATH characters. Two paths with the same hashes only wait
// for each other. The system releases a mutex whose holder ended, and the next waiter gets
// it.
MapsLock lock_maps(const std::string& map_name) {
  const std::wstring wide = widen(map_name);
  const DWORD length = wide.empty() ? 0 : GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return {};
  std::wstring full(length, L'\0');
  const DWORD made = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (made == 0 || made >= length) return {};
  full.resize(made);
  full = upper_case(std::move(full));
  std::uint64_t first = 14695981039346656037ULL;
  std::uint64_t second = 14695981039346656037ULL ^ 0x9e3779b97f4a7c15ULL;
  for (const wchar_t unit : full) {
    for (const unsigned byte :
         {static_cast<unsigned>(unit) & 0xffU, static_cast<unsigned>(unit) >> 8}) {
      first = (first ^ byte) * 1099511628211ULL;
      second = (second ^ byte) * 1099511628211ULL;
    }
  }
  wchar_t name[64];
  swprintf(name, 64, L"Local\\cavmap-maps-%016llx%016llx", static_cast<unsigned long long>(first),
           static_cast<unsigned long long>(second));
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr) return {};
  const DWORD waited = WaitForSingleObject(mutex, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return {};
  }
  return {reinterpret_cast<std::intptr_t>(mutex)};
}

void unlock_maps(MapsLock lock) noexcept {
  if (lock.id == -1) return;
  const HANDLE mutex = reinterpret_cast<HANDLE>(lock.id);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

bool remove(const char* name) noexcept {
  // On the stack: the ending reaction may call this.
  wchar_t wide[MAX_PATH * 4];
  if (!widen_into(name, static_cast<int>(strlen(name)), wide, MAX_PATH * 4)) return false;
  return DeleteFileW(wide) != 0;
}

// The handle lets nobody else delete the file, so it is closed first; another run that
// removes it meanwhile does no harm.
void discard(File file, const char* name) noexcept {
  close(file);
  remove(name);
}

void catch_ending_events(EndingReaction reaction) {
  active_reaction = reaction;
  main_thread_id = GetCurrentThreadId();
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread,
                  THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, 0);
  // A process started with Ctrl-C ignored is not called for it: it stays ignored.
  SetConsoleCtrlHandler(on_console_event, TRUE);
  std::signal(SIGFPE, on_signal);
  std::signal(SIGABRT, on_signal);
  std::signal(SIGTERM, on_signal);
}

void hold_ending_events() {
  InterlockedExchange(&held, 1);
}

void release_ending_events() {
  InterlockedExchange(&held, 0);
}

void end_now(int status) noexcept {
  // At once: the run's thread may stand still holding a lock of the C library, which an
  // orderly exit would wait for. The system closes every handle, and so removes the
  // scratch file.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  ExitProcess(static_cast<UINT>(status));
}

void end_by_abort() noexcept {
  end_now(3);
}

}  // namespace cavmap::platform
