#pragma once
// The "&" mnemonics of every window: Alt and the underlined letter or digit
// act on the control that shows it in the window the user is in, and only
// when that window has none, on the frame's menu bar.
//
// Qt's own mnemonic shortcuts belong to the top-level window, and a child
// window of the frame is not one: the frame's menu "&1) Datoteka" and the
// items browser's tab "&1) Zdravila" would both answer Alt+1, and Qt acts
// on neither. So the window host takes Alt+key before Qt's shortcuts do
// (the shortcut-override event), asks the owners along the focus chain,
// innermost first, and acts on the first that has the key.
//
// F10 opens the frame's first menu from anywhere in the frame, so that the
// menu stays in reach of the keyboard while a child window owns Alt+1.

#include "runtime/qt/qt_host.h"

#include <QObject>
#include <QPointer>
#include <vector>

class QKeyEvent;
class QWidget;

namespace tdx::rt {

// What has mnemonics: a window's controls, the frame's menu bar.
class MnemonicOwner {
 public:
  virtual ~MnemonicOwner() = default;
  // A visible, enabled control (or menu) of this owner underlines `key`.
  virtual bool ownsMnemonic(QChar key) const = 0;
  virtual void activateMnemonic(QChar key) = 0;
  // F10: whether the owner has a menu bar, and with `open` set, open its
  // first menu.
  virtual bool openMenuBar(bool open) {
    (void)open;
    return false;
  }
};

// The letter or digit a mnemonic text underlines ("&Dodaj" -> 'D'), upper
// case; a null character when there is none.
QChar mnemonicOf(const QString& text);

class MnemonicKeys : public QObject {
  Q_OBJECT
 public:
  explicit MnemonicKeys(QObject* parent = nullptr);
  ~MnemonicKeys() override;

  // `root` is the widget that holds the owner's controls (a window's
  // content, the frame's main window); it unregisters when destroyed.
  void add(QWidget* root, MnemonicOwner* owner);
  void remove(MnemonicOwner* owner);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QPointer<QWidget> root;
    MnemonicOwner* owner;
  };
  // The owner that takes a key event reaching `receiver`, or nullptr.
  MnemonicOwner* ownerFor(const QKeyEvent& key, QWidget* receiver) const;
  std::vector<Entry> owners_;
};

}  // namespace tdx::rt
