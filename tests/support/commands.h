#pragma once
// The other programs tests read results with (pdftotext, pdfinfo): whether
// one is installed, and what a shell command writes.

#include <filesystem>
#include <string>

namespace tdx::test {

bool haveCommand(const char* name);

// Runs `command` through the shell; `out` gets what it writes to its
// standard output (add "2>&1" to the command for its errors too). True when
// it ran and exited with 0.
bool runCommand(const std::string& command, std::string& out);

// What `command` writes to its standard output (empty when it cannot run).
std::string commandOutput(const std::string& command);

// A PDF's text as pdftotext lays it out: page `page` (from 1), or every
// page when 0.
std::string pdfText(const std::filesystem::path& pdf, int page = 0);

}  // namespace tdx::test
