// `tendrix run pcenik --to DIR`: the eJN copy without windows.

#include <gtest/gtest.h>

#include "app/tendrix_runner.h"
#include "support/temp_folder.h"

namespace tdx::app {
namespace {

using test::TempFolder;

// Builds a demo tender of 30 items and 50 registry entries in a scratch folder, then hands it over
// with "run pcenik". Success means status 0 and nothing printed for the user. The three named
// record files must be present in the destination.
TEST(RunPcenik, CopiesTheTenderFilesIntoTheFolderGiven) {
  TempFolder work("ejn-work"), dest("ejn-dest");
  auto demo = test::runTendrix({"demo", (work / "t").string(), "--items", "30", "--registry", "50"});
  ASSERT_EQ(demo.status, 0) << demo.err;
  auto r = test::runTendrix({"run", "pcenik", "--dir", (work / "t").string(), "--to", dest.path().string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  for (const char* f : {"podatki.dat", "ponudnik.dat", "paralela.dat"})
    EXPECT_TRUE(std::filesystem::exists(dest / f)) << f;
}

// The destination under the work folder is never created, so the copy has to stop with its own
// message.
TEST(RunPcenik, AMissingFolderIsToldWithTheCopyMessage) {
  TempFolder work("ejn-work2");
  auto demo = test::runTendrix({"demo", (work / "t").string(), "--items", "30", "--registry", "50"});
  ASSERT_EQ(demo.status, 0) << demo.err;
  auto r = test::runTendrix({"run", "pcenik", "--dir", (work / "t").string(), "--to", (work / "nowhere").string()});
  EXPECT_EQ(r.status, 1) << r.err;  // told, and not done
  // rfind at position 0 checks that the output starts with the copy error naming Podatki.dat.
  EXPECT_EQ(r.out.rfind("Napaka: Napaka pri kopiranju Podatki.dat | Path Not Found", 0), 0u) << r.out;
}

}  // namespace
}  // namespace tdx::app
