/*
 * A procedure that runs the bid check in its own window, lists the findings and lets the user open
 * each one in the matching form. begin() builds the drop list and the findings list and opens the
 * window. The window's Opened event starts the first check. A BidCheckRun works behind its own
 * progress window and delivers the result through a callback. That callback is guarded by the
 * shared alive_ flag, so it never reaches a destroyed window. A finding opened in a form is
 * followed by a narrow recheck that splices fresh findings into result_. While a run is active,
 * leaving is deferred: closing_ is set and checked() ends the procedure once the run stops.
 */
#include "reports/bid_check_window.h"

#include <algorithm>

#include "records/cp1250.h"
#include "reports/bid_check_printout.h"
#include "reports/bid_check_procedures.h"
#include "runtime/context.h"
#include "runtime/report/report_fonts.h"
#include "runtime/stdfiles.h"
#include "runtime/ui.h"

namespace tdx::reports {

using namespace rt;
using namespace check;

std::unique_ptr<Procedure> makeBidCheckWindow(Context& ctx, const Options& options) {
  return std::make_unique<BidCheckWindow>(ctx, options);
}

BidCheckWindow::BidCheckWindow(Context& ctx, const Options& options) : Procedure(ctx, options) {}

// Clearing the shared flag makes the run's callback, which holds its own copy of the pointer, skip
// checked() once this object has gone.
BidCheckWindow::~BidCheckWindow() { *alive_ = false; }

void BidCheckWindow::begin() {
  ctx().globalRequest = req::None;
  ctx().globalResponse = resp::None;
  scope_ = scopeFromOptions(*this);
  // The drop list has no entry for a group alone.
  if (!scope_.subgroup) scope_ = CheckScope::whole();
  scopeList_ = makeScopeList();
  findings_ = makeFindingsList();
  loadScopes();
  WindowHost* host = ui().windows();
  // Without a window host, leave(nullptr) finds no run yet, so it sets the Completed response and
  // ends at once.
  if (!host) {
    leave(nullptr);
    return;
  }
  window_ = host->openWindow(windowSpec(), *this);
}

// ---------------------------------------------------------------- the check

void BidCheckWindow::startCheck(Window& w) {
  // A second start while one runs is ignored; the run and scope controls are also disabled then.
  if (run_) return;
  w.setText(kCounts, "Poteka kontrola ...");
  auto alive = alive_;
  // The files stay open for the run's whole life; checked() releases them only after the run has
  // delivered its result.
  files_.emplace(ctx());
  // The callback captures alive by value, so a run that finishes after this window is destroyed
  // sees false and does nothing.
  run_ = std::make_shared<BidCheckRun>(ctx(), scope_, files_->files(), [this, alive](std::optional<CheckResult> r) {
    if (*alive) checked(std::move(r));
  });
  // Controls are disabled before the run starts. The run is not modal, so this returns at once and
  // other windows stay usable.
  updateStates(w);
  BidCheckRun::start(run_, "rekontrola", false);
}

void BidCheckWindow::checked(std::optional<CheckResult> result) {
  // Both are released first, so the updateStates call inside showFindings sees the window as idle.
  run_.reset();
  files_.reset();
  // leave() set closing_ while the run was active; now that the run has stopped, the procedure can
  // end.
  if (closing_) {
    leave(nullptr);
    return;
  }
  // A cancelled check shows nothing: half a list would pass for the
  // whole of it.
  cancelled_ = !result;
  result_ = result ? std::move(*result) : CheckResult{};
  haveResult_ = bool(result);
  showFindings();
}

void BidCheckWindow::showFindings() {
  // lines_ holds pointers into result_, so it is rebuilt every time result_ changes; every splice
  // below ends by calling this.
  lines_ = shownInOrder(result_);
  findings_->setRows(findingRows(lines_));
  if (!window_ || !window_->isOpen()) return;
  // For example, 3 errors and 1 warning show "Napak: 3, opozoril: 1". Before any result exists the
  // text is empty.
  window_->setText(kCounts, cancelled_    ? std::string("Kontrola je bila prekinjena.")
                            : haveResult_ ? "Napak: " + std::to_string(result_.errors()) +
                                                ", opozoril: " + std::to_string(result_.warnings())
                                          : std::string());
  window_->listChanged(kFindings);
  showDetail();
  updateStates(*window_);
  window_->display();
}

void BidCheckWindow::showDetail() {
  // An index of -1 (no highlighted row) leaves the detail empty.
  const int at = findings_->currentIndex();
  std::string text;
  if (at >= 0) {
    const ShownLine& line = lines_[std::size_t(at)];
    if (const Finding* f = line.finding) {
      text = std::string(severityText(f->severity()));
      if (f->item) text += " | " + itemText(*f);
      if (!f->offerText.empty()) text += " | ponudba " + f->offerText;
      text += " | " + f->text;
    } else {
      text = subgroupText(*line.totals) + " | " + totalsText(*line.totals);
    }
  }
  // The text is converted for the bound Windows-1250 control; text that cannot be converted shows
  // an empty detail.
  detail_ = cp1250::fromUtf8(text).value_or(std::string());
}

void BidCheckWindow::updateStates(Window& w) {
  const bool idle = !run_;
  w.setEnabled(kRun, idle);
  w.setEnabled(kScope, idle);
  w.setEnabled(kOpen, idle && !findings_->empty());
  w.setEnabled(kPrint, idle && haveResult_);
}

void BidCheckWindow::scopeChosen(Window& w) {
  const int at = scopeList_->currentIndex();
  // The index matches scopes_ because loadScopes pushed the rows and the scopes in the same order.
  if (at < 0 || run_) return;
  scope_ = scopes_[std::size_t(at)];
  startCheck(w);
}

// ---------------------------------------------------------------- opening a finding

void BidCheckWindow::open(Window& w) {
  const int at = findings_->currentIndex();
  // A totals row has no finding, so it cannot be opened.
  if (run_ || at < 0 || !lines_[std::size_t(at)].finding) return;
  // A copy is needed because recheck() erases this item's findings from result_; a reference would
  // dangle before its key is read.
  const Finding f = *lines_[std::size_t(at)].finding;
  if (aboutBidder(f.kind)) {
    openBidder();
    recheckParties();
  } else if (f.kind == FindingKind::BuyerName) {
    ui().message(Message{"Obvestilo",
                         "Podatke o kupcu (kupec.dat) pripravi naročnik; v tem programu jih ni mogoče vpisati.",
                         Icon::Information, {btn::Ok}, 0});
  } else if (f.item) {
    openOffer(f);
    recheck(*f.item);
  }
  w.focus(kFindings);
}

// The offer form on the finding's offer, or on a new offer of its item; the
// form reads the item from the shared selection variables, as it does
// when the items browser calls it.
void BidCheckWindow::openOffer(const Finding& f) {
  FileUse use(ctx(), FileId::Paralela);
  RecordBuffer& offer = ctx().buf(FileId::Paralela);
  if (f.offer) {
    RecordFile& file = ctx().file(FileId::Paralela);
    // The offer is re-read by its stored position; the form then edits it as a change.
    if (!file.reget(f.offer, offer)) {
      // Gone since the check (deleted in another window): checked again below.
      standardWarning(ctx(), 35, file.error(), "paralela");
      return;
    }
    ctx().globalRequest = req::Change;
  } else {
    // A new offer is prefilled with the item's key, and the form inserts it.
    offer.clear();
    Paralela& p = offer.as<Paralela>();
    p.skup = f.item->group;
    p.posk = f.item->subgroup;
    p.sklop = f.item->lot;
    p.sifr = f.item->code;
    ctx().globalRequest = req::Insert;
  }
  publishItem(*f.item);
  ctx().globalResponse = resp::None;
  ctx().session().program().call("upparalela", ctx());
}

void BidCheckWindow::publishItem(const ItemKey& key) {
  FileUse use(ctx(), FileId::Podatki);
  RecordBuffer item(FileId::Podatki);
  item.clear();
  Podatki& p = item.as<Podatki>();
  p.skup = key.group;
  p.posk = key.subgroup;
  p.sklop = key.lot;
  p.sifr = key.code;
  // The get result is ignored; the name fields are cleared by clear() and filled only if the item
  // is found.
  ctx().file(FileId::Podatki).get(Key::POD_KSKLOP, item);  // not found: the key alone
  Globals& gl = g();
  gl.psk = key.group;
  gl.pps = key.subgroup;
  gl.itemLot = key.lot;
  gl.sifpod = std::to_string(key.code);
  gl.nazmat = std::string(p.nazi.view());
  gl.oblmat = std::string(p.faob.view());
}

void BidCheckWindow::openBidder() {
  FileUse use(ctx(), FileId::Ponudnik);
  RecordFile& file = ctx().file(FileId::Ponudnik);
  RecordBuffer& bidder = ctx().buf(FileId::Ponudnik);
  bidder.clear();
  // The first record in file order is the bidder; when the file is empty the form inserts one into
  // a blank buffer.
  file.setFileOrder();
  ctx().globalRequest = file.next(bidder) ? req::Change : req::Insert;
  if (ctx().globalRequest == req::Insert) bidder.clear();
  ctx().globalResponse = resp::None;
  ctx().session().program().call("upponud", ctx());
}

// The item's subgroup checked again, as one check; the item's findings and
// the subgroup's totals take the place of those shown.
void BidCheckWindow::recheck(const ItemKey& key) {
  std::optional<std::pair<err::Error, FileId>> failure;
  CheckFilesUse files(ctx());
  // Only the item's subgroup is checked, and only that item's findings and the subgroup's totals
  // are taken from this result.
  auto fresh = runBidCheck(ctx(), CheckScope::of(key.group, key.subgroup), files.files(), &failure);
  if (!fresh) {
    standardWarning(ctx(), 35, failure->first, shortName(failure->second));
    return;
  }
  auto& mine = result_.findings;
  // Comparing the optional with the key never matches the party findings, which have no item.
  std::erase_if(mine, [&](const Finding& f) { return f.item == key; });
  // The insertion point is the first finding of a later item, which keeps key order. For example,
  // with items …/10 and …/30 shown, a recheck of …/20 goes before …/30; with no later item it goes
  // at the end.
  auto at = std::find_if(mine.begin(), mine.end(), [&](const Finding& f) { return f.item && key < *f.item; });
  std::vector<Finding> theirs;
  for (Finding& f : fresh->findings)
    if (f.item == key) theirs.push_back(std::move(f));
  mine.insert(at, std::make_move_iterator(theirs.begin()), std::make_move_iterator(theirs.end()));
  for (const SubgroupTotals& t : fresh->subgroups)
    for (SubgroupTotals& shown : result_.subgroups)
      if (shown.group == t.group && shown.subgroup == t.subgroup) shown = t;
  showFindings();
}

void BidCheckWindow::recheckParties() {
  std::vector<Finding> parties;
  std::optional<std::pair<err::Error, FileId>> failure;
  CheckFilesUse files(ctx());
  if (!checkPartiesOf(ctx(), files.files(), parties, failure)) {
    standardWarning(ctx(), 35, failure->first, shortName(failure->second));
    return;
  }
  auto& mine = result_.findings;
  // All party findings are replaced and put first, keeping the order that CheckResult promises.
  std::erase_if(mine, [](const Finding& f) { return aboutBidder(f.kind) || f.kind == FindingKind::BuyerName; });
  mine.insert(mine.begin(), std::make_move_iterator(parties.begin()), std::make_move_iterator(parties.end()));
  showFindings();
}

void BidCheckWindow::print() {
  // Printing is refused while no result exists or after a cancelled run.
  if (!haveResult_) return;
  const int at = scopeList_->currentIndex();
  // The whole-tender entry (index 0) has an empty name.
  const std::string name = at >= 0 ? scopeNames_[std::size_t(at)] : std::string();
  try {
    CheckFilesUse files(ctx());
    const PrintoutHeading heading = printoutHeading(ctx(), files.files(), scopeText(scope_, name));
    ui().preview(bidCheckPrintout(result_, heading), "Kontrola ponudbe.pdf");
  } catch (const report::NoFonts& e) {
    ui().stopBox(e.what());
  }
}

// ---------------------------------------------------------------- leaving

void BidCheckWindow::leave(Window* w) {
  if (ended()) return;
  if (w && w->isOpen()) w->close();
  // A check still running reads this window's files: they go when it has
  // stopped.
  if (run_) {
    // While closing_ is set, onEvent ignores everything; checked() finishes the leave once the run
    // stops.
    closing_ = true;
    run_->requestStop();
    return;
  }
  ctx().globalResponse = resp::Completed;
  end();
}

void BidCheckWindow::onEvent(Window& w, const Event& e) {
  if (ended() || closing_) return;
  using K = Event::Kind;
  switch (e.kind) {
    case K::Opened:
      startCheck(w);
      break;
    case K::NewSelection:
      if (e.label == kScope) scopeChosen(w);
      else if (e.label == kFindings) {
        showDetail();
        updateStates(w);
        w.display(kDetail);
      }
      break;
    case K::Pressed:
      if (e.label == kRun) startCheck(w);
      else if (e.label == kOpen) open(w);
      else if (e.label == kPrint) print();
      else if (e.label == kClose) leave(&w);
      break;
    case K::Alert:
      if (e.label == kFindings && (e.key == AlertKey::DoubleClick || e.key == AlertKey::CtrlEnter)) open(w);
      break;
    case K::CloseRequest:
      leave(&w);
      break;
    default:
      break;
  }
}

}  // namespace tdx::reports
