// `tendrix run rescenami|reparalela --group G --subgroup S [--pdf FILE]
// [--text]`: the pages as a PDF whose text reads back as formatted, or as
// the page model's text.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "report_fixture.h"
#include "support/commands.h"
#include "support/tendrix_process.h"

namespace tdx::reports::test {
namespace {

// The status stays at -1 unless wait() sets it.
struct RunResult {
  int status = -1;
  std::string out;
};

// "run" is put before the arguments, so tendrixRun({"rescenami", ...}) runs `tendrix run rescenami
// ...`; a process that failed to start is recorded as a test failure, but the code still waits on
// it.
RunResult tendrixRun(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"run"};
  argv.insert(argv.end(), args.begin(), args.end());
  tdx::test::TendrixProcess process(argv);
  EXPECT_TRUE(process.started());
  RunResult r;
  r.status = process.wait();
  r.out = process.out();
  return r;
}

// The shell's `command -v` exits with status 0 only when the tool is found on the path.
bool haveTool(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

class ReportCommandTest : public ReportTest {
 protected:
  void SetUp() override {
    parties();
    groups();
    // There are 3000 pieces of item 1004. D1 has a net price of 4.5 and a gross price of 4.9275;
    // D2 is withdrawn.
    store(FileId::Podatki, {item(28, 1, 1, 1004, "Deksametazon 4 mg/ml raztopina za injiciranje",
                                 [](Podatki& p) { p.koli = Decimal(3000); })});
    store(FileId::Paralela, {offer(28, 1, 1, 1004, "D1", "4.9275", [](Paralela& p) { p.ncena = D("4.5"); }),
                             offer(28, 1, 1, 1004, "D2", "5.1", [](Paralela& p) {
                               p.ncena = D("4.6575");
                               p.sort = kWithdrawnSort;
                             })});
  }
};

TEST_F(ReportCommandTest, ThePdfHoldsTheHeadingLinesAndTotalsAsFormatted) {
  const auto pdf = dir / "obr8.pdf";
  // The run takes the working folder, the group and the subgroup, and writes the pages to the file
  // given with --pdf.
  RunResult r = tendrixRun({"rescenami", "--dir", dir.path().string(), "--group", "28", "--subgroup", "1", "--pdf", pdf.string()});
  ASSERT_EQ(r.status, 0) << r.out;
  // The only output is the path of the written PDF.
  EXPECT_EQ(r.out, "PDF: " + pdf.string() + "\n");
  // The skip comes after the status and output checks, so those run even without pdftotext.
  if (!haveTool("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const std::string text = tdx::test::pdfText(pdf);
  // The totals follow from 3000 pieces: 3000 × 4.9275 = 14.782,50 gross, 3000 × 4.5 = 13.500,00
  // net, and the difference is 1.282,50.
  for (const char* expected : {"SPECIFIKACIJA PONUDBE S CENAMI - priloga Predračuna (OBR-8)", "Lekarna Žalec d.o.o.",
                               "Splošna bolnišnica Celje", "Splošni sklop", "Deksametazon 4 mg/ml raztopina za",
                               "00001004", "Zdravilo D1", "4,5000 €", "4,9275 €", "14.782,50 €", "Odstop od ponudbe!",
                               "13.500,00 €", "1.282,50 €", "ŽIG IN PODPIS:"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " not in\n" << text;
  // The withdrawn offer's value is not printed anywhere.
  EXPECT_EQ(text.find("15.300,00"), std::string::npos) << text;
}

// With --text the page model is written to the output, starting with its document line, and
// neither the named PDF nor the preview's default PDF is written.
TEST_F(ReportCommandTest, TextPrintsThePageModelAndWithoutPdfNothingIsWritten) {
  RunResult r = tendrixRun({"reparalela", "--dir", dir.path().string(), "--group", "28", "--subgroup", "1", "--text"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind("document SPECIFIKACIJA PONUDBE - PARALELE\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" R9 L D1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" B9 L 00001004\n"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "Paralele_28_1.pdf"));
}

TEST_F(ReportCommandTest, AGroupThatIsNoNumberIsRefused) {
  // "28a" fails as a whole number, so the run stops with status 2 and a warning.
  RunResult r = tendrixRun({"rescenami", "--dir", dir.path().string(), "--group", "28a", "--subgroup", "1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("Opozorilo: Skupina (--group) mora biti celo število"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tdx::reports::test
