// QtControls as the owner of a window's "&" mnemonics (qt_mnemonics.h):
// which control underlines a key, and what Alt and that key do to it.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

#include "runtime/control_values.h"
#include "runtime/qt/qt_controls.h"
#include "runtime/qt/qt_ui.h"
#include "runtime/qt/qt_window_host.h"

namespace tdx::rt {

// Keeps the host's mnemonic dispatcher in a guarded pointer so the destructor can unregister this
// owner, then registers these controls for keys pressed while the focus is within root.
void QtControls::takeMnemonics(QWidget* root) {
  mnemonics_ = &ui_->host().mnemonics();
  mnemonics_->add(root, this);
}

// Scans the controls in build order and returns the first usable match, so when two controls
// underline the same key the earlier one wins. An empty target means no control takes the key.
QtControls::MnemonicTarget QtControls::mnemonicTarget(QChar key) const {
  // Usable means the control has a widget, is not disabled in its spec or in Qt, and visibleNow
  // finds it and its parents shown, including being on the current page of a sheet.
  auto usable = [this](const Ctl& c) {
    return c.widget && !c.spec.disabled && c.widget->isEnabled() && visibleNow(c);
  };
  for (const auto& owned : controls_) {
    Ctl& c = *owned;
    switch (c.spec.kind) {
      case ControlKind::Tab: {
        // A tab has no widget of its own, so its own hidden and disabled flags are checked here,
        // and its sheet must be usable.
        const Ctl* sheet = find(c.spec.parent);
        if (!c.hidden && !c.spec.disabled && sheet && usable(*sheet) && mnemonicOf(QString::fromStdString(c.spec.text)) == key)
          return {&c, -1};
        break;
      }
      case ControlKind::Button:
      case ControlKind::Check:
      case ControlKind::Group:
        if (usable(c) && mnemonicOf(QString::fromStdString(c.spec.text)) == key) return {&c, -1};
        break;
      case ControlKind::Prompt: {
        auto* label = qobject_cast<QLabel*>(c.widget);
        QWidget* buddy = label ? label->buddy() : nullptr;
        // A prompt counts only while the buddy that build gave it is enabled and visible, since
        // that buddy is what gets the focus.
        if (usable(c) && buddy && buddy->isEnabled() && buddy->isVisible() &&
            mnemonicOf(QString::fromStdString(c.spec.text)) == key)
          return {&c, -1};
        break;
      }
      case ControlKind::Option:
        if (!usable(c)) break;
        if (mnemonicOf(QString::fromStdString(c.spec.text)) == key) return {&c, -1};
        // The group box's own title returns part -1; a radio button's text returns its index,
        // which activateMnemonic uses to click that button.
        for (std::size_t i = 0; i < c.spec.options.size(); ++i)
          if (mnemonicOf(QString::fromStdString(c.spec.options[i].first)) == key) return {&c, int(i)};
        break;
      default:
        break;
    }
  }
  return {};
}

// A window that is closed or not yet opened claims no key.
bool QtControls::ownsMnemonic(QChar key) const { return isOpen() && mnemonicTarget(key).control; }

// Returns false when the changed entry being left is refused, or when committing it closed the
// window or a handler moved the focus elsewhere; callers then do nothing more.
bool QtControls::enterByKey(Ctl& c) {
  Ctl* from = byWidget(QApplication::focusWidget());
  // Only a dirty typing control other than the target is committed; the target itself is not read
  // back here.
  if (from && from != &c && takesTypedText(from->spec.kind) && from->dirty) {
    if (!commit(*from, false) || !isOpen() || focusMoved_) return false;
  }
  setFocusTo(focusTarget(c));
  focused_ = c.spec.label;
  return true;
}

// The first tab stop on a tab or in a group, however deep.
QWidget* QtControls::firstStopWithin(const std::string& parent) {
  for (Ctl* c : tabOrder()) {
    for (const Ctl* p = c; p && !p->spec.parent.empty(); p = find(p->spec.parent))
      if (p->spec.parent == parent) return c->widget;
  }
  return nullptr;
}

void QtControls::activateMnemonic(QChar key) {
  MnemonicTarget t = mnemonicTarget(key);
  if (!t.control) return;
  Ctl& c = *t.control;
  switch (c.spec.kind) {
    case ControlKind::Button:
      // As a click: the focus stays where it is.
      press(c);
      break;
    case ControlKind::Tab: {
      Ctl* sheet = find(c.spec.parent);
      // The page is switched before the focus moves, so the control entered is on the page now
      // shown.
      if (auto* tabs = sheet ? qobject_cast<QTabWidget*>(sheet->widget) : nullptr) tabs->setCurrentIndex(c.sheetIndex);
      if (Ctl* first = byWidget(firstStopWithin(c.spec.label))) enterByKey(*first);
      break;
    }
    case ControlKind::Group:
      if (Ctl* first = byWidget(firstStopWithin(c.spec.label))) enterByKey(*first);
      break;
    case ControlKind::Prompt:
      if (Ctl* buddy = byWidget(static_cast<QLabel*>(c.widget)->buddy())) enterByKey(*buddy);
      break;
    case ControlKind::Check:
      // The box is clicked only once the focus has reached it, so a refused entry leaves the check
      // unchanged.
      if (enterByKey(c)) static_cast<QCheckBox*>(c.widget)->click();
      break;
    case ControlKind::Option:
      // With part -1 the focus goes to the checked radio, or the first one, and nothing is
      // clicked. Otherwise the named radio is focused and clicked, and idClicked stores its value.
      if (!enterByKey(c) || t.part < 0 || !c.radios) break;
      if (QAbstractButton* b = c.radios->button(t.part)) {
        setFocusTo(b);
        b->click();
      }
      break;
    default:
      break;
  }
}

}  // namespace tdx::rt
