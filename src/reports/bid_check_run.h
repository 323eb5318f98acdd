#pragma once
// The bid check behind a progress window: a few hundred items per timer
// tick, the percentage by items checked, "&Prekini" to cancel. Started
// beside the other windows they stay usable; the findings go to `done`
// after the window has gone (nothing when cancelled or when reading
// failed, which the standard warning has told).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "reports/bid_check.h"
#include "runtime/ui.h"

namespace tdx::reports {

class BidCheckRun : public rt::TimedTask {
 public:
  using Done = std::function<void(std::optional<CheckResult>)>;
  BidCheckRun(rt::Context& ctx, CheckScope scope, BidCheckFiles files, Done done);

  // Shows the progress window; a modal run returns when it has closed.
  // The window's position is kept under `positionName`.
  static void start(const std::shared_ptr<BidCheckRun>& run, const std::string& positionName, bool modal);
  // Stops at the next tick as if cancelled (its window closing).
  void requestStop() { stopRequested_ = true; }
  bool closedDown() const { return closed_; }

  void opened(rt::ProgressWindow& w) override;
  bool tick(rt::ProgressWindow& w) override;
  void cancelled() override { finished_ = false; running_ = false; }
  void closed() override;

 private:
  void readFailed();
  void showProgress(rt::ProgressWindow& w);

  rt::Context* ctx_;
  BidCheck check_;
  Done done_;
  bool running_ = false, finished_ = false, stopRequested_ = false, closed_ = false;
  int percent_ = -1;
};

}  // namespace tdx::reports
