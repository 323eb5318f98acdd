// QtControls: the controls of a window kept, shown and read back, its
// visibility, focus, tabs, timer and posted events (the widget of each kind
// in qt_control_widgets.cpp, keys and accepting entries in qt_control_keys.cpp).
#include "runtime/qt/qt_controls.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <algorithm>

#include "runtime/control_values.h"
#include "runtime/qt/qt_icons.h"
#include "runtime/qt/qt_list_control.h"
#include "runtime/qt/qt_text.h"
#include "runtime/qt/qt_ui.h"
#include "runtime/qt/qt_widget_roles.h"
#include "runtime/report/report_fonts.h"

namespace tdx::rt {

namespace {

// Sheets, groups, panels and boxes are lowered after build, so the controls placed over them stay
// on top.
bool isBackdrop(ControlKind k) {
  return k == ControlKind::Sheet || k == ControlKind::Group || k == ControlKind::Panel || k == ControlKind::Box;
}

}  // namespace

QtControls::QtControls(QtUi& ui, const WindowSpec& spec, Window& owner, WindowEvents& events)
    : ui_(&ui), spec_(spec), owner_(&owner), events_(&events) {
  // The dialogue units come from the window's font, so every place and size scales with it; they
  // must be set before build.
  font_ = standInFont(spec_.font, spec_.fontSize);
  units_ = DialogUnits(font_);
  highlighter_ = new FocusHighlighter(this);
  // The navigator hands Tab and Enter moves back to tabFrom, which accepts a changed entry before
  // moving.
  navigator_ = new KeyNavigator([this](QWidget* from, bool forward, bool enter) { tabFrom(from, forward, enter); }, this);
  timer_.setParent(this);
  // The timer's ticks reach the procedure only while the window is open, since deliver drops them
  // otherwise.
  connect(&timer_, &QTimer::timeout, this, [this] { deliver(Event{Event::Kind::Timer}); });
}

// The lists' callbacks are left in place: a list may go before or after its
// window, so they only reach the window through guarded pointers.
QtControls::~QtControls() {
  // The guarded pointer is null if the dispatcher has already gone, so there is nothing left to
  // unregister.
  if (mnemonics_) mnemonics_->remove(this);
  // Balances a setOverrideCursor still in force, since setBusy pushes it at most once.
  if (busy_) QApplication::restoreOverrideCursor();
}

// A linear search by label; with duplicate labels the first control wins.
QtControls::Ctl* QtControls::find(std::string_view label) {
  for (auto& c : controls_)
    if (c->spec.label == label) return c.get();
  return nullptr;
}

const QtControls::Ctl* QtControls::find(std::string_view label) const {
  for (const auto& c : controls_)
    if (c->spec.label == label) return c.get();
  return nullptr;
}

// Matches a control's widget or any of its parts, so a radio button maps back to its option group.
QtControls::Ctl* QtControls::byWidget(const QObject* w) {
  for (auto& c : controls_) {
    if (c->widget == w) return c.get();
    for (auto* p : c->parts)
      if (p == w) return c.get();
  }
  return nullptr;
}

QWidget* QtControls::widget(std::string_view label) const {
  const Ctl* c = find(label);
  return c ? c->widget : nullptr;
}

// All Ctl records exist before any widget is made, so find sees every label, though a sheet's
// widget exists only for tabs made after it. Then prompts get buddies, backdrops are lowered,
// visibility is applied and the bound values are shown.
void QtControls::build(QWidget* surface, QToolBar* toolbar) {
  for (const auto& cs : spec_.controls) {
    auto c = std::make_unique<Ctl>();
    c->spec = cs;
    c->hidden = cs.hidden;
    // The window's alerts are attached to controls by label; a control may collect several.
    for (const auto& [label, key] : spec_.alerts)
      if (label == cs.label) c->alerts.push_back(key);
    controls_.push_back(std::move(c));
  }
  for (auto& c : controls_) {
    c->widget = make(*c, surface, toolbar);
    // Only controls with a widget get event wiring; a tab has none.
    if (c->widget) wire(*c);
  }
  // Prompts give their mnemonic to the control after them.
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    auto* label = qobject_cast<QLabel*>(controls_[i]->widget);
    if (!label || controls_[i]->spec.kind != ControlKind::Prompt) continue;
    // The buddy is the next control in spec order that takes the focus and has a widget; a prompt
    // with none after it gets no buddy and so no mnemonic.
    for (std::size_t j = i + 1; j < controls_.size(); ++j)
      if (takesFocus(controls_[j]->spec.kind) && controls_[j]->widget) {
        label->setBuddy(controls_[j]->widget);
        break;
      }
  }
  for (auto& c : controls_)
    if (c->widget && isBackdrop(c->spec.kind)) c->widget->lower();
  applyVisibility();
  display();
}

