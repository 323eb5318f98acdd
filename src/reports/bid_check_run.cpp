/*
 * Drives a BidCheck from a progress window. opened starts the check, and each tick checks up to
 * 250 items and updates the percentage, stopping at the first tick after a stop request. closed
 * hands the done callback the result, or nullopt after a stop or read failure, at most once.
 */
#include "reports/bid_check_run.h"

#include "runtime/batch_run.h"
#include "runtime/context.h"
#include "runtime/stdfiles.h"

namespace tdx::reports {

namespace {
constexpr int kItemsPerTick = 250;
}  // namespace

BidCheckRun::BidCheckRun(rt::Context& ctx, CheckScope scope, BidCheckFiles files, Done done)
    : ctx_(&ctx), check_(ctx, scope, files), done_(std::move(done)) {}

void BidCheckRun::start(const std::shared_ptr<BidCheckRun>& run, const std::string& positionName, bool modal) {
  rt::ProgressSpec spec;
  spec.positionName = positionName;
  run->ctx_->ui().runProgress(run, spec, modal);
}

void BidCheckRun::opened(rt::ProgressWindow& w) {
  w.setTitle("Kontrola ponudbe");
  w.setUserText("Poteka kontrola ponudbe...");
  showProgress(w);
  running_ = check_.start();
  if (!running_) readFailed();
}

bool BidCheckRun::tick(rt::ProgressWindow& w) {
  if (!running_) return false;
  if (stopRequested_) {
    cancelled();
    return false;
  }
  const bool more = check_.step(kItemsPerTick);
  showProgress(w);
  if (more) return true;
  running_ = false;
  if (check_.failure()) readFailed();
  else finished_ = true;
  return false;
}

// The percentage text changes only with the whole percent.
void BidCheckRun::showProgress(rt::ProgressWindow& w) {
  const std::int64_t total = check_.itemsToCheck();
  // Whole percent of items checked: 125 of 1000 gives 12. A zero total shows 0 instead of dividing
  // by zero.
  const int percent = total > 0 ? int(check_.itemsChecked() * 100 / total) : 0;
  if (percent == percent_) return;
  percent_ = percent;
  w.setPercent(percent);
  w.setPercentText(rt::BatchRun::percentText(percent));
}

void BidCheckRun::readFailed() {
  const auto& [error, file] = *check_.failure();
  rt::standardWarning(*ctx_, 35, error, rt::shortName(file));
}

void BidCheckRun::closed() {
  if (closed_) return;
  closed_ = true;
  // The callback is moved into a local before it is called. The result is passed on only when the
  // check ran to its end.
  auto done = std::move(done_);
  if (!done) return;
  if (finished_) done(std::move(check_.result()));
  else done(std::nullopt);
}

}  // namespace tdx::reports
