// `tendrix run rekontrola` as a script runs it before a submission: the
// findings and the totals as lines, the exit status 0 with warnings alone
// and 1 with an error, 2 for options that say nothing sensible, and the
// printout as a PDF or as text. The real program (TENDRIX_BINARY).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bid_tender.h"
#include "support/temp_folder.h"
#include "support/tendrix_process.h"

namespace tdx::reports::test {
namespace {

// One run of the program holds its exit status and everything it printed. The status starts at -1,
// none of the 0, 1 and 2 the tests expect, until run() stores what wait() returns.
struct Outcome {
  int status = -1;
  std::string out;
};

class BidCheckCommandTest : public ::testing::Test {
 protected:
  // Every run checks the tender written into dir. The fixed arguments come first and the test's
  // options after them, so an empty list checks the whole tender. The output is read only once the
  // process has ended.
  Outcome run(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"run", "rekontrola", "--dir", dir.path().string()};
    args.insert(args.end(), options.begin(), options.end());
    tdx::test::TendrixProcess process(args);
    EXPECT_TRUE(process.started());
    Outcome r;
    r.status = process.wait();
    r.out = process.out();
    return r;
  }
  // Trailing newlines are skipped first, and the line then starts after the newline before that
  // point. For "a", newline, "b", two newlines: end is 2, start is 1, and the result is "b".
  // Output with no newline comes back whole.
  static std::string lastLine(const std::string& out) {
    const auto end = out.find_last_not_of('\n');
    const auto start = out.rfind('\n', end);
    return out.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
  }

  // dir holds the tender passed as --dir, and io takes the PDF, apart from the tender's files.
  tdx::test::TempFolder dir{"bid-check-command"}, io{"bid-check-command-out"};
};

TEST_F(BidCheckCommandTest, TheExitStatusGatesTheSubmissionOnErrorsAlone) {
  Tender t = cleanTender();
  // Item 100 gains an offer packed by 30 where the registry says 20. That is a warning alone, so
  // the status stays 0.
  t.offers.push_back(priced({.packPrice = "9", .units = 30}));
  writeTender(dir.path(), t);
  Outcome r = run({});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Opozorilo ponudbe: 28/01, sklop 1, šifra 100 Aspirin; ponudba ABC123 Zdravilo ABC123: "
                       "Število enot v pakiranju (30) se ne ujema z registrom (20).\n"),
            std::string::npos)
      << r.out;
  // Item 300's NUT001 offer is 20 € a pack of one at 22 % VAT. 2.000,00 without VAT is 100 packs,
  // and 440,00 is its VAT.
  EXPECT_NE(r.out.find("Skupaj: Skupina 30, podskupina 1 (Sondna hrana): Končna ponudbena vrednost brez DDV "
                       "2.000,00 €, DDV 440,00 €, z DDV 2.440,00 €; postavk z veljavno ponudbo 1, brez nje 0.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(lastLine(r.out), "Obvestilo: Ponudba je pripravljena za oddajo: napak 0, opozoril 1.");

  // A VAT rate of 8.5 on a second offer for item 300 is an error, so the same tender now exits
  // with 1.
  t.offers.push_back(priced({.group = 30, .code = 300, .idzdr = "NUT001", .vat = "8.5", .units = 1}));
  writeTender(dir.path(), t);
  r = run({});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(lastLine(r.out), "Napaka: Ponudba ni pripravljena za oddajo: napak 1, opozoril 1.");
  // The error is in group 30 alone.
  r = run({"--group", "28", "--subgroup", "1"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("Skupina 30"), std::string::npos) << r.out;
  r = run({"--group", "30"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out.find("Skupina 28"), std::string::npos) << r.out;
  // A group without items checked nothing: no pass.
  r = run({"--group", "31"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(lastLine(r.out), "Opozorilo: Skupina 31 nima nobene postavke: ničesar ni bilo mogoče preveriti.");
}

TEST_F(BidCheckCommandTest, OptionsThatSayNothingSensibleAreRefused) {
  writeTender(dir.path(), cleanTender());
  struct Case {
    std::vector<std::string> options;
    const char* told;
  } cases[] = {
      {{"--subgroup", "1"}, "Opozorilo: Podskupina (--subgroup) brez skupine (--group) ne pove, kaj naj se preveri.\n"},
      {{"--group", "28x"}, "Opozorilo: Skupina (--group) mora biti celo število od -32768 do 32767, ne \"28x\".\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.options);
    // The first option names the failing case, and the output must be this one warning and nothing
    // more.
    EXPECT_EQ(r.status, 2) << c.options[0];
    EXPECT_EQ(r.out, c.told);
  }
}

TEST_F(BidCheckCommandTest, ThePrintoutGoesToAPdfOrAsText) {
  writeTender(dir.path(), cleanTender());
  const auto pdf = io.path() / "kontrola.pdf";
  Outcome r = run({"--pdf", pdf.string()});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("PDF: " + pdf.string()), std::string::npos) << r.out;
  // rfind from position 0 only asks whether the file begins with the PDF signature.
  EXPECT_EQ(tdx::test::readFile(pdf).rfind("%PDF", 0), 0u);
  r = run({"--text"});
  EXPECT_EQ(r.status, 0) << r.out;
  // --text writes the printout to the output, and for the clean tender it carries the line saying
  // there is nothing to fix.
  EXPECT_NE(r.out.find("KONTROLA PONUDBE PRED ODDAJO"), std::string::npos);
  EXPECT_NE(r.out.find("Kontrola ni našla ničesar, kar bi bilo treba popraviti."), std::string::npos);
}

}  // namespace
}  // namespace tdx::reports::test
