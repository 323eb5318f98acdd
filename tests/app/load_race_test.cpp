// Two programs loading into the same missing record file: one makes it,
// the other waits its turn (and adds to what the first loaded) or is
// refused with a message; no row that was reported as loaded is lost, and
// only one of them says it made the file. A load killed before its copy
// took the file's place leaves the file as it was, and the next load
// clears what the killed one left.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "records/layouts.h"
#include "records/store.h"
#include "support/temp_folder.h"
#include "support/tendrix_process.h"

namespace tdx::app {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::TendrixProcess;

std::set<std::string> bidders(const fs::path& folder) {
  std::set<std::string> names;
  RecordFile f(fileDef(FileId::Ponudnik), folder);
  if (!f.open(OpenMode{Access::ReadOnly, Share::DenyNone})) return names;
  RecordBuffer buf(FileId::Ponudnik);
  f.setFileOrder();
  while (f.next(buf)) names.insert(std::string(buf.as<Ponudnik>().naziv.view()));
  return names;
}

class LoadRace : public ::testing::Test {
 protected:
  std::unique_ptr<TendrixProcess> load(const std::string& name, const std::string& pauseAt = {}) {
    return std::make_unique<TendrixProcess>(std::vector<std::string>{"load", "ponudnik.dat", "--dir",
                                                                     dir.path().string()},
                                            "NAZIV\n" + name + "\n", pauseAt);
  }
  // Every load that said it loaded has its row, every other one said why,
  // and at most one says it made the file.
  void expectNothingLost(const std::vector<std::pair<std::string, TendrixProcess*>>& runs) {
    std::vector<int> status;
    for (const auto& run : runs) status.push_back(run.second->wait());
    const auto names = bidders(dir.path());
    int made = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const auto& [name, run] = runs[i];
      if (status[i] == 0) {
        EXPECT_TRUE(names.count(name)) << name << ": " << run->out();
        if (run->out().find("newly created") != std::string::npos) ++made;
      } else {
        EXPECT_NE(run->err().find("File Is Already Locked"), std::string::npos) << name << ": " << run->err();
      }
    }
    EXPECT_EQ(made, 1);
  }
  TempFolder dir{"load-race"};
};

TEST_F(LoadRace, TheOneThatFindsTheFileMadeAddsToIt) {
  auto first = load("Prvi", "create.place");
  ASSERT_TRUE(first->waitPaused());  // found it missing, its new file ready
  auto second = load("Drugi");
  ASSERT_EQ(second->wait(), 0) << second->err();
  first->resume();
  ASSERT_EQ(first->wait(), 0) << first->err();
  EXPECT_EQ(bidders(dir.path()), (std::set<std::string>{"Prvi", "Drugi"}));
  EXPECT_NE(second->out().find("newly created"), std::string::npos);
  EXPECT_EQ(first->out().find("newly created"), std::string::npos) << first->out();
}

TEST_F(LoadRace, TheOneThatFindsTheFileHeldIsRefusedAndChangesNothing) {
  auto first = load("Prvi", "create.place");
  ASSERT_TRUE(first->waitPaused());
  auto second = load("Drugi", "replace.swap");
  ASSERT_TRUE(second->waitPaused());  // made the file, holds it, its row staged
  first->resume();
  EXPECT_EQ(first->wait(), 1);
  second->resume();
  expectNothingLost({{"Prvi", first.get()}, {"Drugi", second.get()}});
  EXPECT_EQ(bidders(dir.path()), (std::set<std::string>{"Drugi"}));
}

TEST_F(LoadRace, AKilledLoadLeavesTheFileAsItWasAndTheNextOneClearsWhatItLeft) {
  ASSERT_EQ(load("Prvi")->wait(), 0);
  auto killed = load("Drugi", "replace.swap");
  ASSERT_TRUE(killed->waitPaused());
  killed->kill();
  EXPECT_EQ(bidders(dir.path()), (std::set<std::string>{"Prvi"}));
  auto leftovers = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) n += e.path().filename().string()[0] == '.';
    return n;
  };
  EXPECT_GT(leftovers(), 0);
  ASSERT_EQ(load("Tretji")->wait(), 0);
  EXPECT_EQ(bidders(dir.path()), (std::set<std::string>{"Prvi", "Tretji"}));
  EXPECT_EQ(leftovers(), 0);
}

TEST_F(LoadRace, StartedTogetherNeitherLosesTheOther) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove(dir / "ponudnik.dat");
    auto a = load("A" + std::to_string(round));
    auto b = load("B" + std::to_string(round));
    expectNothingLost({{"A" + std::to_string(round), a.get()}, {"B" + std::to_string(round), b.get()}});
  }
}

}  // namespace
}  // namespace tdx::app
