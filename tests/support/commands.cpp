#include "support/commands.h"

#include <cstdio>
#include <cstdlib>

namespace tdx::test {

bool haveCommand(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* f = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
  }
  return out;
}

std::string pdfText(const std::filesystem::path& pdf, int page) {
  std::string pages;
  if (page > 0) pages = "-f " + std::to_string(page) + " -l " + std::to_string(page) + " ";
  return commandOutput("pdftotext -layout " + pages + "'" + pdf.string() + "' - 2>/dev/null");
}

}  // namespace tdx::test