QSize QtControls::extent() const {
  QRect r;
  for (const auto& c : controls_)
    if (c->widget && !c->spec.inToolbar && c->spec.kind != ControlKind::Tab) r = r.united(c->widget->geometry());
  // Room for the surface controls, plus a margin of four units to the right and below.
  return QSize(r.right() + units_.x(4), r.bottom() + units_.y(4));
}

void QtControls::wire(Ctl& c) {
  // For an option group the events are watched on each radio button, not on the box.
  std::vector<QWidget*> targets = c.parts.empty() ? std::vector<QWidget*>{c.widget} : c.parts;
  bool browseKeys = false;
  // A list's browse keys are on only when it has an alert other than Character and CtrlApostrophe.
  for (auto k : c.alerts) browseKeys = browseKeys || (k != AlertKey::Character && k != AlertKey::CtrlApostrophe);
  for (auto* t : targets) {
    if (c.spec.kind == ControlKind::List || c.spec.kind == ControlKind::DropList) setBrowseKeys(t, browseKeys);
    highlighter_->watch(t);
    navigator_->watch(t);
    // Installed last, so it sees the events first: alert keys before the
    // navigator's.
    t->installEventFilter(this);
  }
}

// Checks the control's own flag, then its parents recursively; a parent label that is not found
// counts as shown. A control on a tab is shown only while that tab is current and not hidden and
// its sheet is shown: an entry on page 2 while page 1 is current gives false.
bool QtControls::visibleNow(const Ctl& c) const {
  if (c.hidden) return false;
  if (c.spec.parent.empty()) return true;
  const Ctl* p = find(c.spec.parent);
  if (!p) return true;
  if (p->spec.kind == ControlKind::Tab) {
    const Ctl* sheet = find(p->spec.parent);
    auto* tabs = sheet ? qobject_cast<QTabWidget*>(sheet->widget) : nullptr;
    if (tabs && tabs->currentIndex() != p->sheetIndex) return false;
    return !p->hidden && (!sheet || visibleNow(*sheet));
  }
  return visibleNow(*p);
}

void QtControls::applyVisibility() {
  for (auto& c : controls_)
    if (c->widget && c->spec.kind != ControlKind::Tab) c->widget->setVisible(visibleNow(*c));
}

void QtControls::refresh(Ctl& c) {
  const ControlSpec& s = c.spec;
  // Dirty is cleared even without a widget, so nothing stale is read back afterwards.
  c.dirty = false;
  if (!c.widget) return;
  switch (s.kind) {
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::Spin:
      // A control with no bound value keeps whatever it shows.
      if (!s.value) break;
      if (auto* e = qobject_cast<QLineEdit*>(c.widget)) {
        e->setText(qs(shownText(s)));
        // The caret goes to the start, so a long value shows from its beginning.
        e->setCursorPosition(0);
      } else if (auto* t = qobject_cast<QPlainTextEdit*>(c.widget)) {
        t->setPlainText(qs(shownText(s)));
      } else if (auto* sp = qobject_cast<QAbstractSpinBox*>(c.widget)) {
        sp->findChild<QLineEdit*>()->setText(qs(shownText(s)));
      }
      break;
    case ControlKind::String:
      if (s.value) static_cast<QLabel*>(c.widget)->setText(qs(shownText(s)));
      break;
    case ControlKind::Check:
      // Any nonzero number checks the box.
      if (s.value) static_cast<QCheckBox*>(c.widget)->setChecked(!boundNumber(s).isZero());
      break;
    case ControlKind::Option:
      if (s.value && c.radios) {
        Decimal v = boundNumber(s);
        for (std::size_t i = 0; i < s.options.size(); ++i)
          if (s.options[i].second == v) c.radios->button(int(i))->setChecked(true);
      }
      break;
    case ControlKind::Progress:
      if (s.value) {
        // The value is truncated to an integer, taken as 0 if it does not fit, then clamped: 150.7
        // shows as 100 and -3 as 0.
        auto n = boundNumber(s).truncated().toInt64().value_or(0);
        static_cast<QProgressBar*>(c.widget)->setValue(int(std::clamp<std::int64_t>(n, 0, 100)));
      }
      break;
    case ControlKind::List:
      if (c.list) c.list->refresh();
      break;
    case ControlKind::DropList:
      if (c.drop) c.drop->refresh();
      break;
    default:
      break;
  }
}

