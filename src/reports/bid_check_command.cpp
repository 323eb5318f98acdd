// rekontrola on the command line: the check behind its progress run, every
// finding and every subgroup's totals told as a line, then the printout
// for the preview (which --pdf and --text take). The last line decides the
// exit status: "Napaka: ..." when the bid has an error, so that a script
// can gate the submission on it; a warning alone leaves the bid
// submittable.

#include <memory>
#include <optional>
#include <string>

#include "reports/bid_check_procedures.h"
#include "reports/bid_check_printout.h"
#include "reports/bid_check_run.h"
#include "reports/report_start.h"
#include "runtime/context.h"
#include "runtime/procedure.h"
#include "runtime/report/report_fonts.h"
#include "runtime/ui.h"

namespace tdx::reports {

namespace {

class BidCheckCommand final : public rt::Procedure {
 public:
  using Procedure::Procedure;

  void begin() override {
    scope_ = scopeFromOptions(*this);
    files_.emplace(ctx());
    run_ = std::make_shared<BidCheckRun>(ctx(), scope_, files_->files(),
                                         [this](std::optional<CheckResult> r) { finish(std::move(r)); });
    BidCheckRun::start(run_, "rekontrola", false);
  }

  void requestClose() override {
    if (run_ && !run_->closedDown()) run_->requestStop();
    else leave();
  }

 private:
  void finish(std::optional<CheckResult> result) {
    if (result) tell(*result);
    leave();
  }

  void tell(const CheckResult& result) {
    for (const ShownLine& line : shownInOrder(result)) {
      if (const Finding* f = line.finding) {
        std::string where = itemText(*f);
        if (!f->offerText.empty()) where += (where.empty() ? "ponudba " : "; ponudba ") + f->offerText;
        say(std::string(severityText(f->severity())) + " ponudbe", where.empty() ? f->text : where + ": " + f->text);
      } else {
        say("Skupaj", subgroupText(*line.totals) + ": " + totalsText(*line.totals));
      }
    }
    const int errors = result.errors(), warnings = result.warnings();
    const std::string counts = "napak " + std::to_string(errors) + ", opozoril " + std::to_string(warnings) + ".";
    if (errors > 0) say("Napaka", "Ponudba ni pripravljena za oddajo: " + counts);
    // A scope without items (a mistyped group) checked nothing: no
    // submission may pass on it.
    else if (result.subgroups.empty()) say("Opozorilo", scopeText(scope_) + " nima nobene postavke: ničesar ni bilo mogoče preveriti.");
    else say("Obvestilo", "Ponudba je pripravljena za oddajo: " + counts);

    try {
      const std::string subgroupName = result.subgroups.size() == 1 ? result.subgroups.front().name : std::string();
      const PrintoutHeading heading = printoutHeading(ctx(), files_->files(), scopeText(scope_, subgroupName));
      ui().preview(bidCheckPrintout(result, heading), "Kontrola ponudbe.pdf");
    } catch (const report::NoFonts& e) {
      ui().stopBox(e.what());
    }
  }

  void say(std::string caption, std::string text) {
    ui().message(rt::Message{std::move(caption), std::move(text), rt::Icon::None, {rt::btn::Ok}, 0});
  }

  void leave() {
    if (ended()) return;
    files_.reset();
    end();
  }

  CheckScope scope_;
  std::optional<CheckFilesUse> files_;  // from the start to the end
  std::shared_ptr<BidCheckRun> run_;
};

}  // namespace

CheckScope scopeFromOptions(rt::Procedure& p) {
  CheckScope scope;
  scope.group = numberOption(p, "group", "Skupina");
  scope.subgroup = numberOption(p, "subgroup", "Podskupina");
  if (scope.subgroup && !scope.group) {
    const std::string why = "Podskupina (--subgroup) brez skupine (--group) ne pove, kaj naj se preveri.";
    p.ui().message(rt::Message{"Opozorilo", why, rt::Icon::Stop});
    throw rt::ProgramEnd(2, why);
  }
  return scope;
}

std::unique_ptr<rt::Procedure> makeBidCheckCommand(rt::Context& ctx, const rt::Options& options) {
  return std::make_unique<BidCheckCommand>(ctx, options);
}

}  // namespace tdx::reports
