/*
 * Runs shell commands for the tests. haveCommand asks the shell's `command -v` for a name,
 * runCommand reads a command's standard output through a pipe, and commandOutput and pdfText build
 * on runCommand.
 */
#include "support/commands.h"

#include <cstdio>
#include <cstdlib>

#include <sys/wait.h>

namespace tdx::test {

bool haveCommand(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

bool runCommand(const std::string& command, std::string& out) {
  out.clear();
  FILE* f = popen(command.c_str(), "r");
  if (!f) return false;
  char buf[65536];
  // Reads in 64 KiB pieces until the pipe ends, so output of any length is kept whole.
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  int status = pclose(f);
  // A command killed by a signal does not count as exited, so it also gives false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string commandOutput(const std::string& command) {
  std::string out;
  runCommand(command, out);
  return out;
}

std::string pdfText(const std::filesystem::path& pdf, int page) {
  std::string pages;
  // With `page` 3 the options are "-f 3 -l 3 "; with 0 no range is passed and pdftotext reads
  // every page.
  if (page > 0) pages = "-f " + std::to_string(page) + " -l " + std::to_string(page) + " ";
  return commandOutput("pdftotext -layout " + pages + "'" + pdf.string() + "' - 2>/dev/null");
}

}  // namespace tdx::test
