#pragma once
// The bid check over the record files: the bidder and the buyer, then the
// tender items of the scope in key order, each with its offers, in steps
// of a few hundred items so that a progress window can drive it.
//
// The items and the offers are read as two ordered views walked side by
// side (both in the order group, subgroup, lot, code), a page at a time:
// one pass over each file whatever the size of the tender, and no
// statement held open between pages, so a window may write an offer while
// the check runs. The registry is read once into memory.
//
// The files are the caller's, open on its context: PODATKI, PARALELA,
// PSKUPINE and PONUDNIK always; KUPEC and ZDRAVNET when it could open them
// (the hospital supplies them, and a missing one is a finding, not a halt).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/catalogue.h"
#include "records/errors.h"
#include "records/medicine_index.h"
#include "reports/bid_findings.h"
#include "reports/bid_rules.h"
#include "reports/offer_pricing.h"
#include "reports/view_reader.h"

namespace tdx::rt { class Context; }

namespace tdx::reports {

struct BidCheckFiles {
  bool buyer = true;     // KUPEC is open
  bool registry = true;  // ZDRAVNET is open
};

class BidCheck {
 public:
  BidCheck(rt::Context& ctx, CheckScope scope, BidCheckFiles files);

  // The bidder, the buyer and the registry read, the items of the scope
  // counted. False when reading failed (failure()).
  bool start();
  // Checks up to `items` more items. False when none are left, or when
  // reading failed.
  bool step(int items);

  std::int64_t itemsChecked() const { return checked_; }
  std::int64_t itemsToCheck() const { return total_; }
  // A read that failed: the error and the file it was read from.
  const std::optional<std::pair<err::Error, FileId>>& failure() const { return failure_; }
  CheckResult& result() { return result_; }

 private:
  std::vector<Condition> scopeOf(FileId file) const;
  bool fail(const err::Error& e, FileId file);
  bool readParties();
  bool readSubgroupNames();
  // The offers of an item key, read on from where the last key stopped.
  bool gatherOffers(const ItemKey& key);
  void startSubgroup(const ItemKey& key);
  void finishSubgroup();

  rt::Context* ctx_;
  CheckScope scope_;
  BidCheckFiles files_;
  MedicineIndex registry_;
  std::map<std::pair<std::int16_t, std::int16_t>, std::string> subgroupNames_;

  std::optional<ViewReader> items_, offers_;
  RecordBuffer item_{FileId::Podatki};
  RecordBuffer pending_{FileId::Paralela};
  Position pendingAt_;
  bool havePending_ = false, offersDone_ = false, itemsDone_ = false;
  std::optional<ItemKey> offersKey_;
  std::vector<OfferOfItem> offersOfItem_;

  std::optional<SubgroupTotals> subgroup_;
  OfferTotals totals_;

  std::int64_t checked_ = 0, total_ = 0;
  std::optional<std::pair<err::Error, FileId>> failure_;
  CheckResult result_;
};

// Takes the files the check reads on `ctx`: the buyer and the registry
// only when they exist (the hospital supplies them, and neither may be
// made empty here); release them with releaseCheckFiles().
BidCheckFiles useCheckFiles(rt::Context& ctx);
void releaseCheckFiles(rt::Context& ctx, BidCheckFiles files);

// The check's files for a scope: a window holds them only while it reads,
// so that the eJN copy and the replacing imports, which need the offers to
// themselves, are not refused for a window that only shows findings.
class CheckFilesUse {
 public:
  explicit CheckFilesUse(rt::Context& ctx) : ctx_(&ctx), files_(useCheckFiles(ctx)) {}
  ~CheckFilesUse() { releaseCheckFiles(*ctx_, files_); }
  CheckFilesUse(const CheckFilesUse&) = delete;
  CheckFilesUse& operator=(const CheckFilesUse&) = delete;
  const BidCheckFiles& files() const { return files_; }

 private:
  rt::Context* ctx_;
  BidCheckFiles files_;
};

// The findings about the bidder and the buyer alone (after the bidder
// form). False when reading failed; `failure` then tells why.
bool checkPartiesOf(rt::Context& ctx, BidCheckFiles files, std::vector<Finding>& out,
                    std::optional<std::pair<err::Error, FileId>>& failure);

// The whole check at once, without a progress window (a form has just
// changed one offer and the list re-checks its subgroup). nullopt when
// reading failed; `failure` then tells why.
std::optional<CheckResult> runBidCheck(rt::Context& ctx, CheckScope scope, BidCheckFiles files,
                                       std::optional<std::pair<err::Error, FileId>>* failure = nullptr);

}  // namespace tdx::reports
