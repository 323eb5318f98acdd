#pragma once
// rekontrola, the window: the findings of the bid check in a list, by item,
// each subgroup closed by its totals as the OBR-8 prints them. The check
// runs behind a progress window; a finding opened (double click, Enter,
// "&Odpri") goes to the offer form on its offer (a new offer for an item
// without a valid one) or to the bidder form, and when the form returns
// the list checks that item's subgroup again.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reports/bid_check.h"
#include "reports/bid_check_run.h"
#include "runtime/browse/table_browse.h"
#include "runtime/procedure.h"
#include "runtime/window.h"

namespace tdx::reports {

namespace check {
inline constexpr const char* kScope = "?OBSEG";
inline constexpr const char* kRun = "?PREVERI";
inline constexpr const char* kCounts = "?POVZETEK";
inline constexpr const char* kFindings = "?BROWSE:1";
inline constexpr const char* kDetail = "?LOC:UGOTOVITEV";
inline constexpr const char* kOpen = "?ODPRI";
inline constexpr const char* kPrint = "?IZPIS";
inline constexpr const char* kClose = "?CLOSE";
inline constexpr const char* kTitle = "Kontrola ponudbe pred oddajo";
// The findings list's columns.
enum Column { SeverityCol, GroupCol, SubgroupCol, LotCol, CodeCol, ItemCol, OfferCol, TextCol, Columns };
}  // namespace check

class BidCheckWindow : public rt::Procedure, public rt::WindowEvents {
 public:
  BidCheckWindow(rt::Context& ctx, const rt::Options& options);
  ~BidCheckWindow() override;

  void begin() override;
  void onEvent(rt::Window& w, const rt::Event& e) override;
  void requestClose() override { leave(window_.get()); }

 private:
  rt::WindowSpec windowSpec();
  void loadScopes();
  void showFindings();
  void updateStates(rt::Window& w);
  void showDetail();

  void startCheck(rt::Window& w);
  void checked(std::optional<CheckResult> result);
  void scopeChosen(rt::Window& w);

  void open(rt::Window& w);
  void openOffer(const Finding& f);
  void openBidder();
  void publishItem(const ItemKey& key);
  void recheck(const ItemKey& key);
  void recheckParties();
  void print();
  void leave(rt::Window* w);

  std::optional<CheckFilesUse> files_;  // while a check runs
  CheckScope scope_;
  std::vector<CheckScope> scopes_;    // the drop list's entries
  std::vector<std::string> scopeNames_;
  CheckResult result_;
  bool haveResult_ = false, cancelled_ = false;
  std::vector<ShownLine> lines_;      // the list's rows
  std::string detail_;                // the highlighted row in full, Windows-1250
  std::shared_ptr<BidCheckRun> run_;
  bool closing_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  std::unique_ptr<rt::TableBrowse> scopeList_;
  std::unique_ptr<rt::TableBrowse> findings_;
  std::unique_ptr<rt::Window> window_;  // after the lists: it goes first
};

// The rows of the findings list for what the check found, in shown order.
std::vector<rt::TableRow> findingRows(const std::vector<ShownLine>& lines);
std::unique_ptr<rt::TableBrowse> makeScopeList();
std::unique_ptr<rt::TableBrowse> makeFindingsList();

}  // namespace tdx::reports
