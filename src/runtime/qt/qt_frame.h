/*
 * Declares QtFrame, which implements the runtime's Frame interface and MnemonicOwner with Qt
 * widgets. The frame owns its QtControls, which hold the toolbar controls and deliver its events.
 * It also keeps a map from labels to the menu actions it built, and guarded pointers to its window
 * and to the host's mnemonic keys.
 */
#pragma once
// The main frame on the screen: a main window with the menu bar, the
// toolbar, the status bar in zones and the area of the child windows.

#include "runtime/qt/qt_host.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <map>
#include <memory>

#include "runtime/frame.h"
#include "runtime/qt/qt_controls.h"
#include "runtime/qt/qt_mnemonics.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;

namespace tdx::rt {

class QtUi;
class QtWindowHost;

// Lives from construction until deletion. close() only hides the window, and isOpen() then reports
// false.
class QtFrame : public QObject, public Frame, public MnemonicOwner {
 public:
  QtFrame(QtUi& ui, QtWindowHost& host, const FrameSpec& spec, WindowEvents& events);
  ~QtFrame() override;

  void display() override { controls_->display(); }
  void display(std::string_view label) override { controls_->display(label); }
  void setText(std::string_view label, std::string_view utf8) override;
  std::string text(std::string_view label) const override;
  void setTitle(std::string_view utf8) override;
  void setStatus(std::string_view utf8) override { setStatus(1, utf8); }
  void setEnabled(std::string_view label, bool enabled) override;
  void setHidden(std::string_view label, bool hidden) override;
  bool enabled(std::string_view label) const override;
  bool hidden(std::string_view label) const override;
  void setAlert(std::string_view label, AlertKey key) override { controls_->setAlert(label, key); }
  void focus(std::string_view label) override { controls_->focus(label); }
  std::string focused() const override { return controls_->focused(); }
  // A frame has no tabs: currentTab is always empty and selectTab does nothing. acceptAll always
  // succeeds, and listChanged is ignored.
  std::string currentTab(std::string_view) const override { return {}; }
  void selectTab(std::string_view, std::string_view) override {}
  bool acceptAll() override { return true; }
  void post(int code) override { controls_->post(code); }
  void setTimer(int hundredths) override { controls_->setTimer(hundredths); }
  int popup(std::string_view items) override;
  void setBusy(bool busy) override { controls_->setBusy(busy); }
  void listChanged(std::string_view) override {}
  void close() override;
  bool isOpen() const override { return open_; }

  void setStatus(int zone, std::string_view utf8) override;
  std::string status(int zone) const override;
  void cascade() override;
  std::vector<std::string> childTitles() const override;
  void activateChild(int index) override;

  // May return null, since window_ is a QPointer that clears when the window is deleted.
  QMainWindow* window() const { return window_; }
  QMdiArea* area() const { return area_; }
  QAction* action(std::string_view label) const;
  QtControls& controls() { return *controls_; }

  // The menu bar's mnemonics, when the window in front has none for the key.
  bool ownsMnemonic(QChar key) const override;
  void activateMnemonic(QChar key) override;
  bool openMenuBar(bool open) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenu(QWidget* bar, const std::vector<MenuSpec>& items, bool top);
  void fillWindowList(QMenu* menu, std::size_t fixedItems);
  QAction* menuAction(QChar key) const;
  QtUi* ui_;
  FrameSpec spec_;
  // Set in the constructor; a QPointer so the destructor can tell whether the key handler still
  // exists.
  QPointer<MnemonicKeys> mnemonics_;
  std::unique_ptr<QtControls> controls_;
  QPointer<QMainWindow> window_;
  // Owned by the window as its central widget, never deleted by the frame.
  QMdiArea* area_ = nullptr;
  // The status bar labels in order: index 0 is zone 1, the zone that stretches.
  std::vector<QLabel*> zones_;
  // std::less<> lets action() look up by string_view without building a std::string.
  std::map<std::string, QAction*, std::less<>> actions_;
  // Cleared only by close(); menu mnemonics and openMenuBar are refused once it is false.
  bool open_ = true;
  // Set by close(), so Close events on the window are no longer intercepted.
  bool closing_ = false;
};

}  // namespace tdx::rt