void QtControls::display() {
  // loading_ keeps the multi-line text's textChanged from marking controls dirty while values are
  // rewritten.
  loading_ = true;
  for (auto& c : controls_) refresh(*c);
  loading_ = false;
}

void QtControls::display(std::string_view label) {
  if (Ctl* c = find(label)) {
    loading_ = true;
    refresh(*c);
    loading_ = false;
  }
}

void QtControls::setText(std::string_view label, std::string_view utf8) {
  Ctl* c = find(label);
  if (!c) return;
  // The spec text is changed first, so text() and mnemonic lookups see the new text even for
  // controls without a widget.
  c->spec.text = std::string(utf8);
  QString t = qs(utf8);
  // A tab's text lives in its sheet's tab bar, at the page index kept when it was made.
  if (c->spec.kind == ControlKind::Tab) {
    Ctl* sheet = find(c->spec.parent);
    if (auto* tabs = sheet ? qobject_cast<QTabWidget*>(sheet->widget) : nullptr) tabs->setTabText(c->sheetIndex, t);
    return;
  }
  if (!c->widget) return;
  if (auto* l = qobject_cast<QLabel*>(c->widget)) {
    // For an image the text names the picture, drawn at the label's current size.
    if (c->spec.kind == ControlKind::Image) l->setPixmap(pictureFor(c->spec.text, ui_->folder(), l->size()));
    else l->setText(t);
  } else if (auto* b = qobject_cast<QAbstractButton*>(c->widget)) {
    b->setText(t);
  } else if (auto* g = qobject_cast<QGroupBox*>(c->widget)) {
    g->setTitle(t);
  } else if (auto* e = qobject_cast<QLineEdit*>(c->widget)) {
    // The new text is shown, not typed: loading_ and the cleared dirty flag keep it from being
    // read back as user input.
    loading_ = true;
    e->setText(t);
    loading_ = false;
    c->dirty = false;
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(c->widget)) {
    loading_ = true;
    p->setPlainText(t);
    loading_ = false;
    c->dirty = false;
  }
  // The procedure shows a progress text before slow work: paint it now.
  c->widget->repaint();
}

QString QtControls::typed(const Ctl& c) const {
  if (auto* e = qobject_cast<QLineEdit*>(c.widget)) return e->text();
  if (auto* t = qobject_cast<QPlainTextEdit*>(c.widget)) return t->toPlainText();
  if (auto* sp = qobject_cast<QAbstractSpinBox*>(c.widget)) return sp->text();
  // A widget of any other type reports the spec's text.
  if (auto* l = qobject_cast<QLabel*>(c.widget)) return l->text();
  return qs(c.spec.text);
}

std::string QtControls::text(std::string_view label) const {
  const Ctl* c = find(label);
  if (!c) return {};
  switch (c->spec.kind) {
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::Spin:
    case ControlKind::String:
      // Only typing kinds and strings are read back from the widget; every other kind reports its
      // spec text.
      return c->widget ? us(typed(*c)) : c->spec.text;
    default:
      return c->spec.text;
  }
}

void QtControls::setEnabled(std::string_view label, bool enabled) {
  Ctl* c = find(label);
  if (!c) return;
  // The flag is kept in the spec, so mnemonicTarget and enabled() honour it, including for tabs,
  // which have no widget.
  c->spec.disabled = !enabled;
  if (c->spec.kind == ControlKind::Tab) {
    Ctl* sheet = find(c->spec.parent);
    if (auto* tabs = sheet ? qobject_cast<QTabWidget*>(sheet->widget) : nullptr)
      tabs->setTabEnabled(c->sheetIndex, enabled);
  } else if (c->widget) {
    c->widget->setEnabled(enabled);
  }
}

void QtControls::setHidden(std::string_view label, bool hidden) {
  Ctl* c = find(label);
  if (!c) return;
  c->hidden = hidden;
  if (c->spec.kind == ControlKind::Tab) {
    Ctl* sheet = find(c->spec.parent);
    if (auto* tabs = sheet ? qobject_cast<QTabWidget*>(sheet->widget) : nullptr)
      tabs->setTabVisible(c->sheetIndex, !hidden);
  }
  // Visibility is reapplied so the controls under a hidden tab or group hide with it.
  applyVisibility();
}

