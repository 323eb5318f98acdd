/*
 * Dispatches on the first argument: demo, dump, load, run, push and pull each get the remaining
 * arguments, and help prints the usage. An empty command or an option goes to the window program,
 * and any other word is a usage error.
 */
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/commands.h"

namespace {

void usage() {
  std::fputs(
      "usage: tendrix [--dir DIR] [--db CONNINFO]  open the program on the tender in DIR (default: here)\n"
      "       tendrix demo DIR [--db CONNINFO] [--items N] [--registry N] [--offers N] [--seed S]\n"
      "       tendrix dump FILE [--dir DIR] [--db CONNINFO] [--key KEY]\n"
      "       tendrix load FILE [--dir DIR] [--db CONNINFO] [--replace]\n"
      "       tendrix run PROC [--dir DIR] [--db CONNINFO] [--answer BUTTON]... [options]\n"
      "       tendrix push DIR --db CONNINFO [--replace]\n"
      "       tendrix pull --db CONNINFO DIR [--replace]\n"
      "  --db CONNINFO: the tender's record files on a PostgreSQL server (a libpq connection string)\n",
      stderr);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // A file over the size limit must fail the write with an error the
  // procedure reports, not kill the program in the middle of it.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  tdx::app::Args rest;
  std::string_view command = argc > 1 ? std::string_view(argv[1]) : std::string_view();
  bool sub = command == "demo" || command == "dump" || command == "load" || command == "run" || command == "push" ||
             command == "pull";
  // A subcommand uses up argv[1]. For the window program argv[1] is already one of its options, so
  // the copy starts there. For example, "tendrix --dir x" passes {"--dir", "x"} to guiCommand.
  for (int i = sub ? 2 : 1; i < argc; ++i) rest.emplace_back(argv[i]);
  if (command == "demo") return tdx::app::demoCommand(rest);
  if (command == "dump") return tdx::app::dumpCommand(rest);
  if (command == "load") return tdx::app::loadCommand(rest);
  if (command == "run") return tdx::app::runCommand(rest);
  if (command == "push") return tdx::app::pushCommand(rest);
  if (command == "pull") return tdx::app::pullCommand(rest);
  if (command == "-h" || command == "--help" || command == "help") {
    usage();
    return 0;
  }
  // An unknown word such as "tendrix foo" prints the usage and returns 2.
  if (!command.empty() && command.substr(0, 2) != "--") {
    usage();
    return 2;
  }
  return tdx::app::guiCommand(rest);
}
