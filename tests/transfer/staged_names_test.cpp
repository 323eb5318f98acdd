// A failure while a file is written under its staged name must reach the
// user with the file's real name: every mention replaced, the real name
// (which the staged one contains) not replaced again, other text kept.

#include <gtest/gtest.h>

#include <string>

#include "transfer/staged_files.h"

namespace tdx::transfer {
namespace {

TEST(StagedNames, FailureNamesTheRealFile) {
  const std::filesystem::path target = "/work/PARALDBF.DBF", staged = "/work/.PARALDBF.DBF.tdx-new-12-3";
  struct Case {
    std::string driverText, told;
  };
  const Case cases[] = {
      {".PARALDBF.DBF.tdx-new-12-3: disk full", "PARALDBF.DBF: disk full"},
      {"write .PARALDBF.DBF.tdx-new-12-3 failed; .PARALDBF.DBF.tdx-new-12-3 kept",
       "write PARALDBF.DBF failed; PARALDBF.DBF kept"},
      {"PARALDBF.DBF: access denied", "PARALDBF.DBF: access denied"},
      {"", ""},
  };
  for (const auto& c : cases) {
    err::Error e = err::Error::driver(err::FileSystem, 28, c.driverText);
    nameRealFile(e, staged, target);
    EXPECT_EQ(e.driverText, c.told) << c.driverText;
    EXPECT_EQ(e.code, err::FileSystem);
    EXPECT_EQ(e.driverCode, 28);
  }
}

}  // namespace
}  // namespace tdx::transfer
