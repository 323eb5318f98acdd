#pragma once
// This build's `tendrix` as a real process, for the tests where two users
// (two programs) meet on one tender folder, and for the kill tests: a
// process can be made to stop itself at a named point of its work
// (TENDRIX_PAUSE_AT, see records/pause_point.h), so that it is killed
// exactly there rather than at a moment guessed by the clock.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tdx::test {

// The program the tests run: TENDRIX_BINARY (the test entry names this
// build's).
std::filesystem::path tendrixBinary();

class TendrixProcess {
 public:
  // Starts `tendrix ARGS...`; standard input from `input`, the output kept.
  // `pauseAt` ("staged.rename:2") stops it there.
  TendrixProcess(const std::vector<std::string>& args, const std::string& input = {},
                 const std::string& pauseAt = {});
  ~TendrixProcess();  // kills it if still running
  TendrixProcess(const TendrixProcess&) = delete;
  TendrixProcess& operator=(const TendrixProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // Waits until it has stopped at its pause point (true) or ended (false).
  bool waitPaused();
  void resume();
  // Kills it and waits for it to go.
  void kill();
  // Waits for its end: the exit status, or -1 when it was killed.
  int wait();
  // What it wrote, once it has ended.
  std::string out() const;
  std::string err() const;
  // Its peak memory (resident set) in kilobytes, once it has ended.
  long peakKilobytes() const { return peakKb_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  long peakKb_ = 0;
  std::filesystem::path io_;
};

}  // namespace tdx::test
