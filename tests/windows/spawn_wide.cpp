// Runs a program with a wide command line that no shell under Wine can give: each word is
// taken as UTF-8, and each "<XXXX>" in it (four hex digits) becomes that UTF-16 code unit,
// e.g. "<D800>", half of a surrogate pair without the other half. The program inherits the
// standard channels; the exit status is its own.
//
//   spawn_wide PROGRAM [WORD...]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::wstring wide_word(const std::string& word) {
  std::wstring wide;
  std::size_t at = 0;
  while (at < word.size()) {
    if (word[at] == '<' && at + 5 < word.size() && word[at + 5] == '>') {
      wide.push_back(
          static_cast<wchar_t>(std::strtoul(word.substr(at + 1, 4).c_str(), nullptr, 16)));
      at += 6;
      continue;
    }
    const std::size_t next = word.find('<', at + 1);
    const std::string part =
        word.substr(at, next == std::string::npos ? std::string::npos : next - at);
    std::wstring converted(part.size() + 1, L'\0');
    const int made = MultiByteToWideChar(CP_UTF8, 0, part.data(), static_cast<int>(part.size()),
                                         converted.data(), static_cast<int>(converted.size()));
    wide.append(converted.data(), static_cast<std::size_t>(made));
    at += part.size();
  }
  return wide;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::printf("usage: spawn_wide PROGRAM [WORD...]\n");
    return 64;
  }
  // Every word in double quotes: the test's words hold no quote of their own.
  std::wstring command;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command.push_back(L' ');
    command.append(L"\"").append(wide_word(argv[i])).append(L"\"");
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::printf("spawn_wide: cannot start %s\n", argv[1]);
    return 125;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 125;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
