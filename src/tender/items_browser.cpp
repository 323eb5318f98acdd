/*
 * Browses the tender's items together with their offers. A drop list of subgroups chooses which
 * items are listed, and the items list publishes its highlighted item into the shared globals and
 * into item_. The offers list then shows that item's offers. begin takes the three files and
 * builds the lists, wiring their current-row and error callbacks. onEvent passes window events to
 * refresh, the locators and the button and key handlers. A list error other than warning 36 sets
 * failed_, and the next refresh or offer fill then ends the procedure through leave.
 */
#include "tender/items_browser.h"

#include "records/cp1250.h"
#include "records/layouts.h"
#include "runtime/context.h"
#include "runtime/stdfiles.h"
#include "runtime/typed_character.h"
#include "runtime/ui.h"

namespace tdx::tender {

using namespace rt;
using namespace items;

namespace {
// The three files are taken in begin and released together in leave.
constexpr FileId kFiles[] = {FileId::Paralela, FileId::Podatki, FileId::Pskupine};
}  // namespace

std::unique_ptr<Procedure> makeBrpodatki(Context& ctx, const Options& options) {
  return std::make_unique<ItemsBrowser>(ctx, options);
}

ItemsBrowser::ItemsBrowser(Context& ctx, const Options& options) : Procedure(ctx, options) {}

ItemsBrowser::~ItemsBrowser() = default;

void ItemsBrowser::begin() {
  // The caller's request is kept so that leave can choose the response, then cleared.
  request_ = ctx().globalRequest;
  ctx().globalRequest = req::None;
  ctx().globalResponse = resp::None;
  for (FileId id : kFiles) useFile(ctx(), id);
  used_ = true;

  subgroups_ = std::make_unique<RecordDropList>(ctx(), subgroupSpec());
  // Drop-list errors are always reported as warning 35 for pskupine, whatever number the callback
  // passes.
  subgroups_->onError = [this](int, const err::Error& e) { listError({35, e}, "pskupine"); };
  items_ = std::make_unique<RecordBrowse>(ctx(), itemSpec());
  items_->onCurrent = [this](const BrowseRow* row) { itemBecameCurrent(row); };
  items_->onError = [this](const BrowseError& e) { listError(e, "podatki"); };
  offers_ = std::make_unique<RecordBrowse>(ctx(), offerSpec());
  offers_->onCurrent = [this](const BrowseRow* row) { offerBecameCurrent(row); };
  offers_->onError = [this](const BrowseError& e) { listError(e, "paralela"); };
  // Subgroup 1 is listed first, before the user chooses one.
  g().pskup = 1;

  WindowHost* host = ui().windows();
  if (!host) {
    // With no window to close, leave only releases the files and sets the response.
    leave(nullptr);
    return;
  }
  window_ = host->openWindow(windowSpec(), *this);
}

void ItemsBrowser::listError(const BrowseError& e, const char* file) {
  // Warning 36 is only shown and browsing goes on; any other warning is reported with the file
  // name and stops the browser at the next check.
  if (e.warning == 36) {
    standardWarning(ctx(), 36, e.error);
    return;
  }
  standardWarning(ctx(), 35, e.error, file);
  failed_ = true;
}

// ---------------------------------------------------------------- rows

void ItemsBrowser::itemBecameCurrent(const BrowseRow* row) {
  // Without a row haveItem_ is false, which disables Insert and makes startCheck fall back to the
  // shared group.
  if (!row) {
    haveItem_ = false;
    nazmat1_.clear();
    oblmat1_.clear();
    return;
  }
  const auto& p = row->record.as<Podatki>();
  auto& gl = g();
  gl.nazmat = std::string(p.nazi.view());
  gl.oblmat = std::string(p.faob.view());
  // The item code is published as decimal text.
  gl.sifpod = std::to_string(p.sifr.get());
  gl.psk = p.skup;
  gl.pps = p.posk;
  // The offers browser follows the item's lot as well (it cannot find the
  // item's offers without it).
  gl.itemLot = p.sklop;
  nazmat1_ = gl.nazmat;
  oblmat1_ = gl.oblmat;
  item_ = ItemKey{p.skup, p.posk, p.sklop, p.sifr};
  haveItem_ = true;
}

void ItemsBrowser::offerBecameCurrent(const BrowseRow* row) {
  // The withdrawn text is shown only for an offer whose sort equals kWithdrawnSort.
  odstop_ = row && row->record.as<Paralela>().sort == kWithdrawnSort ? kWithdrawnText : "";
}

// The offers of the highlighted item: read again only when the item is
// another one (the list compares its range).
void ItemsBrowser::fillOffers() { offers_->refresh(); }

void ItemsBrowser::updateStates(Window& w) {
  // Change and Delete need at least one offer.
  bool noOffers = offers_->empty();
  w.setEnabled(kChange, !noOffers);
  w.setEnabled(kDelete, !noOffers);
  // Without an item an offer would go to the item last published in the
  // shared variables, which the lists no longer show.
  w.setEnabled(kInsert, haveItem_);
  w.setEnabled(kLocator, !items_->empty());
  // Print and Check are enabled only when the program has those procedures.
  w.setEnabled(kPrint, ctx().session().program().has("rescenami"));
  w.setEnabled(kCheck, ctx().session().program().has("rekontrola"));
}

void ItemsBrowser::refresh(Window& w) {
  // Items are refreshed first so that the offers follow the current item. failed_ is checked both
  // before and after the offer fill.
  items_->refresh();
  if (!failed_) fillOffers();
  if (failed_) {
    leave(&w);
    return;
  }
  updateStates(w);
  w.display();
}

// ---------------------------------------------------------------- locators

void ItemsBrowser::subgroupChosen(Window& w) {
  const BrowseRow* row = subgroups_->currentRow();
  if (!row) return;
  // The chosen subgroup's posk becomes the shared subgroup, then both lists are refreshed.
  g().pskup = row->record.as<Pskupine>().posk;
  refresh(w);
}

void ItemsBrowser::locate(Window& w) {
  // A blank locator is ignored. After a search the text is cleared and focus returns to the items
  // list.
  auto text = cp1250::trimRight(locator_);
  if (text.empty()) return;
  items_->locate(text);
  locator_.clear();
  w.focus(kItems);
  if (!failed_) fillOffers();
  if (failed_) {
    leave(&w);
    return;
  }
  updateStates(w);
  w.display();
}

// A character typed on the items list starts the locator with that character. It is ignored if it
// has no byte form or if the list is empty.
void ItemsBrowser::handOver(Window& w, char32_t c) {
  auto bytes = characterBytes(c);
  if (!bytes || items_->empty()) return;
  locator_ = *bytes;
  w.display(kLocator);
  w.focus(kLocator);
}

// A typed character on the offer list steps through the offers whose gross
// price, as plain text, begins with it; otherwise it goes to the first
// offer priced at least the digit's value.
void ItemsBrowser::priceStep(char32_t c) {
  const BrowseRow* row = offers_->currentRow();
  auto bytes = characterBytes(c);
  if (!row || !bytes) return;
  auto begins = [&](const BrowseRow* r) {
    return r && cp1250::startsWithNoCase(r->record.as<Paralela>().bcena.get().toExactString(), *bytes);
  };
  // For example, typing '1' on an offer priced 12.50 moves down a row, and if the next offer, say
  // 15.00, also begins with '1' it stays there. On the last row down keeps the same position, so
  // the lookup below runs instead.
  if (begins(row)) {
    offers_->down();
    const BrowseRow* next = offers_->currentRow();
    if (next != nullptr && next->position() != row->position() && begins(next)) return;
  }
  RecordBuffer from(FileId::Paralela);
  from.clear();
  auto& p = from.as<Paralela>();
  p.skup = item_.group;
  p.posk = item_.subgroup;
  p.sklop = item_.lot;
  p.sifr = item_.code;
  // For example '7' looks from price 7 within the item's key, and a letter looks from price 0.
  p.bcena = c >= '0' && c <= '9' ? Decimal(int(c - '0')) : Decimal(0);
  p.sort = 0;
  offers_->locateFrom(from);
}

// ---------------------------------------------------------------- buttons

void ItemsBrowser::add(Window& w) {
  if (!haveItem_) return;
  items_->makeCurrent();
  addOffer(ctx(), *offers_, item_);
  w.focus(kOffers);
  refresh(w);
}

void ItemsBrowser::change(Window& w) {
  if (offers_->empty()) return;
  items_->makeCurrent();
  changeOffer(ctx(), *offers_);
  refresh(w);
}

void ItemsBrowser::remove(Window& w) {
  if (offers_->empty()) return;
  items_->makeCurrent();
  deleteOffer(ctx(), *offers_);
  refresh(w);
}

void ItemsBrowser::bidder(Window& w) {
  // The bidder file is taken and released here only when nothing else is using it, so an existing
  // hold is left alone.
  bool opened = ctx().uses(FileId::Ponudnik) == 0;
  if (opened) useFile(ctx(), FileId::Ponudnik);
  auto& f = ctx().file(FileId::Ponudnik);
  auto& buf = ctx().buf(FileId::Ponudnik);
  buf.clear();
  bool found = f.setFileOrder() && f.next(buf);
  items_->makeCurrent();
  // Change when a bidder record was read, otherwise Insert.
  ctx().globalRequest = found ? req::Change : req::Insert;
  ctx().session().program().call("upponud", ctx());
  if (opened) releaseFile(ctx(), FileId::Ponudnik);
  refresh(w);
}

void ItemsBrowser::startPrinting(Window& w, const char* procedure) {
  items_->makeCurrent();
  offers_->makeCurrent();
  ctx().session().program().start(procedure);
  refresh(w);
}

// The check of the subgroup shown (the highlighted item's).
void ItemsBrowser::startCheck(Window& w) {
  items_->makeCurrent();
  // Without an item the check uses the shared psk and pskup.
  const std::int16_t group = haveItem_ ? item_.group : g().psk, subgroup = haveItem_ ? item_.subgroup : g().pskup;
  ctx().session().program().start("rekontrola",
                                  {{"group", std::to_string(group)}, {"subgroup", std::to_string(subgroup)}});
  refresh(w);
}

void ItemsBrowser::leave(Window* w) {
  if (ended()) return;
  if (w && w->isOpen()) w->close();
  if (used_)
    for (FileId id : kFiles) releaseFile(ctx(), id);
  used_ = false;
  // A Select request gets Cancelled, since no selection is returned; any other request gets
  // Completed.
  ctx().globalResponse = request_ == req::Select ? resp::Cancelled : resp::Completed;
  end();
}

// ---------------------------------------------------------------- events

void ItemsBrowser::onEvent(Window& w, const Event& e) {
  // Events arriving after leave are ignored.
  if (ended()) return;
  using K = Event::Kind;
  switch (e.kind) {
    case K::Opened:
      // The drop list shows the group's subgroups; the items of subgroup 1
      // come first, whatever entry it shows.
      if (!subgroups_->load() || failed_) {
        leave(&w);
        return;
      }
      // With no subgroups the Pskupine buffer is cleared before the items are loaded.
      if (subgroups_->empty()) ctx().buf(FileId::Pskupine).clear();
      items_->reload();
      refresh(w);
      break;
    case K::GainFocus:
    case K::Resized:
    case K::Posted:
      refresh(w);
      break;
    case K::Accepted:
    case K::NewSelection:
      if (e.label == kSubgroups) {
        subgroupChosen(w);
      } else if (e.label == kLocator && e.kind == K::Accepted) {
        locate(w);
      } else if (e.label == kItems) {
        fillOffers();
        if (failed_) return leave(&w);
        updateStates(w);
        w.display();
      } else if (e.label == kOffers) {
        updateStates(w);
        w.display();
      } else if (e.label == kSheet) {
        refresh(w);
      }
      break;
    case K::Pressed:
      if (e.label == kInsert) add(w);
      else if (e.label == kChange) change(w);
      else if (e.label == kDelete) remove(w);
      else if (e.label == kBidder) bidder(w);
      else if (e.label == kParallels) startPrinting(w, "brparalela");
      else if (e.label == kPrint) startPrinting(w, "rescenami");
      else if (e.label == kCheck) startCheck(w);
      else if (e.label == kClose) leave(&w);
      break;
    case K::Alert:
      if (e.label == kOffers) {
        switch (e.key) {
          case AlertKey::Insert: add(w); break;
          case AlertKey::Delete: remove(w); break;
          case AlertKey::CtrlEnter:
          case AlertKey::DoubleClick: change(w); break;
          case AlertKey::Character:
            priceStep(e.character);
            // Redrawn so that the offer the step moved to is shown.
            w.display();
            break;
          default: break;
        }
      } else if (e.label == kItems && e.key == AlertKey::Character) {
        handOver(w, e.character);
      }
      break;
    case K::CloseRequest:
      leave(&w);
      break;
    default:
      break;
  }
}

}  // namespace tdx::tender