bool QtControls::enabled(std::string_view label) const {
  const Ctl* c = find(label);
  return c && !c->spec.disabled;
}

bool QtControls::hidden(std::string_view label) const {
  const Ctl* c = find(label);
  return c && c->hidden;
}

QWidget* QtControls::focusTarget(Ctl& c) const {
  // An option group takes the focus on its checked radio, else its first radio, else the box.
  if (c.radios) {
    if (auto* b = c.radios->checkedButton()) return b;
    return c.parts.empty() ? c.widget : c.parts.front();
  }
  return c.widget;
}

void QtControls::setFocusTo(QWidget* w) {
  if (!w) return;
  // programmatic_ marks the focus change as made by code for its duration.
  programmatic_ = true;
  // Reached by the keyboard: a button shows its focus frame, as after Tab.
  w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  w->setFocus(Qt::TabFocusReason);
  programmatic_ = false;
}

void QtControls::focus(std::string_view label) {
  Ctl* c = find(label);
  if (!c) return;
  focused_ = std::string(label);
  // focusMoved_ lets enterByKey see that a handler moved the focus while an entry was being
  // committed, and stop there.
  focusMoved_ = true;
  if (QWidget* w = focusTarget(*c)) {
    programmatic_ = true;
    w->setFocus(Qt::OtherFocusReason);
    programmatic_ = false;
    // The caret after what the entry holds: a character handed on from a
    // list is followed by the next one typed, not put before it.
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->end(false);
  }
}

std::string QtControls::currentTab(std::string_view sheet) const {
  const Ctl* s = find(sheet);
  auto* tabs = s ? qobject_cast<QTabWidget*>(s->widget) : nullptr;
  if (!tabs) return {};
  // Returns the tab whose page is current, or an empty label when the sheet or such a tab is not
  // found.
  for (const auto& c : controls_)
    if (c->spec.kind == ControlKind::Tab && c->spec.parent == sheet && c->sheetIndex == tabs->currentIndex())
      return c->spec.label;
  return {};
}

void QtControls::selectTab(std::string_view sheet, std::string_view tab) {
  Ctl* s = find(sheet);
  Ctl* t = find(tab);
  auto* tabs = s ? qobject_cast<QTabWidget*>(s->widget) : nullptr;
  if (!tabs || !t) return;
  // A selection made by code delivers no NewSelection; visibility is applied here as well, since
  // currentChanged does not fire when the page was already current.
  programmatic_ = true;
  tabs->setCurrentIndex(t->sheetIndex);
  programmatic_ = false;
  applyVisibility();
}

void QtControls::opened() {
  // Runs once: a second call, or one after closing, does nothing. The companions start before
  // Opened is delivered.
  if (closed_ || open_) return;
  open_ = true;
  highlighter_->initialise();
  navigator_->initialise();
  highlighter_->rehighlight();
  deliver(Event{Event::Kind::Opened});
}

void QtControls::closed() {
  // After closing, deliver drops every event; the timer stops and the busy cursor is restored.
  closed_ = true;
  timer_.stop();
  setBusy(false);
}

void QtControls::deliver(const Event& e) {
  // Before opening only Opened gets through, and after closing nothing does; the handler runs
  // inside ui_->guard.
  if (closed_ || (!open_ && e.kind != Event::Kind::Opened)) return;
  ui_->guard([&] { events_->onEvent(*owner_, e); });
}

void QtControls::post(int code) {
  // Queued, so the posted event is delivered from the event loop after the current handler
  // returns.
  QMetaObject::invokeMethod(
      this,
      [this, code] {
        Event e{Event::Kind::Posted};
        e.code = code;
        deliver(e);
      },
      Qt::QueuedConnection);
}

void QtControls::setTimer(int hundredths) {
  // Zero or a negative interval stops the timer.
  if (hundredths <= 0) {
    timer_.stop();
    return;
  }
  // Hundredths of a second to milliseconds: 50 gives a 500 ms interval.
  timer_.start(hundredths * 10);
}

void QtControls::setBusy(bool busy) {
  // A repeated call with the same state does nothing, so the override cursor is pushed once and
  // restored once.
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

void QtControls::listChanged(std::string_view label) {
  // Reloads the list control from its data, with dirty cleared.
  if (Ctl* c = find(label)) refresh(*c);
}

}  // namespace tdx::rt
