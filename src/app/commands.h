#pragma once
// The subcommands of the `tendrix` command line. Each takes its own
// arguments (after the subcommand's name), prints UTF-8 to the terminal and
// returns the exit status: 0 success, 1 a failure it reported, 2 wrong usage
// (after printing its usage text), 3 the program was halted.

#include <string>
#include <vector>

namespace tdx::app {

using Args = std::vector<std::string>;

int demoCommand(const Args& args);  // tendrix demo DIR [--db CONNINFO] [--items N] [--registry N] [--offers N] [--seed S]
int dumpCommand(const Args& args);  // tendrix dump FILE [--dir DIR] [--db CONNINFO] [--key KEY]
int loadCommand(const Args& args);  // tendrix load FILE [--dir DIR] [--db CONNINFO] [--replace]
int runCommand(const Args& args);   // tendrix run PROC [--dir DIR] [--db CONNINFO] [--answer BUTTON]... [options]
int pushCommand(const Args& args);  // tendrix push DIR --db CONNINFO [--replace]
int pullCommand(const Args& args);  // tendrix pull --db CONNINFO DIR [--replace]
int guiCommand(const Args& args);   // tendrix [--dir DIR] [--db CONNINFO]: the window program

}  // namespace tdx::app
