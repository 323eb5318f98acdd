// The keys and the focus of a window's controls: alert keys, Tab and Enter
// from control to control, a changed entry accepted (or refused) when it is
// left, buttons pressed, every entry accepted at once (QtControls::acceptAll).
#include "runtime/qt/qt_controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>

#include "runtime/control_values.h"
#include "runtime/qt/qt_list_control.h"
#include "runtime/qt/qt_text.h"
#include "runtime/qt/qt_ui.h"
#include "runtime/qt/qt_widget_roles.h"

namespace tdx::rt {

// setAlert never adds a key twice, so the list holds each key at most once.
bool QtControls::alerted(const Ctl& c, AlertKey key) const {
  return std::find(c.alerts.begin(), c.alerts.end(), key) != c.alerts.end();
}

void QtControls::setAlert(std::string_view label, AlertKey key) {
  Ctl* c = find(label);
  // An unknown label or an already registered key adds nothing.
  if (!c || alerted(*c, key)) return;
  c->alerts.push_back(key);
  // Any key but Character and CtrlApostrophe on a list or drop list gives it browse keys, so the
  // key navigator leaves its Enter and arrows alone and plain Enter presses the default button
  // instead.
  bool browse = key != AlertKey::Character && key != AlertKey::CtrlApostrophe;
  if (browse && (c->spec.kind == ControlKind::List || c->spec.kind == ControlKind::DropList) && c->widget)
    setBrowseKeys(c->widget, true);
}

void QtControls::alert(Ctl& c, AlertKey key, char32_t ch) {
  // A key the control has not registered produces no event.
  if (!alerted(c, key)) return;
  Event e{Event::Kind::Alert, c.spec.label};
  e.key = key;
  e.character = ch;
  deliver(e);
}

// Stops keep the order of controls_; disabled, skipped, toolbar, hidden and focus-refusing
// controls are left out.
std::vector<QtControls::Ctl*> QtControls::tabOrder() {
  std::vector<Ctl*> out;
  for (auto& c : controls_)
    if (c->widget && takesFocus(c->spec.kind) && !c->spec.disabled && !c->spec.skip && !c->spec.inToolbar &&
        visibleNow(*c))
      out.push_back(c.get());
  return out;
}

bool QtControls::commit(Ctl& c, bool) {
  if (takesTypedText(c.spec.kind)) {
    std::string t = us(typed(c));
    // With a bound value the text must pass storeTyped; without one it is kept in spec.text.
    if (c.spec.value) {
      if (!storeTyped(c.spec, t)) {
        ui_->beep();
        loading_ = true;
        refresh(c);
        loading_ = false;
        // Back to the refused entry once the focus change in progress is
        // over.
        QPointer<QWidget> w = focusTarget(c);
        std::string label = c.spec.label;
        QMetaObject::invokeMethod(
            this,
            [this, w, label] {
              if (w) setFocusTo(w);
              focused_ = label;
            },
            Qt::QueuedConnection);
        // Setting focused_ now means the refused entry's FocusIn, when the queued call runs, does
        // not count as the user entering it and sends no Selected.
        focused_ = c.spec.label;
        return false;
      }
    } else {
      c.spec.text = t;
    }
    loading_ = true;
    refresh(c);
    loading_ = false;
  }
  // Cleared so callers can tell afterwards whether the Accepted handler moved the focus itself.
  focusMoved_ = false;
  deliver(Event{Event::Kind::Accepted, c.spec.label});
  // Reports false if a handler closed the window.
  return isOpen();
}

void QtControls::tabFrom(QWidget* from, bool forward, bool enter) {
  Ctl* c = byWidget(from);
  // An entry is committed only when changed, or on Enter, which accepts it even unchanged.
  if (c && takesTypedText(c->spec.kind) && (c->dirty || enter)) {
    // Tabbing stops if the entry was refused, the window closed, or the Accepted handler already
    // moved the focus.
    if (!commit(*c, enter) || !isOpen() || focusMoved_) return;
  }
  auto order = tabOrder();
  if (order.empty()) return;
  // place gives a control's index in controls_, or -1 for a widget that is no control, so
  // nextTabStop can start from the source's position.
  auto place = [this](const Ctl* x) {
    for (std::size_t i = 0; i < controls_.size(); ++i)
      if (controls_[i].get() == x) return int(i);
    return -1;
  };
  Ctl* next = nextTabStop(order, place(c), place, forward);
  setFocusTo(focusTarget(*next));
  // Recording the target means its FocusIn raises no Selected event.
  focused_ = next->spec.label;
}

void QtControls::press(Ctl& c) {
  // A disabled or hidden control cannot be pressed.
  if (c.spec.disabled || !visibleNow(c)) return;
  // A control still holding typed text is left first (a toolbar button
  // or a mnemonic does not take the focus from it).
  for (auto& other : controls_) {
    if (other.get() != &c && other->dirty && takesTypedText(other->spec.kind)) {
      // A refused entry or a closed window cancels the press.
      if (!commit(*other, false) || !isOpen()) return;
    }
  }
  deliver(Event{Event::Kind::Pressed, c.spec.label});
}

// Walks enabled, visible value controls in controls_ order, storing changed typed text and sending
// Accepted with acceptingAll set; true only if every one got through.
bool QtControls::acceptAll() {
  for (auto& c : controls_) {
    if (!c->widget || !editsValue(c->spec.kind) || c->spec.disabled || !visibleNow(*c)) continue;
    if (c->dirty && takesTypedText(c->spec.kind)) {
      if (!storeTyped(c->spec, us(typed(*c)))) {
        ui_->beep();
        loading_ = true;
        refresh(*c);
        loading_ = false;
        // On a refused entry its stored value is shown again, focus goes there, and later controls
        // stay unaccepted.
        focus(c->spec.label);
        return false;
      }
      loading_ = true;
      refresh(*c);
      loading_ = false;
    }
    focusMoved_ = false;
    Event e{Event::Kind::Accepted, c->spec.label};
    e.acceptingAll = true;
    deliver(e);
    // A handler that closes the window or moves the focus ends the walk.
    if (!isOpen() || focusMoved_) return false;
  }
  return true;
}

bool QtControls::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
      if (Ctl* c = byWidget(watched)) {
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Entered by the user; not a focus the procedure set, nor one given
        // back after a message box or a pop-up.
        bool entered = c->spec.label != focused_ && reason != Qt::ActiveWindowFocusReason &&
                       reason != Qt::PopupFocusReason && reason != Qt::OtherFocusReason && isOpen();
        // Updated on every FocusIn, so a repeated FocusIn on the same control raises no second
        // Selected.
        focused_ = c->spec.label;
        if (entered) {
          // Queued so Selected is delivered after the focus change completes rather than inside
          // the filter.
          QMetaObject::invokeMethod(
              this, [this, label = c->spec.label] { deliver(Event{Event::Kind::Selected, label}); },
              Qt::QueuedConnection);
        }
      }
      break;
    case QEvent::FocusOut: {
      Ctl* c = byWidget(watched);
      auto reason = static_cast<QFocusEvent*>(event)->reason();
      // A message box or a pop-up taking the focus for a moment leaves the
      // entry as it is.
      if (c && c->dirty && !programmatic_ && reason != Qt::ActiveWindowFocusReason &&
          reason != Qt::PopupFocusReason && isOpen())
        commit(*c, false);
      break;
    }
    case QEvent::KeyPress: {
      Ctl* c = byWidget(watched);
      if (!c || !isOpen()) break;
      auto* k = static_cast<QKeyEvent*>(event);
      const auto mods = k->modifiers() & ~Qt::KeypadModifier;
      // A character typed ahead on a control the focus has since left (a
      // list that handed the first one on to its locator entry) goes where
      // the focus is now, after the one before it.
      if (QWidget* now = QApplication::focusWidget();
          now && now != watched && !(mods & (Qt::ControlModifier | Qt::AltModifier)) && !k->text().isEmpty() &&
          k->text().at(0).isPrint() && byWidget(now) && byWidget(now) != c) {
        // The copy goes to the focused control; returning true keeps the watched control from
        // handling the original too.
        QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), ushort(k->count()));
        QApplication::sendEvent(now, &copy);
        return true;
      }
      const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
      if (enter && mods == Qt::NoModifier) {
        // Plain Enter presses a button rather than moving on.
        if (c->spec.kind == ControlKind::Button) {
          press(*c);
          return true;
        }
        // On a list with browse keys, Enter presses the first visible, enabled default button in
        // controls_ order.
        if ((c->spec.kind == ControlKind::List || c->spec.kind == ControlKind::DropList) && hasBrowseKeys(c->widget)) {
          for (auto& d : controls_)
            if (d->spec.kind == ControlKind::Button && d->spec.defaultButton && visibleNow(*d) && !d->spec.disabled) {
              press(*d);
              return true;
            }
        }
      }
      // Ctrl+apostrophe is matched by key code or by the typed text.
      AlertKey key;
      bool isAlert = true;
      if (enter && mods == Qt::ControlModifier) key = AlertKey::CtrlEnter;
      else if (k->key() == Qt::Key_Insert && mods == Qt::NoModifier) key = AlertKey::Insert;
      else if (k->key() == Qt::Key_Delete && mods == Qt::NoModifier) key = AlertKey::Delete;
      else if (k->key() == Qt::Key_Menu) key = AlertKey::ContextMenu;
      else if ((mods & Qt::ControlModifier) && (k->key() == Qt::Key_Apostrophe || k->text() == "'"))
        key = AlertKey::CtrlApostrophe;
      else isAlert = false;
      if (isAlert) {
        // An alert key the control has not registered is not consumed.
        if (!alerted(*c, key)) break;
        alert(*c, key);
        return true;
      }
      // A printable character without Ctrl or Alt becomes a Character alert carrying its first
      // code point.
      if (alerted(*c, AlertKey::Character) && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        QString t = k->text();
        if (!t.isEmpty() && t.at(0).isPrint()) {
          alert(*c, AlertKey::Character, char32_t(t.toUcs4().value(0)));
          return true;
        }
      }
      break;
    }
    case QEvent::MouseButtonDblClick: {
      Ctl* c = byWidget(watched);
      // Controls that have a list object get no double-click or context-menu alert from this
      // filter.
      if (c && alerted(*c, AlertKey::DoubleClick) && !c->list) {
        alert(*c, AlertKey::DoubleClick);
        return true;
      }
      break;
    }
    case QEvent::ContextMenu: {
      Ctl* c = byWidget(watched);
      if (!c || c->list) break;
      auto* cm = static_cast<QContextMenuEvent*>(event);
      // A context menu from the keyboard maps to ContextMenu, one from the mouse to RightClick.
      AlertKey key = cm->reason() == QContextMenuEvent::Keyboard ? AlertKey::ContextMenu : AlertKey::RightClick;
      if (alerted(*c, key)) {
        alert(*c, key);
        return true;
      }
      break;
    }
    default:
      break;
  }
  // Anything not consumed above still reaches the widget.
  return false;
}

}  // namespace tdx::rt
