#include "runtime/qt/qt_mnemonics.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <algorithm>

namespace tdx::rt {

namespace {

// Alt (with or without Shift) and a letter or digit: the key a mnemonic
// underlines; a null character for any other key.
QChar mnemonicKey(const QKeyEvent& k) {
  const auto mods = k.modifiers() & ~Qt::KeypadModifier;
  if (mods != Qt::AltModifier && mods != (Qt::AltModifier | Qt::ShiftModifier)) return {};
  const int key = k.key();
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return QChar(key);
  // Letters beyond ASCII (Č, Š, Ž) come as their text.
  const QString t = k.text();
  if (t.size() == 1 && t.at(0).isLetterOrNumber()) return t.at(0).toUpper();
  return {};
}

bool isMenuKey(const QKeyEvent& k) {
  return k.key() == Qt::Key_F10 && (k.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

QChar mnemonicOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text.at(i) != QLatin1Char('&')) continue;
    if (text.at(i + 1) == QLatin1Char('&')) {
      ++i;  // "&&" is an ampersand shown
      continue;
    }
    return text.at(i + 1).toUpper();
  }
  return {};
}

MnemonicKeys::MnemonicKeys(QObject* parent) : QObject(parent) {
  if (qApp) qApp->installEventFilter(this);
}

MnemonicKeys::~MnemonicKeys() {
  if (qApp) qApp->removeEventFilter(this);
}

void MnemonicKeys::add(QWidget* root, MnemonicOwner* owner) {
  remove(owner);
  owners_.push_back({root, owner});
  connect(root, &QObject::destroyed, this, [this, owner] { remove(owner); });
}

void MnemonicKeys::remove(MnemonicOwner* owner) {
  owners_.erase(std::remove_if(owners_.begin(), owners_.end(), [owner](const Entry& e) { return e.owner == owner; }),
                owners_.end());
}

MnemonicOwner* MnemonicKeys::ownerFor(const QKeyEvent& key, QWidget* receiver) const {
  // An open menu or pop-up list takes its own keys.
  if (QApplication::activePopupWidget()) return nullptr;
  const bool menu = isMenuKey(key);
  const QChar c = menu ? QChar() : mnemonicKey(key);
  if (!menu && c.isNull()) return nullptr;
  QWidget* w = receiver;
  if (w->isWindow() && w->focusWidget()) {
    w = w->focusWidget();
  } else if (w->isWindow()) {
    // No control has the focus (a window just activated): its own
    // controls first, a frame's active child window's before the frame's.
    if (auto* area = w->findChild<QMdiArea*>(); area && area->activeSubWindow()) {
      w = area->activeSubWindow()->widget();
    } else {
      for (const Entry& e : owners_)
        if (e.root && e.root != receiver && e.root->window() == receiver) w = e.root;
    }
  }
  for (; w; w = w->parentWidget()) {
    for (const Entry& e : owners_) {
      if (e.root != w) continue;
      if (menu ? e.owner->openMenuBar(false) : e.owner->ownsMnemonic(c)) return e.owner;
    }
    if (w->isWindow()) break;
  }
  return nullptr;
}

// The key as it reaches a widget (the focus widget, or the window when
// nothing in it has the focus); the same event on its way through the
// platform's window object is left alone.
bool MnemonicKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
  auto* receiver = qobject_cast<QWidget*>(watched);
  if (!receiver) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  MnemonicOwner* owner = ownerFor(*key, receiver);
  if (!owner) return false;
  // The override keeps the key from Qt's shortcuts; the press that follows
  // acts.
  key->accept();
  if (event->type() == QEvent::KeyPress) {
    if (isMenuKey(*key)) owner->openMenuBar(true);
    else owner->activateMnemonic(mnemonicKey(*key));
  }
  return true;
}

}  // namespace tdx::rt
