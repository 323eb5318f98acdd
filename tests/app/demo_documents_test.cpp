// The demo's documents: two PDFs made by the report engine, whose texts are
// real (not lost for want of a font), a guide that names every command of
// the real menu, and a batch file that only prints.

#include "app/demo_documents.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "app/tendrix_runner.h"
#include "runtime/context.h"
#include "runtime/headless/headless_ui.h"
#include "runtime/procedure.h"
#include "app/procedures.h"
#include "shell/main_frame_menu.h"
#include "support/commands.h"
#include "support/temp_folder.h"

namespace tdx::app {
namespace {

using test::TempFolder;

using tdx::test::commandOutput;

// An empty answer from the shell's command -v means pdftotext is not on the path.
bool havePdfText() { return !commandOutput("command -v pdftotext").empty(); }

TEST(DemoDocuments, DemoWritesBothDocumentsAndTheBatchFile) {
  TempFolder work("docs");
  // A small tender of 40 items and 100 registry medicines, which is why the specification must say
  // 40 postavk.
  auto r = test::runTendrix({"demo", (work / "t").string(), "--items", "40", "--registry", "100"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("navodila.pdf"), std::string::npos) << r.out;
  auto dir = work.path() / "t";
  for (const char* f : {"Specifikacija.pdf", "navodila.pdf"})
    EXPECT_EQ(test::readFile(dir / f).substr(0, 5), "%PDF-") << f;
  // The batch file, run with sh in the tender folder, must print exactly this one line.
  EXPECT_EQ(commandOutput("cd '" + dir.string() + "' && sh copyzdr.bat"),
            "Posodobitev registra zdravil - demo: datoteka zdravnet.tps ostane nespremenjena.\n");
  // Skipped rather than failed, and only after the checks that need no tool have run.
  if (!havePdfText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  std::string spec = commandOutput("pdftotext '" + (dir / "Specifikacija.pdf").string() + "' -");
  EXPECT_NE(spec.find("Specifikacija zahtev naročnika"), std::string::npos) << spec;
  EXPECT_NE(spec.find("Splošna bolnišnica Vrbinje"), std::string::npos) << spec;
  EXPECT_NE(spec.find("40 postavk"), std::string::npos) << spec;
  std::string guide = commandOutput("pdftotext '" + (dir / "navodila.pdf").string() + "' -");
  EXPECT_NE(guide.find("Navodila za uporabo programa"), std::string::npos) << guide;
  EXPECT_NE(guide.find("Priprava podatkov za eJN"), std::string::npos) << guide;
}

TEST(DemoDocuments, GuideDescribesEveryCommandOfTheMenu) {
  // The menu is built from all registered procedures, so a command that reaches the menu without a
  // guide paragraph fails here.
  auto guide = demo::userGuide();
  rt::HeadlessUi ui;
  TempFolder work("guide");
  rt::Session session(ui, work.path());
  rt::Program program(session);
  registerAllProcedures(program);
  // Drops the ampersands that mark access keys in menu texts before they are compared with the
  // guide.
  auto plain = [](std::string s) {
    std::erase(s, '&');
    return s;
  };
  std::vector<std::string> missing;
  auto check = [&](const rt::MenuSpec& m) {
    bool found = false;
    for (const auto& p : guide)
      if (!p.heading && p.text.rfind(plain(m.text) + ": ", 0) == 0 && p.text.size() > plain(m.text).size() + 10)
        found = true;
    if (!found) missing.push_back(m.text);
  };
  for (const auto& m : shell::mainFrameSpec(program).menu) {
    // A top entry is checked itself only when its menu field is unset; every item under it is
    // always checked.
    if (!m.menu) check(m);
    for (const auto& i : m.items) check(i);
  }
  // Compared as a list, so a failure names every command the guide lacks.
  EXPECT_EQ(missing, std::vector<std::string>{});
}

}  // namespace
}  // namespace tdx::app
