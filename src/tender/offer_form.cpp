/*
 * Edits one PARALELA record held in the caller's context buffer, for an insert, a change or a
 * delete. begin takes the request from globalRequest, opens four files, primes the buffer on
 * insert, keeps a copy in compare_ and opens the window. Each price input runs accepted and
 * recalculate, which apply the price rules and the registry lookup. OK runs confirm and save,
 * which write according to the request; leave releases the files and publishes response_ in
 * globalResponse before ending. A per-context history holds the last offer saved, for Ctrl+' to
 * copy back one field at a time.
 */
#include "tender/offer_form.h"

#include <cstring>

#include "records/fields.h"
#include "runtime/context.h"
#include "runtime/stdfiles.h"
#include "runtime/ui.h"

namespace tdx::tender {

using namespace rt;
using namespace form;

namespace {

constexpr const char* kHistory = "upparalela.history";
constexpr FileId kFiles[] = {FileId::Opism, FileId::Paralela, FileId::Podatki, FileId::Zdravnet};

bool isOneOf(const std::string& label, std::initializer_list<const char*> labels) {
  for (const char* l : labels)
    if (label == l) return true;
  return false;
}

}  // namespace

std::unique_ptr<Procedure> makeUpparalela(Context& ctx, const Options& options) {
  return std::make_unique<OfferForm>(ctx, options);
}

OfferForm::OfferForm(Context& ctx, const Options& options) : Procedure(ctx, options) {}

OfferForm::~OfferForm() = default;

// This is a reference into the context's PARALELA record, so every edit here changes the caller's
// buffer directly.
Paralela& OfferForm::offer() { return ctx().rec<Paralela>(FileId::Paralela); }

void OfferForm::stop(const std::string& text) { ui().message(Message{"Napaka", text, Icon::Stop, {btn::Ok}, 0}); }

// ---------------------------------------------------------------- opening

void OfferForm::prime() {
  // On insert these replace the group, subgroup and code the caller put in the buffer with values
  // from the shared selection; the lot stays as the caller set it. strtol reads sifpod in base 10,
  // so an empty or non-numeric value gives code 0, and "0042" gives 42.
  Paralela& p = offer();
  p.pakiranje = 1;
  p.skup = g().psk;
  p.posk = g().pps;
  p.sifr = std::int32_t(std::strtol(g().sifpod.c_str(), nullptr, 10));
  p.pddv = *Decimal::parse("9.5");
}

void OfferForm::begin() {
  // The request is taken and the globals are cleared at once, so a procedure this form calls sees
  // no stale request. response_ starts as Cancelled, so closing without saving reports a cancel.
  request_ = ctx().globalRequest;
  ctx().globalRequest = req::None;
  ctx().globalResponse = resp::None;
  response_ = resp::Cancelled;

  for (FileId id : kFiles) useFile(ctx(), id);
  used_ = true;

  // For an insert the copy is taken again after priming, so compare_ matches the buffer as the
  // window first shows it; only a change consults it.
  compare_ = ctx().buf(FileId::Paralela);
  if (request_ == req::Insert) {
    prime();
    compare_ = ctx().buf(FileId::Paralela);
  }
  Paralela& p = offer();
  g().psk = p.skup;
  g().pps = p.posk;
  // The ATC is cleared so that no ATC of an earlier medicine shows until registryRecord reads the
  // offer's own.
  ctx().rec<Zdravnet>(FileId::Zdravnet).atc.clear();
  if (p.kfaktor.isZero()) p.kfaktor = 1;
  special_ = p.skup == 28 && (p.posk == 28 || p.posk == 29);
  if (price::formAppliesCap(p)) {
    // At opening a missing medicine is not reported, and a stored 0 stays.
    auto reg = registryRecord();
    // A negative registry price is treated like a missing medicine and leaves the offer as it is.
    if (reg && reg->ncena.get().sign() >= 0) price::recalculateForForm(p, &*reg, price::CapForm::Opening);
  }

  auto& history = ctx().local<OfferHistory>(kHistory);
  // On first use in a context the history is a cleared record, so recalling before any save copies
  // blank field values.
  if (!history.ready) {
    RecordBuffer blank(FileId::Paralela);
    blank.clear();
    history.offer = blank.as<Paralela>();
    history.ready = true;
  }

  action_ = request_ == req::Insert   ? "Stavek bo dodan"
            : request_ == req::Change ? "Stavek bo spremenjen"
            : request_ == req::Delete ? "Za brisanje pritisni gumb Potrdi"
                                      : "";
  WindowHost* host = ui().windows();
  if (!host) {
    leave(nullptr);
    return;
  }
  window_ = host->openWindow(windowSpec(), *this);
}

// The item and its description, read again for the offer as it stands.
void OfferForm::showItem(Window& w) {
  // The item is looked up by all four key parts under POD_KSKLOP. When it is missing, the PODATKI
  // buffer is cleared and the description lookup below runs for code 0.
  const Paralela& p = offer();
  RecordBuffer item(FileId::Podatki);
  item.clear();
  auto& i = item.as<Podatki>();
  i.skup = p.skup;
  i.posk = p.posk;
  i.sklop = p.sklop;
  i.sifr = p.sifr;
  if (ctx().file(FileId::Podatki).get(Key::POD_KSKLOP, item)) ctx().buf(FileId::Podatki) = item;
  else ctx().buf(FileId::Podatki).clear();

  RecordBuffer text(FileId::Opism);
  text.clear();
  text.as<Opism>().sifr = ctx().rec<Podatki>(FileId::Podatki).sifr.get();
  if (ctx().file(FileId::Opism).get(Key::OMAT_KSIFRA, text)) ctx().buf(FileId::Opism) = text;
  else ctx().buf(FileId::Opism).clear();
  w.display();
}

std::optional<Zdravnet> OfferForm::registryRecord() {
  RecordBuffer probe(FileId::Zdravnet);
  probe.clear();
  probe.as<Zdravnet>().idzdr = offer().idzdr.view();
  // On a miss the ZDRAVNET buffer keeps whatever it held; only a hit overwrites it, and the caller
  // gets a copy.
  if (!ctx().file(FileId::Zdravnet).get(Key::RZDR_KIDZDR, probe)) return std::nullopt;
  ctx().buf(FileId::Zdravnet) = probe;
  return probe.as<Zdravnet>();
}

// ---------------------------------------------------------------- prices

bool OfferForm::recalculate(Window& w, bool vatCheck) {
  Paralela& p = offer();
  price::FormResult r;
  if (price::formAppliesCap(p)) {
    auto reg = registryRecord();
    r = price::recalculateForForm(p, reg ? &*reg : nullptr, price::CapForm::Full);
    // Outside a confirmation, every recalculation repeats this message. During a confirmation it
    // shows once; for example, an accept-all pass over the eight price controls gives a single
    // message.
    bool missing = r.registry == price::Registry::NotFound || r.registry == price::Registry::NegativePrice;
    if (missing && !(confirming_ && registryWarned_)) {
      registryWarned_ = true;
      stop("Ne najdem zdravila z navedeno delovno šifro!");
    }
  } else {
    r = price::recalculateForForm(p, nullptr, price::CapForm::Full);
  }
  if (r.overflow) {
    // The offer was left as it was; a price that cannot be stored must not
    // be confirmed as if it had been computed.
    w.display();
    stop("Izračunana cena " + valueText(r.overflow->value, r.overflow->places) + " ne gre v polje " +
         r.overflow->field + "! Popravite ceno.");
    w.focus(kPackPrice);
    return false;
  }
  w.display();
  // The VAT check comes after display so the bidder sees the recalculated prices with the message;
  // pick passes false and skips it.
  if (vatCheck && !price::allowedVatRate(offer().pddv.get())) {
    stop("Nepravilna stopnja DDV! Izberite pravilno stopnjo!");
    w.focus(kVat);
    return false;
  }
  return true;
}

void OfferForm::accepted(Window& w, const Event& e) {
  if (!isOneOf(e.label, {kUnits, kUnit, kNet, kPackPrice, kDiscount, kVat, kFactor, kSort})) return;
  // Only a factor typed in on its own is limited. A factor of 2.5 gives warning 8 and the focus
  // goes back; a factor of 2 passes, since the test is strictly greater. The accept-all pass skips
  // this check.
  if (e.label == kFactor && !e.acceptingAll && offer().kfaktor.get() > Decimal(2)) {
    standardWarning(ctx(), 8, {}, "Korekcijski faktor za dogovorne cene", "2");
    w.focus(kFactor);
    return;
  }
  if ((e.label == kPackPrice || e.label == kVat) && !e.acceptingAll) showItem(w);
  recalculate(w, true);
}

// ---------------------------------------------------------------- medicine

void OfferForm::pick(Window& w) {
  ctx().globalRequest = req::Select;
  ctx().globalResponse = resp::None;
  ctx().session().program().call("brzdravnet", ctx());
  // The chosen registry record is copied only on Completed; a failed call leaves globalResponse at
  // None, so the offer keeps its fields.
  if (ctx().globalResponse == resp::Completed) {
    const Zdravnet& z = ctx().rec<Zdravnet>(FileId::Zdravnet);
    Paralela& p = offer();
    p.imezd = z.imeregistr.view();
    p.proiz = z.proizn.view();
    p.prpak = z.pakiranje.view();
    p.ean = z.crtnakoda.view();
    p.idzdr = z.idzdr.view();
    p.ncena = z.ncena.get();
  }
  showItem(w);
  recalculate(w, false);
}

void OfferForm::recall(Window& w, const std::string& label) {
  // Only offer fields qualify: "?PAR:NCENA" gives the field name NCENA. The field's bytes are
  // copied from the history at its offset, which requires the Paralela struct and the buffer to
  // share one layout.
  if (label.rfind("?PAR:", 0) != 0) return;
  const FileDef& d = fileDef(FileId::Paralela);
  int f = d.findField(label.substr(5));
  if (f < 0) return;
  const auto& fd = d.fields[std::size_t(f)];
  const auto& history = ctx().local<OfferHistory>(kHistory).offer;
  std::memcpy(ctx().buf(FileId::Paralela).data() + fd.offset,
              reinterpret_cast<const std::uint8_t*>(&history) + fd.offset, std::size_t(fd.size));
  w.display(label);
}

// ---------------------------------------------------------------- saving

void OfferForm::confirm(Window& w) {
  if (request_ == req::Delete) {
    // The messages may show; they do not keep the offer from going.
    recalculate(w, true);
    save(w);
    return;
  }
  confirming_ = true;
  registryWarned_ = false;
  bool passed = w.acceptAll() && !ended();
  if (passed) passed = recalculate(w, true);
  // A capped offer must name a registry medicine; this catches it even when the registry message
  // was already shown in this confirmation.
  if (passed && price::formAppliesCap(offer()) && !registryRecord()) {
    w.focus(kCode);
    stop("Izberite pravilno delovno šifro!");
    passed = false;
  }
  confirming_ = false;
  if (passed) save(w);
}

void OfferForm::save(Window& w) {
  auto& file = ctx().file(FileId::Paralela);
  auto& buf = ctx().buf(FileId::Paralela);
  // The history is stored before the write, so the bidder's values stay recallable even when the
  // write then fails.
  ctx().local<OfferHistory>(kHistory).offer = offer();
  if (request_ == req::Insert) {
    if (!file.add(buf)) {
      standardWarning(ctx(), 14, file.error());
      return;
    }
    response_ = resp::Completed;
    leave(&w);
    return;
  }
  if (request_ == req::Change) {
    if (compare_ && buf == *compare_) {
      response_ = resp::Completed;
      leave(&w);
      return;
    }
    for (;;) {
      // A result of 0 means the record was written, and 2 means a conflict already reported. Any
      // other value asks with warning 16: Yes retries, No cancels and closes, and any other answer
      // keeps the form open.
      int r = updateRecord(ctx(), FileId::Paralela, true);
      if (r == 0) {
        response_ = resp::Completed;
        leave(&w);
        return;
      }
      if (r == 2) {
        // Warning 38 was shown: the other station's version stays on the
        // screen and the history key recalls the bidder's values.
        showItem(w);
        return;
      }
      Answer a = standardWarning(ctx(), 16, file.error());
      if (a == Answer::Yes) continue;
      if (a == Answer::No) {
        response_ = resp::Cancelled;
        leave(&w);
      }
      return;
    }
  }
  if (request_ == req::Delete) {
    for (;;) {
      if (deleteRecord(ctx(), FileId::Paralela) == 0) {
        response_ = resp::Completed;
        leave(&w);
        return;
      }
      Answer a = standardWarning(ctx(), 18, file.error());
      if (a == Answer::Yes) continue;
      if (a == Answer::No) {
        response_ = resp::Cancelled;
        leave(&w);
      }
      return;
    }
  }
}

void OfferForm::leave(Window* w) {
  if (ended()) return;
  if (w && w->isOpen()) w->close();
  if (used_)
    for (FileId id : kFiles) releaseFile(ctx(), id);
  used_ = false;
  // The caller never reads None, because an unset response becomes Cancelled. The ended() test
  // above makes a second call do nothing.
  ctx().globalResponse = response_ == resp::None ? resp::Cancelled : response_;
  end();
}

// ---------------------------------------------------------------- events

void OfferForm::onEvent(Window& w, const Event& e) {
  if (ended()) return;
  using K = Event::Kind;
  switch (e.kind) {
    case K::Opened:
      if (special_) {
        // In the special subgroups the code and bar code fields and their lookups are off, and the
        // name, holder and pack fields are open for typing.
        for (const char* l : {kCode, kEan, kLookup, kEanLookup}) w.setEnabled(l, false);
        for (const char* l : {kName, kHolder, kPack}) w.setEnabled(l, true);
      }
      w.setStatus(action_);
      showItem(w);
      break;
    case K::GainFocus:
      showItem(w);
      break;
    case K::Accepted:
      accepted(w, e);
      break;
    case K::Selected:
      // Entering the rates checks them as choosing one does.
      if (e.label == kVat) accepted(w, e);
      break;
    case K::Pressed:
      if (e.label == kOk) {
        confirm(w);
      } else if (e.label == kCancel) {
        response_ = resp::Cancelled;
        leave(&w);
      } else if (e.label == kLookup || e.label == kEanLookup) {
        pick(w);
      }
      break;
    case K::Alert:
      if (e.key == AlertKey::CtrlApostrophe) recall(w, e.label);
      break;
    case K::CloseRequest:
      leave(&w);
      break;
    default:
      break;
  }
}

}  // namespace tdx::tender
