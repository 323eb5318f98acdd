// The entry of every test program: a Qt application on the offscreen
// platform (so widgets and PDFs draw real text without a display), then
// GoogleTest.
//
// The offscreen screen is the smallest the program is laid out for,
// 1366 x 768 at 96 dots per inch, so that a window which opens whole here
// opens whole on every screen a bidder uses.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The platform plugin's screen, described in a file it reads at start;
// written aside and renamed, so that test programs started side by side
// never read it half written.
std::string smallestScreen(const std::string& folder) {
  std::string file = folder + "/tendrix-test-screen.json";
  std::string aside = file + "." + std::to_string(getpid());
  std::ofstream(aside) << R"({"screens": [{"name": "tendrix", "x": 0, "y": 0, "width": 1366, "height": 768,)"
                          R"( "logicalDpi": 96}]})";
  std::rename(aside.c_str(), file.c_str());
  return "offscreen:configfile=" + file;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("TENDRIX_BINARY", TENDRIX_BUILT_BINARY, 0);
  if (!getenv("XDG_RUNTIME_DIR")) {
    std::string dir = "/tmp/tendrix-xdg-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
  const char* platform = getenv("QT_QPA_PLATFORM");
  if (!platform || std::string(platform) == "offscreen")
    setenv("QT_QPA_PLATFORM", smallestScreen(getenv("XDG_RUNTIME_DIR")).c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
