/*
 * Models a window as a list of Control records copied from its WindowSpec, plus a menu tree when
 * it is a frame, and drives it the way a user would, without any widget. The driving calls first
 * leave the focused entry through leaveFocused, which reads typed text back with readBack and
 * delivers Accepted; if that entry is refused, the call stops and returns false. Events reach the
 * WindowEvents handler through deliver, and only while the window is open; act then calls the
 * host's settle so that queued events run too. Visibility, the tab order and most driving calls
 * depend on reachable, which walks the parent chain and checks which tab each sheet shows. The
 * focus is a label in focused_, and focusMoved_ records that a handler called focus while an
 * Accepted event was being handled.
 */
#include "runtime/headless/headless_window.h"

#include <algorithm>

#include "runtime/browse.h"
#include "runtime/control_values.h"
#include "runtime/popup_items.h"
#include "runtime/ui.h"

namespace tdx::rt {

namespace {

// A browse list's own keys (Insert, Delete, the mouse...) take the slots
// the navigator would give Enter, Left and Right.
bool hasBrowseKeys(const std::vector<AlertKey>& alerts) {
  // Returns true as soon as one key is neither Character nor CtrlApostrophe; an empty list gives
  // false.
  for (auto k : alerts)
    if (k != AlertKey::Character && k != AlertKey::CtrlApostrophe) return true;
  return false;
}

// Searches depth first, in menu order, through each item and then its submenu, and returns the
// first item with that label. Items with an empty label are skipped, so an empty label is never
// found.
const MenuSpec* findIn(const std::vector<MenuSpec>& items, std::string_view label) {
  for (const auto& m : items) {
    if (!m.label.empty() && m.label == label) return &m;
    if (auto* inner = findIn(m.items, label)) return inner;
  }
  return nullptr;
}

}  // namespace

// Example: 100 units give (100 - 10) / 9 = 10 rows. A height of 15 gives 5 / 9 = 0, which the max
// raises to 1, as it does for any height under 19.
int listRowsFor(int heightDlu) {
  // One row is a text line and a little (9 units); the header takes 10.
  return std::max(1, (heightDlu - 10) / 9);
}

// frame_ is true exactly when a menu is passed. serial_ stays 0 here; the host's make sets it
// after construction. Zone 1 holds the status text, and setStatus(utf8) and status() both use that
// zone.
HeadlessWindow::HeadlessWindow(HeadlessWindowHost& host, const WindowSpec& spec, WindowEvents& events,
                               const std::vector<MenuSpec>* menu)
    : host_(&host), events_(&events), spec_(spec), serial_(0), frame_(menu != nullptr) {
  if (menu) menu_ = *menu;
  title_ = spec.title;
  zones_[1] = spec.statusText;
  controls_.reserve(spec_.controls.size());
  // Each control's alert keys are collected from the spec's label/key pairs by matching the
  // control's label.
  for (const auto& cs : spec_.controls) {
    Control c;
    c.spec = cs;
    c.hidden = cs.hidden;
    c.disabled = cs.disabled;
    for (const auto& [label, key] : spec_.alerts)
      if (label == cs.label) c.alerts.push_back(key);
    controls_.push_back(std::move(c));
  }
  // This is a second pass because a sheet looks for its tabs among all controls, including those
  // listed after it. The first Tab whose parent is the sheet becomes the tab it shows.
  for (auto& c : controls_) {
    if (c.spec.kind == ControlKind::Sheet) {
      for (const auto& t : controls_)
        if (t.spec.kind == ControlKind::Tab && t.spec.parent == c.spec.label) {
          c.tab = t.spec.label;
          break;
        }
    }
    // A List gets as many rows as its height holds (listRowsFor); a DropList always pages by 10.
    if ((c.spec.kind == ControlKind::List || c.spec.kind == ControlKind::DropList) && c.spec.list) {
      c.spec.list->setPageSize(c.spec.kind == ControlKind::List ? listRowsFor(c.spec.at.h) : 10);
    }
  }
  // Runs only once every control has been built, so each control's shown text starts from its
  // bound value or its spec text.
  for (auto& c : controls_) refresh(c);
}

// The lists' callbacks stay: a list may go before or after its window, and
// they find the window by its serial, which outlives nothing.
HeadlessWindow::~HeadlessWindow() { host_->forget(*this); }

// A linear search; when labels repeat, the first control in spec order wins, and the const
// overload below behaves the same way.
HeadlessWindow::Control* HeadlessWindow::find(std::string_view label) {
  for (auto& c : controls_)
    if (c.spec.label == label) return &c;
  return nullptr;
}

const HeadlessWindow::Control* HeadlessWindow::find(std::string_view label) const {
  for (const auto& c : controls_)
    if (c.spec.label == label) return &c;
  return nullptr;
}

// findIn works on const items; the cast gives back write access to menu_, which this window owns.
MenuSpec* HeadlessWindow::findMenu(std::string_view label) {
  return const_cast<MenuSpec*>(findIn(menu_, label));
}

const MenuSpec* HeadlessWindow::menuItem(std::string_view label) const { return findIn(menu_, label); }

// Controls are searched before menu items, here and in every method that accepts both.
bool HeadlessWindow::has(std::string_view label) const { return find(label) || menuItem(label); }

// A bound value shown in an editable or String control is formatted through shownText; any other
// control shows its spec text. Clearing dirty throws away typed text that was not read back.
void HeadlessWindow::refresh(Control& c) {
  c.dirty = false;
  if (c.spec.value && (takesTypedText(c.spec.kind) || c.spec.kind == ControlKind::String))
    c.shown = shownText(c.spec);
  else
    c.shown = c.spec.text;
}

void HeadlessWindow::display() {
  for (auto& c : controls_) refresh(c);
}

void HeadlessWindow::display(std::string_view label) {
  if (auto* c = find(label)) refresh(*c);
}

// A control takes precedence over a menu item with the same label, and an unknown label is
// ignored. The control's spec text and shown text are both replaced and dirty is cleared, so text
// typed but not yet left is dropped without being read back.
void HeadlessWindow::setText(std::string_view label, std::string_view utf8) {
  if (auto* c = find(label)) {
    c->spec.text = std::string(utf8);
    c->shown = std::string(utf8);
    c->dirty = false;
  } else if (auto* m = findMenu(label)) {
    m->text = std::string(utf8);
  }
}

// Returns what the control shows now, which can be typed text not yet read back.
std::string HeadlessWindow::text(std::string_view label) const {
  if (auto* c = find(label)) return c->shown;
  if (auto* m = menuItem(label)) return m->text;
  return {};
}

void HeadlessWindow::setTitle(std::string_view utf8) { title_ = std::string(utf8); }

// The menu tree is tried only when no control has the label; setHidden below has no menu path at
// all.
void HeadlessWindow::setEnabled(std::string_view label, bool enabled) {
  if (auto* c = find(label)) c->disabled = !enabled;
  else if (auto* m = findMenu(label)) m->disabled = !enabled;
}

void HeadlessWindow::setHidden(std::string_view label, bool hidden) {
  if (auto* c = find(label)) c->hidden = hidden;
}

// An unknown label reads as disabled.
bool HeadlessWindow::enabled(std::string_view label) const {
  if (auto* c = find(label)) return !c->disabled;
  if (auto* m = menuItem(label)) return !m->disabled;
  return false;
}

bool HeadlessWindow::hidden(std::string_view label) const {
  auto* c = find(label);
  return c && c->hidden;
}

bool HeadlessWindow::visible(std::string_view label) const {
  auto* c = find(label);
  return c && reachable(*c);
}

// A hidden control is unreachable. A control with no parent, or whose parent label is unknown,
// counts as top level. When the parent is a Tab, the Tab's own parent is looked up as the sheet.
// Example: control X has parent tab T2, T2 has parent sheet S, and S shows T1, so X is
// unreachable. Otherwise the answer is the parent's own reachability.
bool HeadlessWindow::reachable(const Control& c) const {
  if (c.hidden) return false;
  if (c.spec.parent.empty()) return true;
  const Control* p = find(c.spec.parent);
  if (!p) return true;
  if (p->spec.kind == ControlKind::Tab) {
    const Control* sheet = find(p->spec.parent);
    if (sheet && sheet->tab != p->spec.label) return false;
  }
  return reachable(*p);
}

// Adds the key only once, so repeated calls have no effect.
void HeadlessWindow::setAlert(std::string_view label, AlertKey key) {
  if (auto* c = find(label))
    if (std::find(c->alerts.begin(), c->alerts.end(), key) == c->alerts.end()) c->alerts.push_back(key);
}

bool HeadlessWindow::alerted(std::string_view label, AlertKey key) const {
  auto* c = find(label);
  return c && std::find(c->alerts.begin(), c->alerts.end(), key) != c->alerts.end();
}

// An unknown label is ignored. No event is delivered and the focused entry is not read back. The
// focusMoved_ flag makes acceptAll stop, and enter and tab leave the focus where the handler put
// it.
void HeadlessWindow::focus(std::string_view label) {
  if (!find(label)) return;
  focused_ = std::string(label);
  focusMoved_ = true;
}

std::string HeadlessWindow::currentTab(std::string_view sheet) const {
  auto* c = find(sheet);
  return c ? c->tab : std::string();
}

// Stores the tab label as given; reachable compares children against it by label.
void HeadlessWindow::selectTab(std::string_view sheet, std::string_view tab) {
  if (auto* c = find(sheet)) c->tab = std::string(tab);
}

// Spec order, filtered now. Disabled, skipped, toolbar and unreachable controls and those that
// take no focus drop out, so the order changes as the state changes.
std::vector<std::string> HeadlessWindow::tabOrder() const {
  std::vector<std::string> out;
  for (const auto& c : controls_)
    if (takesFocus(c.spec.kind) && !c.disabled && !c.spec.skip && !c.spec.inToolbar && reachable(c))
      out.push_back(c.spec.label);
  return out;
}

BrowseList* HeadlessWindow::list(std::string_view label) const {
  auto* c = find(label);
  return c ? c->spec.list : nullptr;
}

// With no bound value, the typed text simply becomes the spec text. Otherwise storeTyped decides
// whether it is accepted.
bool HeadlessWindow::readBack(Control& c) {
  if (!c.spec.value) {
    // Nothing to store into: the text stays as typed.
    c.spec.text = c.shown;
    c.dirty = false;
    return true;
  }
  // On refusal the host beeps and counts it, refresh shows the stored value again and discards the
  // typed text, and the focus returns to this control.
  if (!storeTyped(c.spec, c.shown)) {
    host_->beep();
    refresh(c);
    focused_ = c.spec.label;
    return false;
  }
  refresh(c);
  return true;
}

// Visits every enabled, reachable control that edits a value, in spec order. Any that is dirty is
// read back first, then gets an Accepted event marked acceptingAll. The walk does not settle the
// host.
bool HeadlessWindow::acceptAll() {
  for (auto& c : controls_) {
    if (!editsValue(c.spec.kind) || c.disabled || !reachable(c)) continue;
    // A refused read back stops the walk at once; the rest are neither read nor accepted.
    if (c.dirty && !readBack(c)) return false;
    // Reset before each control so that only this control's handler can end the walk by moving the
    // focus.
    focusMoved_ = false;
    Event e{Event::Kind::Accepted, c.spec.label};
    e.acceptingAll = true;
    deliver(e);
    // Ends the walk when the handler closed the window or called focus.
    if (!open_ || focusMoved_) return false;
  }
  return true;
}

// Queued, not delivered: the event runs on the host's next settle, behind anything already queued.
void HeadlessWindow::post(int code) {
  Event e{Event::Kind::Posted};
  e.code = code;
  host_->enqueue(*this, e);
}

// The answer is taken from the host's queue of answers. It yields 0 when there is none, when it is
// outside 1..number of items, or when the chosen item is greyed; for example, answer 2 for three
// items with the second greyed gives 0.
int HeadlessWindow::popup(std::string_view items) {
  lastPopup_ = std::string(items);
  auto entries = popupItems(items);
  int choice = host_->takePopupAnswer();
  if (choice < 1 || choice > int(entries.size()) || entries[std::size_t(choice - 1)].greyed) return 0;
  return choice;
}

// Does nothing here.
void HeadlessWindow::listChanged(std::string_view) {}

// Only marks the window closed. From then on deliver drops its events, settle skips its queued
// ones, and the host's windows() and find no longer list it. It stays in the host's map until
// destroyed.
void HeadlessWindow::close() { open_ = false; }

// Any zone number is accepted; reading a zone never set gives "".
void HeadlessWindow::setStatus(int zone, std::string_view utf8) { zones_[zone] = std::string(utf8); }

std::string HeadlessWindow::status(int zone) const {
  auto it = zones_.find(zone);
  return it == zones_.end() ? std::string() : it->second;
}

// Only a frame has children: every other open window that is neither modal nor a frame, in opening
// order, because the host lists windows by serial.
std::vector<std::string> HeadlessWindow::childTitles() const {
  std::vector<std::string> out;
  if (!frame_) return out;
  for (auto* w : host_->windows())
    if (w != this && !w->modal() && !w->isFrame()) out.push_back(w->title());
  return out;
}

// The index counts with the same filter as childTitles, so it names the same window. The
// post-decrement reaches 0 exactly at that window; for index 1, the first match leaves index at 0
// and the second match gains focus. An out-of-range index does nothing.
void HeadlessWindow::activateChild(int index) {
  auto titles = childTitles();
  if (index < 0 || index >= int(titles.size())) return;
  // gainFocus delivers GainFocus and settles the host.
  for (auto* w : host_->windows())
    if (w != this && !w->modal() && !w->isFrame() && index-- == 0) w->gainFocus();
}

void HeadlessWindow::deliver(const Event& e) {
  if (open_) events_->onEvent(*this, e);
}

void HeadlessWindow::act(const Event& e) {
  deliver(e);
  host_->settle();
}

// Nothing needs leaving when no control is focused, the focused one takes no typed text, or it is
// unchanged and Enter was not pressed. Enter reads back and accepts even an unchanged entry.
bool HeadlessWindow::leaveFocused(bool enterKey) {
  Control* c = find(focused_);
  if (!c || !takesTypedText(c->spec.kind)) return true;
  // Past this point a refused read back returns false and keeps the focus on the entry.
  if (!c->dirty && !enterKey) return true;
  if (!readBack(*c)) return false;
  focusMoved_ = false;
  deliver(Event{Event::Kind::Accepted, c->spec.label});
  // The Accepted event goes straight to the handler rather than the queue. The result is false
  // when the handler closed the window.
  return open_;
}

// Does nothing when no control can take the focus.
void HeadlessWindow::moveFocus(bool forward) {
  auto order = tabOrder();
  if (order.empty()) return;
  const std::string before = focused_;
  auto place = [this](const std::string& label) {
    for (std::size_t i = 0; i < controls_.size(); ++i)
      if (controls_[i].spec.label == label) return int(i);
    return -1;
  };
  // place maps a label to its index in controls_, or -1 when nothing is focused, and nextTabStop
  // picks the next stop in order from there.
  focused_ = nextTabStop(order, place(focused_), place, forward);
  if (focused_ != before) deliver(Event{Event::Kind::Selected, focused_});
}

// Refused when the window is closed, or the control is unknown, takes no typed text, is disabled,
// read-only or unreachable.
bool HeadlessWindow::type(std::string_view label, std::string_view utf8) {
  Control* c = find(label);
  // Each check here makes type return false without changing anything.
  if (!open_ || !c || !takesTypedText(c->spec.kind) || c->disabled || c->spec.readOnly || !reachable(*c)) return false;
  // Moving to another control first leaves the focused one; if that entry is refused, the queued
  // events are settled and the call fails.
  if (focused_ != label) {
    if (!leaveFocused(false)) {
      host_->settle();
      return false;
    }
    c = find(label);
    focused_ = std::string(label);
  }
  // Only the shown text changes and the control is marked dirty. No event is delivered and the
  // host is not settled until the entry is left.
  c->shown = std::string(utf8);
  c->dirty = true;
  return true;
}

// Typing can fail, for example on a read-only control; Enter is then not pressed at all.
bool HeadlessWindow::enter(std::string_view label, std::string_view utf8) {
  if (!type(label, utf8)) return false;
  return enter(label);
}

// Enter on a button presses it. On a multi-line text box it adds a line break. On a list with
// browse keys it presses the first enabled, reachable default button, or does nothing but succeed.
// Any other control is left as if by Enter, and then the focus moves on.
bool HeadlessWindow::enter(std::string_view label) {
  Control* c = find(label);
  if (!open_ || !c || c->disabled || !reachable(*c)) return false;
  if (focused_ != label) {
    if (!leaveFocused(false)) {
      host_->settle();
      return false;
    }
    focused_ = std::string(label);
  }
  c = find(label);
  switch (c->spec.kind) {
    case ControlKind::Button:
      return press(label);
    case ControlKind::Text:
      if (!c->spec.single) {
        // A multi-line text box takes Enter as a line break.
        c->shown += "\n";
        c->dirty = true;
        return true;
      }
      break;
    // A list without browse keys falls through to the common path and behaves like Tab.
    case ControlKind::List:
    case ControlKind::DropList:
      if (hasBrowseKeys(c->alerts)) {
        for (const auto& d : controls_)
          if (d.spec.kind == ControlKind::Button && d.spec.defaultButton && !d.disabled && reachable(d))
            return press(d.spec.label);
        return true;
      }
      break;
    default:
      break;
  }
  // The flag is reset so that the check below sees only a focus move made by the Accepted handler.
  focusMoved_ = false;
  // enterKey is true only for typed-text kinds, so an unchanged entry is still read back and
  // accepted.
  bool ok = leaveFocused(takesTypedText(c->spec.kind));
  if (ok && !focusMoved_) moveFocus(true);
  host_->settle();
  return ok;
}

// The focus moves only when the entry was accepted and its handler did not put the focus
// elsewhere.
bool HeadlessWindow::tab(bool forward) {
  if (!open_) return false;
  focusMoved_ = false;
  bool ok = leaveFocused(false);
  if (ok && !focusMoved_) moveFocus(forward);
  host_->settle();
  return ok;
}

// A control label is tried first, then a menu item label.
bool HeadlessWindow::press(std::string_view label) {
  if (!open_) return false;
  if (Control* c = find(label)) {
    if (c->spec.kind != ControlKind::Button || c->disabled || !reachable(*c)) return false;
    // A toolbar button neither takes the focus nor leaves the focused entry, so text typed there
    // stays dirty.
    if (!c->spec.inToolbar) {
      if (focused_ != label && !leaveFocused(false)) {
        host_->settle();
        return false;
      }
      focused_ = std::string(label);
    }
    act(Event{Event::Kind::Pressed, std::string(label)});
    return true;
  }
  // Only reached when no control has the label.
  if (const MenuSpec* m = menuItem(label)) {
    // Items that are disabled, or whose menu field is set, cannot be pressed.
    if (m->disabled || m->menu) return false;
    act(Event{Event::Kind::Pressed, std::string(label)});
    return true;
  }
  return false;
}

// The check state is stored as 1 or 0 through storeNumber. If the store is refused, the call
// returns false with no event and no settle.
bool HeadlessWindow::check(std::string_view label, bool on) {
  Control* c = find(label);
  if (!open_ || !c || c->spec.kind != ControlKind::Check || c->disabled || !reachable(*c)) return false;
  if (focused_ != label && !leaveFocused(false)) {
    host_->settle();
    return false;
  }
  focused_ = std::string(label);
  if (!storeNumber(c->spec, Decimal(on ? 1 : 0))) return false;
  act(Event{Event::Kind::Accepted, std::string(label)});
  return true;
}

// Option 2 stores the value paired with the second entry of spec.options; 0 or a number past the
// last option is refused before the focus moves.
bool HeadlessWindow::choose(std::string_view label, int option) {
  Control* c = find(label);
  if (!open_ || !c || c->spec.kind != ControlKind::Option || c->disabled || !reachable(*c)) return false;
  if (option < 1 || option > int(c->spec.options.size())) return false;
  if (focused_ != label && !leaveFocused(false)) {
    host_->settle();
    return false;
  }
  focused_ = std::string(label);
  // As with check, a refused store returns false without Accepted.
  if (!storeNumber(c->spec, c->spec.options[std::size_t(option - 1)].second)) return false;
  act(Event{Event::Kind::Accepted, std::string(label)});
  return true;
}

// Only keys registered for the control through the spec or setAlert are accepted. The character
// goes out with the Alert event.
bool HeadlessWindow::alert(std::string_view label, AlertKey key, char32_t character) {
  Control* c = find(label);
  if (!open_ || !c || c->disabled || !reachable(*c) || !alerted(label, key)) return false;
  if (focused_ != label) {
    if (!leaveFocused(false)) {
      host_->settle();
      return false;
    }
    focused_ = std::string(label);
  }
  Event e{Event::Kind::Alert, std::string(label)};
  e.key = key;
  e.character = character;
  act(e);
  return true;
}

// The row is 0-based and must be below the list's rows().
bool HeadlessWindow::selectRow(std::string_view label, int row) {
  Control* c = find(label);
  if (!open_ || !c || !c->spec.list || c->disabled || !reachable(*c)) return false;
  if (row < 0 || row >= c->spec.list->rows()) return false;
  if (focused_ != label) {
    if (!leaveFocused(false)) {
      host_->settle();
      return false;
    }
    focused_ = std::string(label);
  }
  // A selection change can fire the list's onNewSelection, which queues NewSelection; the settle
  // below delivers it.
  c->spec.list->select(row);
  host_->settle();
  return true;
}

bool HeadlessWindow::move(std::string_view label, ListMove how) {
  Control* c = find(label);
  if (!open_ || !c || !c->spec.list || c->disabled || !reachable(*c)) return false;
  if (focused_ != label) {
    if (!leaveFocused(false)) {
      host_->settle();
      return false;
    }
    focused_ = std::string(label);
  }
  BrowseList& l = *c->spec.list;
  switch (how) {
    case ListMove::Up: l.up(); break;
    case ListMove::Down: l.down(); break;
    case ListMove::PageUp: l.pageUp(); break;
    case ListMove::PageDown: l.pageDown(); break;
    case ListMove::Home: l.home(); break;
    case ListMove::End: l.end(); break;
  }
  host_->settle();
  return true;
}

// Unlike the other list calls, this neither moves the focus nor leaves the focused entry.
bool HeadlessWindow::dragThumb(std::string_view label, int position) {
  Control* c = find(label);
  if (!open_ || !c || !c->spec.list || c->disabled || !reachable(*c)) return false;
  // The position is clamped to 0..100, so 150 drags to 100 and -5 to 0.
  c->spec.list->dragThumb(std::clamp(position, 0, 100));
  host_->settle();
  return true;
}

// Each of these delivers its event to this window and then settles the host.
void HeadlessWindow::tick() { act(Event{Event::Kind::Timer}); }
void HeadlessWindow::resize() { act(Event{Event::Kind::Resized}); }
void HeadlessWindow::gainFocus() { act(Event{Event::Kind::GainFocus}); }
void HeadlessWindow::requestClose() { act(Event{Event::Kind::CloseRequest}); }

}  // namespace tdx::rt
