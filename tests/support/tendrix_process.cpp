/*
 * Runs the tendrix binary as a child process through posix_spawn. Its standard input, output and
 * error are files in a temporary folder of this object's own, and TENDRIX_PAUSE_AT is set only
 * when a pause point is given. The constructor spawns the child. waitPaused, resume, kill and wait
 * then follow it by pid_; once one of them reaps it, pid_ goes to -1 and the exit status is kept.
 * waitPaused and wait also record the peak resident size. The destructor kills a still-running
 * child and removes the folder.
 */
#include "support/tendrix_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "support/temp_folder.h"

extern char** environ;

namespace tdx::test {

namespace fs = std::filesystem;

fs::path tendrixBinary() {
  if (const char* named = std::getenv("TENDRIX_BINARY")) return named;
  return "tendrix";
}

TendrixProcess::TendrixProcess(const std::vector<std::string>& args, const std::string& input,
                               const std::string& pauseAt) {
  // The process id and this counter keep folders apart, both across test programs run side by side
  // and across objects in one program.
  static std::atomic<int> counter{0};
  io_ = fs::temp_directory_path() /
        ("tendrix-process-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::create_directories(io_);
  writeFile(io_ / "in", input);
  const std::string binary = tendrixBinary().string();
  std::vector<std::string> argvText = {binary};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("TENDRIX_PAUSE_AT=", 0) != 0) envText.emplace_back(*e);
  if (!pauseAt.empty()) envText.push_back("TENDRIX_PAUSE_AT=" + pauseAt);
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  const std::string in = (io_ / "in").string(), out = (io_ / "out").string(), err = (io_ / "err").string();
  posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // When the spawn fails, pid_ stays -1, so started() is false and wait() returns the initial
  // status of -1.
  if (posix_spawn(&pid_, binary.c_str(), &files, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&files);
}

TendrixProcess::~TendrixProcess() {
  if (pid_ > 0) kill();
  std::error_code ignored;
  fs::remove_all(io_, ignored);
}

bool TendrixProcess::waitPaused() {
  if (pid_ <= 0) return false;
  int status = 0;
  rusage usage{};
  // WUNTRACED makes wait4 report the child stopping at its pause point, not only its end; a stop
  // keeps pid_, so resume() and wait() can follow.
  if (wait4(pid_, &status, WUNTRACED, &usage) != pid_) return false;
  if (WIFSTOPPED(status)) return true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  peakKb_ = usage.ru_maxrss;
  pid_ = -1;
  return false;
}

void TendrixProcess::resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

void TendrixProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  status_ = -1;
}

int TendrixProcess::wait() {
  if (pid_ <= 0) return status_;
  int status = 0;
  rusage usage{};
  for (;;) {
    if (wait4(pid_, &status, 0, &usage) != pid_) break;
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
  }
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  peakKb_ = usage.ru_maxrss;
  pid_ = -1;
  return status_;
}

std::string TendrixProcess::out() const { return readFile(io_ / "out"); }
std::string TendrixProcess::err() const { return readFile(io_ / "err"); }

}  // namespace tdx::test
