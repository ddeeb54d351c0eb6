// Runs the built cavmap in a scratch directory with scripted standard input.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace cavmap::testing {

namespace fs = std::filesystem;

struct RunResult {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status, or 128 + signal number
};

inline std::string file_contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_file(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/cavmap-e2e-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// A started cavmap whose standard input stays open until close_input().
class CavmapProcess {
 public:
  // With `broken_output`, standard output is a pipe that nobody reads. `arguments` follow
  // the program's name on its command line. With `output_room` (less than a page), standard
  // output is a pipe that nobody reads with room for that many bytes: the run stands still
  // at the first write that goes beyond them, until it is ended.
  CavmapProcess(const fs::path& dir, const std::vector<std::string>& extra_env = {},
                bool ignore_interrupt = false, bool broken_output = false,
                const std::vector<std::string>& arguments = {},
                std::optional<std::size_t> output_room = std::nullopt,
                const char* program = CAVMAP_BINARY)
      : dir_(dir) {
    int input[2];
    if (pipe(input) != 0) std::abort();
    input_ = input[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    int output[2] = {-1, -1};
    if (broken_output) {
      if (pipe(output) != 0) std::abort();
      close(output[0]);
      posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    } else if (output_room) {
      // Filled in one write up to the room asked for: the last page of the pipe then takes
      // small writes only while they fit.
      if (pipe(output) != 0) std::abort();
      const long capacity = fcntl(output[1], F_GETPIPE_SZ);
      if (capacity <= 0 || *output_room >= static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
        std::abort();
      }
      const std::string filler(static_cast<std::size_t>(capacity) - *output_room, '.');
      if (::write(output[1], filler.data(), filler.size()) != static_cast<ssize_t>(filler.size())) {
        std::abort();
      }
      held_output_ = output[0];
      posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
      posix_spawn_file_actions_addclose(&actions, output[0]);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir / ".stdout").c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir / ".stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int number : {SIGINT, SIGTERM, SIGQUIT, SIGPIPE}) sigaddset(&defaults, number);
    if (ignore_interrupt) sigdelset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGDEF;
    struct sigaction previous {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    if (ignore_interrupt) sigaction(SIGINT, &ignore, &previous);  // inherited as ignored
    posix_spawnattr_setflags(&attributes, flags);

    std::vector<std::string> env_text;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      if (text.rfind("TMPDIR=", 0) != 0) env_text.push_back(text);
    }
    for (const std::string& text : extra_env) env_text.push_back(text);
    std::vector<char*> env;
    for (std::string& text : env_text) env.push_back(text.data());
    env.push_back(nullptr);
    std::string binary = program;
    std::vector<std::string> argument_text = arguments;
    std::vector<char*> argv = {binary.data()};
    for (std::string& text : argument_text) argv.push_back(text.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, binary.c_str(), &actions, &attributes, argv.data(), env.data()) != 0) {
      std::abort();
    }
    if (ignore_interrupt) sigaction(SIGINT, &previous, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(input[0]);
    if (broken_output || output_room) close(output[1]);
  }
  ~CavmapProcess() {
    close_input();
    if (pid_ > 0) wait();
  }

  // A run that has already ended takes no more input: the bytes are then dropped.
  void type(const std::string& text) {
    ::signal(SIGPIPE, SIG_IGN);  // in this test process; cavmap starts with the default
    [[maybe_unused]] const ssize_t written = ::write(input_, text.data(), text.size());
  }
  void close_input() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }
  void signal(int number) { kill(pid_, number); }
  // Whether the run has ended, without waiting for it (wait() then gives its result).
  bool ended_already() const {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid_;
  }
  // Whether the run stands still in the system call `number` (as Linux shows it).
  bool waits_in(long number) const {
    return file_contents("/proc/" + std::to_string(pid_) + "/syscall")
               .rfind(std::to_string(number) + " ", 0) == 0;
  }
  // Waits until the run stands still in a write to its standard output (as Linux shows the
  // system call a process waits in), at most a few seconds.
  bool wait_for_output_write() const {
    const std::string call = std::to_string(SYS_write) + " 0x1 ";
    for (int i = 0; i < 500; ++i) {
      if (file_contents("/proc/" + std::to_string(pid_) + "/syscall").rfind(call, 0) == 0) {
        return true;
      }
      usleep(10000);
    }
    return false;
  }
  // Waits until standard output holds `text`, at most a few seconds.
  bool wait_for_output(const std::string& text) {
    for (int i = 0; i < 500; ++i) {
      if (file_contents(dir_ / ".stdout").find(text) != std::string::npos) return true;
      usleep(10000);
    }
    return false;
  }
  RunResult wait() {
    close_input();
    // A held output is read from now on, as a reader that was slow comes back, so that the
    // run can hand over what it still holds on its way out.
    char drained[4096];
    while (held_output_ >= 0 && ::read(held_output_, drained, sizeof drained) > 0) {
    }
    int raw = 0;
    waitpid(pid_, &raw, 0);
    return ended(raw);
  }
  // Waits for the run to end by itself while a held output stays unread. A run that has not
  // ended within `limit_seconds` would stand still for good: it is killed, and nothing is
  // returned.
  std::optional<RunResult> wait_unread(int limit_seconds) {
    close_input();
    int raw = 0;
    for (int i = 0; i < limit_seconds * 100; ++i) {
      if (waitpid(pid_, &raw, WNOHANG) == pid_) return ended(raw);
      usleep(10000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &raw, 0);
    ended(raw);
    return std::nullopt;
  }

 private:
  RunResult ended(int raw) {
    if (held_output_ >= 0) close(held_output_);
    held_output_ = -1;
    pid_ = -1;
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    result.out = file_contents(dir_ / ".stdout");
    result.err = file_contents(dir_ / ".stderr");
    fs::remove(dir_ / ".stdout");
    fs::remove(dir_ / ".stderr");
    return result;
  }

  fs::path dir_;
  int input_ = -1;
  int held_output_ = -1;  // the unread end of a standard output with little room
  pid_t pid_ = -1;
};

// Runs cavmap to its end on the given standard input.
inline RunResult run_cavmap(const fs::path& dir, const std::string& input,
                            const std::vector<std::string>& extra_env = {}) {
  CavmapProcess process(dir, extra_env);
  process.type(input);
  return process.wait();
}

// Runs cavmap to its end with the given command-line arguments and standard input.
inline RunResult run_cavmap_with(const fs::path& dir, const std::vector<std::string>& arguments,
                                 const std::string& input = "") {
  CavmapProcess process(dir, {}, false, false, arguments);
  process.type(input);
  return process.wait();
}

// Runs the built cavmap-check to its end in `dir` with the given arguments, its standard
// input empty.
inline RunResult run_check(const fs::path& dir, const std::vector<std::string>& arguments) {
  CavmapProcess process(dir, {}, false, false, arguments, std::nullopt, CAVMAP_CHECK_BINARY);
  return process.wait();
}

// Runs cavmap to its end with the rights of an ordinary user, since root may read and write
// every file: as root, in a child that gives its rights up before it starts cavmap. The
// folder must let that user in. Empty when the rights cannot be given up.
inline std::optional<RunResult> run_cavmap_as_ordinary_user(
    const fs::path& dir, const std::vector<std::string>& arguments, const std::string& input = "") {
  write_file(dir / ".stdin", input);
  std::vector<std::string> argument_text = arguments;
  char binary[] = CAVMAP_BINARY;
  std::vector<char*> argv = {binary};
  for (std::string& text : argument_text) argv.push_back(text.data());
  argv.push_back(nullptr);
  constexpr int cannot_give_up_rights = 77;
  const pid_t child = fork();
  if (child == 0) {
    const int in = open((dir / ".stdin").c_str(), O_RDONLY);
    const int out = open((dir / ".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((dir / ".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(dir.c_str()) != 0) {
      _exit(cannot_give_up_rights);
    }
    if (geteuid() == 0) {
      constexpr id_t nobody = 65534;
      if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) {
        _exit(cannot_give_up_rights);
      }
    }
    execve(binary, argv.data(), environ);
    _exit(cannot_give_up_rights);
  }
  int raw = 0;
  waitpid(child, &raw, 0);
  RunResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  result.out = file_contents(dir / ".stdout");
  result.err = file_contents(dir / ".stderr");
  for (const char* name : {".stdin", ".stdout", ".stderr"}) fs::remove(dir / name);
  if (result.status == cannot_give_up_rights) return std::nullopt;
  return result;
}

// Runs the built cavmap_fieldgen with the given arguments; returns its exit status.
inline int run_fieldgen(std::vector<std::string> args) {
  args.insert(args.begin(), CAVMAP_FIELDGEN);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, CAVMAP_FIELDGEN, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int raw = 0;
  waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A conversion of the table `name` in `dir` by the dialog, downstream half, no offset, and
// the two maps it left beside the table.
struct Maps {
  RunResult run;
  std::string binary;
  std::string text;
};

inline Maps convert(const fs::path& dir, const std::string& name) {
  Maps maps;
  maps.run = run_cavmap(dir, name + "\n-1\n0\n");
  maps.binary = file_contents(dir / (name + ".bfm"));
  maps.text = file_contents(dir / (name + ".asc"));
  return maps;
}

}  // namespace cavmap::testing
