/*
 * Runs the bid check in bounded steps. start gathers the party findings, the subgroup names and
 * the registry, counts the scope's items, and opens two paged ordered views, one over items and
 * one over offers. Each step advances the item view, and for every new item key gatherOffers moves
 * the offer view up to that key, keeping one read-ahead offer pending between calls, so each file
 * is read once in key order. Subgroup totals open and close as the items' group or subgroup
 * changes, and the first read failure is kept in failure_, after which step does nothing.
 */
#include "reports/bid_check.h"

#include "runtime/context.h"
#include "runtime/stdfiles.h"

namespace tdx::reports {

namespace {

// Pages of the two walks: large enough that a query per page costs little
// beside the rows, small enough that a page is soon read.
constexpr int kItemPage = 256;
constexpr int kOfferPage = 512;

// These four files are always taken. releaseCheckFiles walks this array backwards, so they are
// released in the reverse of the order they were taken.
constexpr FileId kAlwaysRead[] = {FileId::Podatki, FileId::Paralela, FileId::Pskupine, FileId::Ponudnik};

}  // namespace

BidCheckFiles useCheckFiles(rt::Context& ctx) {
  for (FileId id : kAlwaysRead) rt::useFile(ctx, id);
  BidCheckFiles files;
  // KUPEC counts as available when it is already in use on the context or its record file exists.
  // Otherwise it is not taken, and the reads below skip it.
  files.buyer = ctx.uses(FileId::Kupec) > 0 || recordFileExists(fileDef(FileId::Kupec), ctx.records());
  files.registry = ctx.uses(FileId::Zdravnet) > 0 || recordFileExists(fileDef(FileId::Zdravnet), ctx.records());
  if (files.buyer) rt::useFile(ctx, FileId::Kupec);
  if (files.registry) rt::useFile(ctx, FileId::Zdravnet);
  return files;
}

void releaseCheckFiles(rt::Context& ctx, BidCheckFiles files) {
  // Release mirrors useCheckFiles in reverse: the optional files first, then the fixed four from
  // last to first.
  if (files.registry) rt::releaseFile(ctx, FileId::Zdravnet);
  if (files.buyer) rt::releaseFile(ctx, FileId::Kupec);
  for (auto it = std::rbegin(kAlwaysRead); it != std::rend(kAlwaysRead); ++it) rt::releaseFile(ctx, *it);
}

BidCheck::BidCheck(rt::Context& ctx, CheckScope scope, BidCheckFiles files)
    : ctx_(&ctx), scope_(scope), files_(files) {}

std::vector<Condition> BidCheck::scopeOf(FileId file) const {
  const FileDef& def = fileDef(file);
  std::vector<Condition> where;
  if (scope_.group) where.push_back(Condition::eq(def.findField("SKUP"), *scope_.group));
  // A subgroup narrows the scope only together with a group; a subgroup alone adds no condition.
  if (scope_.group && scope_.subgroup) where.push_back(Condition::eq(def.findField("POSK"), *scope_.subgroup));
  return where;
}

bool BidCheck::fail(const err::Error& e, FileId file) {
  // fail returns false so callers can return its result directly. Once failure_ is set, step
  // refuses to run.
  failure_.emplace(e, file);
  return false;
}

bool BidCheck::start() {
  if (!readParties() || !readSubgroupNames()) return false;
  // A missing registry becomes a finding and the check goes on without it. A registry that is open
  // but fails to load halts the check.
  if (!files_.registry) {
    result_.findings.push_back(registryMissing());
  } else if (!registry_.load(ctx_->file(FileId::Zdravnet))) {
    return fail(registry_.error(), FileId::Zdravnet);
  }
  // A separate view counts the scope's items for the progress total. Its error is checked apart
  // from the count, since count returns only the number.
  OrderedView counting(ctx_->file(FileId::Podatki), Key::POD_KSKLOP, scopeOf(FileId::Podatki));
  total_ = counting.count();
  if (counting.error().code != err::None) return fail(counting.error(), FileId::Podatki);
  items_.emplace(ctx_->file(FileId::Podatki), Key::POD_KSKLOP, scopeOf(FileId::Podatki), kItemPage);
  offers_.emplace(ctx_->file(FileId::Paralela), Key::PAR_KSKLOP, scopeOf(FileId::Paralela), kOfferPage);
  return true;
}

bool BidCheck::readParties() { return checkPartiesOf(*ctx_, files_, result_.findings, failure_); }

bool BidCheck::readSubgroupNames() {
  ViewReader subgroups(ctx_->file(FileId::Pskupine), Key::PSK_KSKUP, scopeOf(FileId::Pskupine));
  RecordBuffer s(FileId::Pskupine);
  while (subgroups.next(s))
    subgroupNames_[{s.as<Pskupine>().skup.get(), s.as<Pskupine>().posk.get()}] = s.as<Pskupine>().nazi.utf8();
  // The walk ends normally with EndOfFile; any other code is a read failure.
  if (subgroups.error().code != err::EndOfFile) return fail(subgroups.error(), FileId::Pskupine);
  return true;
}

bool BidCheck::step(int items) {
  // step does nothing once a read has failed, after the items are exhausted, or before start has
  // opened the views.
  if (failure_ || itemsDone_ || !items_) return false;
  for (int n = 0; n < items; ++n) {
    if (!items_->next(item_)) {
      if (items_->error().code != err::EndOfFile) return fail(items_->error(), FileId::Podatki);
      // Reaching the end of the items closes the last subgroup, so its totals reach result_.
      finishSubgroup();
      itemsDone_ = true;
      return false;
    }
    ++checked_;
    const Podatki& item = item_.as<Podatki>();
    const ItemKey key = itemKeyOf(item);
    // Items arrive ordered by group and subgroup first, so a change in either means the previous
    // subgroup is complete.
    if (!subgroup_ || subgroup_->group != key.group || subgroup_->subgroup != key.subgroup) {
      finishSubgroup();
      startSubgroup(key);
    }
    // Two items may share a key (the key allows it); both then have the
    // same offers, as on the OBR-8.
    if (offersKey_ != key && !gatherOffers(key)) return false;
    totals_.startItem();
    // checkItem decides whether the item counts as having an offer. The registry is passed only
    // when ZDRAVNET is open.
    if (checkItem(item, offersOfItem_, files_.registry ? &registry_ : nullptr, totals_, result_.findings))
      ++subgroup_->itemsWithOffer;
    else
      ++subgroup_->itemsWithoutOffer;
  }
  return true;
}

bool BidCheck::gatherOffers(const ItemKey& key) {
  offersOfItem_.clear();
  offersKey_ = key;
  for (;;) {
    // pending_ holds one offer read ahead between calls. It was past the previous key, so it is
    // tested against this key before another offer is read.
    if (!havePending_) {
      if (offersDone_) return true;
      if (!offers_->next(pending_)) {
        if (offers_->error().code != err::EndOfFile) return fail(offers_->error(), FileId::Paralela);
        offersDone_ = true;
        return true;
      }
      pendingAt_ = offers_->position();
      havePending_ = true;
    }
    const Paralela& offer = pending_.as<Paralela>();
    const ItemKey at = itemKeyOf(offer);
    // Offers share the items' key order, so an offer past this key belongs to a later item and
    // stays pending. For example, for key (28,1,3,100) a pending offer at (28,1,4,7) returns at
    // once, leaving offersOfItem_ empty.
    if (key < at) return true;
    // An offer before the item's key belongs to no item of the tender:
    // the OBR-8 never reads it, and neither does the check.
    if (at == key) offersOfItem_.push_back({offer, pendingAt_});
    // A matched or skipped offer is consumed, and the loop reads the next one.
    havePending_ = false;
  }
}

void BidCheck::startSubgroup(const ItemKey& key) {
  subgroup_.emplace();
  subgroup_->group = key.group;
  subgroup_->subgroup = key.subgroup;
  // A subgroup with no PSKUPINE record keeps an empty name.
  if (auto it = subgroupNames_.find({key.group, key.subgroup}); it != subgroupNames_.end()) subgroup_->name = it->second;
  totals_ = OfferTotals{};
}

void BidCheck::finishSubgroup() {
  if (!subgroup_) return;
  subgroup_->withoutVat = totals_.withoutVat();
  subgroup_->vat = totals_.vat();
  subgroup_->withVat = totals_.withVat();
  result_.subgroups.push_back(std::move(*subgroup_));
  subgroup_.reset();
}

bool checkPartiesOf(rt::Context& ctx, BidCheckFiles files, std::vector<Finding>& out,
                    std::optional<std::pair<err::Error, FileId>>& failure) {
  err::Error e;
  RecordBuffer bidder(FileId::Ponudnik), buyer(FileId::Kupec);
  if (!readFirstRecord(ctx.file(FileId::Ponudnik), bidder, e)) {
    failure.emplace(e, FileId::Ponudnik);
    return false;
  }
  // An empty file reads as a cleared record.
  const bool haveBidder = ctx.file(FileId::Ponudnik).records() > 0;
  bool haveBuyer = false;
  if (files.buyer) {
    if (!readFirstRecord(ctx.file(FileId::Kupec), buyer, e)) {
      failure.emplace(e, FileId::Kupec);
      return false;
    }
    haveBuyer = ctx.file(FileId::Kupec).records() > 0;
  }
  // A party whose file is empty, or a buyer whose file is not open, reaches checkParties as a null
  // pointer.
  checkParties(haveBidder ? &bidder.as<Ponudnik>() : nullptr, haveBuyer ? &buyer.as<Kupec>() : nullptr, out);
  return true;
}

std::optional<CheckResult> runBidCheck(rt::Context& ctx, CheckScope scope, BidCheckFiles files,
                                       std::optional<std::pair<err::Error, FileId>>* failure) {
  BidCheck check(ctx, scope, files);
  bool ok = check.start();
  while (ok) ok = check.step(1000);
  if (failure) *failure = check.failure();
  if (check.failure()) return std::nullopt;
  return std::move(check.result());
}

}  // namespace tdx::reports
