/*
 * Builds the main window as a QMainWindow around an MDI area, with a menu bar built from the
 * spec's MenuSpec tree, a toolbar filled by QtControls, and a status bar split into zones. Calls
 * that name a label look first in the menu actions collected while building and then pass to the
 * controls. The frame registers with the host's mnemonic keys so that Alt keys can reach its menu
 * bar. An event filter on the window turns system close requests into CloseRequest events. close()
 * saves the position and hides the window, and the destructor unregisters the frame and deletes
 * the window later.
 */
#include "runtime/qt/qt_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "runtime/qt/qt_icons.h"
#include "runtime/qt/qt_positions.h"
#include "runtime/qt/qt_text.h"
#include "runtime/qt/qt_ui.h"
#include "runtime/qt/qt_window.h"
#include "runtime/qt/qt_window_host.h"

namespace tdx::rt {

QtFrame::QtFrame(QtUi& ui, QtWindowHost& host, const FrameSpec& spec, WindowEvents& events)
    : ui_(&ui), spec_(spec), controls_(std::make_unique<QtControls>(ui, spec, *this, events)) {
  window_ = new QMainWindow;
  window_->setWindowTitle(qs(spec.title));
  if (!spec.icon.empty()) window_->setWindowIcon(iconFor(spec.icon, ui.folder()));
  area_ = new QMdiArea(window_);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  window_->setCentralWidget(area_);

  // The menu bar in the frame's own font, as its window describes it.
  window_->menuBar()->setFont(controls_->font());
  // The top level of the menu spec is added straight to the menu bar; buildMenu recurses for
  // submenus.
  buildMenu(window_->menuBar(), spec.menu, true);

  auto* toolbar = window_->addToolBar(QStringLiteral("Orodja"));
  toolbar->setMovable(false);
  toolbar->setFont(controls_->font());
  controls_->build(nullptr, toolbar);

  QStatusBar* bar = window_->statusBar();
  bar->setFont(controls_->font());
  const DialogUnits& u = controls_->units();
  // The first zone takes all the width the others leave (stretch 1). Each later zone is a sunken
  // permanent label, and its width is given in dialogue units. Example: a width of 40 at 6 px per
  // character gives a minimum of 60 px. A width of zero or less sets no minimum.
  for (std::size_t i = 0; i < spec.statusZones.size(); ++i) {
    auto* zone = new QLabel(bar);
    zone->setMargin(2);
    int width = spec.statusZones[i];
    if (i == 0) {
      bar->addWidget(zone, 1);
    } else {
      if (width > 0) zone->setMinimumWidth(u.x(width));
      zone->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      bar->addPermanentWidget(zone);
    }
    zones_.push_back(zone);
  }
  // setStatus counts zones from 1, so the spec's text goes to the first label.
  if (!spec.statusText.empty()) setStatus(1, spec.statusText);

  // Without a size in the spec the window is 500 by 300 units. With 6 by 13 px units that is 750
  // by 488 px (300 * 13 / 8 = 487.5, rounded up).
  window_->resize(u.size(spec.width > 0 ? spec.width : 500, spec.height > 0 ? spec.height : 300));
  window_->installEventFilter(this);
  mnemonics_ = &host.mnemonics();
  mnemonics_->add(window_, this);
  // The saved position is restored before the host is told of the frame and before the window is
  // shown. The return value says whether to show it maximised.
  bool maximised = restorePosition(window_, ui.positions(), spec.positionName, spec.resizable, u);
  host.frameOpened(this);
  showPlaced(window_, maximised);
  window_->activateWindow();
  // Queued, so opened() runs from the event loop after the constructor has returned. Until then
  // hasOpened() is false, and the event filter sends no GainFocus or Resized events.
  QMetaObject::invokeMethod(controls_.get(), [c = controls_.get()] { c->opened(); }, Qt::QueuedConnection);
}

QtFrame::~QtFrame() {
  // mnemonics_ is a QPointer, so the frame is not unregistered from a key handler that has already
  // been destroyed.
  if (mnemonics_) mnemonics_->remove(this);
  controls_->closed();
  if (window_) {
    // The filter is removed before the hide, so no event from the window reaches a frame being
    // destroyed. The window itself is deleted later, from the event loop.
    window_->removeEventFilter(this);
    window_->hide();
    window_->deleteLater();
  }
  controls_.reset();
}

// bar is a QMenuBar when top is true and a QMenu otherwise, and the cast depends on that flag.
void QtFrame::buildMenu(QWidget* bar, const std::vector<MenuSpec>& items, bool top) {
  for (const auto& item : items) {
    if (item.menu) {
      QMenu* menu = top ? static_cast<QMenuBar*>(bar)->addMenu(qs(item.text)) : static_cast<QMenu*>(bar)->addMenu(qs(item.text));
      buildMenu(menu, item.items, false);
      if (!item.message.empty()) menu->menuAction()->setStatusTip(qs(item.message));
      if (item.windowList) {
        // For a window list, the spec's own items are counted here. Each time the menu opens,
        // everything after them is rebuilt from the open child windows.
        std::size_t fixed = item.items.size();
        QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu, fixed] { fillWindowList(menu, fixed); });
      }
      continue;
    }
    QString text = qs(item.text);
    // The shortcut is shown beside the item; the key itself is the
    // system's (Alt-F4 closes the frame window anyway).
    if (!item.shortcut.empty()) text += QLatin1Char('\t') + qs(item.shortcut);
    QAction* a = new QAction(text, bar);
    if (!item.icon.empty()) a->setIcon(iconFor(item.icon, ui_->folder()));
    if (!item.message.empty()) a->setStatusTip(qs(item.message));
    a->setEnabled(!item.disabled);
    std::string label = item.label;
    // The label is copied into the lambda because the spec item need not outlive the action. An
    // item with an empty label still delivers Pressed with an empty label; it just cannot be
    // looked up.
    QObject::connect(a, &QAction::triggered, this,
                     [this, label] { controls_->deliver(Event{Event::Kind::Pressed, label}); });
    bar->addAction(a);
    // When two items share a label, the later one replaces the earlier in the map.
    if (!label.empty()) actions_[label] = a;
  }
}

QAction* QtFrame::menuAction(QChar key) const {
  // Only top-level menu bar entries are searched, and only visible, enabled ones; the first one
  // whose mnemonic matches wins. There is nothing to find once the window is gone or the frame is
  // closed.
  if (!window_ || !open_) return nullptr;
  for (QAction* a : window_->menuBar()->actions())
    if (a->isVisible() && a->isEnabled() && mnemonicOf(a->text()) == key) return a;
  return nullptr;
}

bool QtFrame::ownsMnemonic(QChar key) const { return menuAction(key) != nullptr; }

void QtFrame::activateMnemonic(QChar key) {
  QAction* a = menuAction(key);
  if (!a) return;
  // An entry with a submenu opens it in the menu bar; a plain entry runs at once.
  if (a->menu()) window_->menuBar()->setActiveAction(a);
  else a->trigger();
}

bool QtFrame::openMenuBar(bool open) {
  // Returns false when the frame is closed or the menu bar is empty. With open false nothing is
  // opened, and the result only tells whether a menu bar is there.
  if (!window_ || !open_ || window_->menuBar()->actions().isEmpty()) return false;
  if (open) window_->menuBar()->setActiveAction(window_->menuBar()->actions().front());
  return true;
}

void QtFrame::fillWindowList(QMenu* menu, std::size_t fixedItems) {
  auto all = menu->actions();
  // Removes the separator and the window entries from the last time the menu was shown, leaving
  // the fixed items.
  for (qsizetype i = qsizetype(fixedItems); i < all.size(); ++i) {
    menu->removeAction(all[i]);
    all[i]->deleteLater();
  }
  auto subs = area_->subWindowList(QMdiArea::CreationOrder);
  bool first = true;
  int n = 0;
  for (QMdiSubWindow* sub : subs) {
    if (!sub->isVisible()) continue;
    // The separator is added only if at least one child window is visible.
    if (first) {
      menu->addSeparator();
      first = false;
    }
    ++n;
    // Numbering starts at 1 and counts visible windows only. The "&" makes each number that
    // entry's mnemonic, e.g. "&1 Customers".
    QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(n).arg(sub->windowTitle()));
    a->setCheckable(true);
    a->setChecked(sub == area_->activeSubWindow());
    // A QPointer, so choosing the entry after its window has closed does nothing.
    QPointer<QMdiSubWindow> target = sub;
    QObject::connect(a, &QAction::triggered, this, [this, target] {
      if (target) area_->setActiveSubWindow(target);
    });
  }
}

QAction* QtFrame::action(std::string_view label) const {
  auto it = actions_.find(label);
  return it == actions_.end() ? nullptr : it->second;
}

void QtFrame::setText(std::string_view label, std::string_view utf8) {
  // A menu action wins over a control with the same label. The same order holds in text,
  // setEnabled, setHidden, enabled and hidden.
  if (QAction* a = action(label)) a->setText(qs(utf8));
  else controls_->setText(label, utf8);
}

std::string QtFrame::text(std::string_view label) const {
  if (QAction* a = action(label)) return us(a->text());
  return controls_->text(label);
}

void QtFrame::setTitle(std::string_view utf8) {
  if (window_) window_->setWindowTitle(qs(utf8));
}

void QtFrame::setEnabled(std::string_view label, bool enabled) {
  if (QAction* a = action(label)) a->setEnabled(enabled);
  else controls_->setEnabled(label, enabled);
}

void QtFrame::setHidden(std::string_view label, bool hidden) {
  if (QAction* a = action(label)) a->setVisible(!hidden);
  else controls_->setHidden(label, hidden);
}

bool QtFrame::enabled(std::string_view label) const {
  if (QAction* a = action(label)) return a->isEnabled();
  return controls_->enabled(label);
}

bool QtFrame::hidden(std::string_view label) const {
  if (QAction* a = action(label)) return !a->isVisible();
  return controls_->hidden(label);
}

int QtFrame::popup(std::string_view items) { return runPopup(window_, items); }

void QtFrame::setStatus(int zone, std::string_view utf8) {
  // Zones are numbered from 1. A number out of range is ignored here, and status() returns an
  // empty string for it.
  if (zone < 1 || zone > int(zones_.size())) return;
  zones_[std::size_t(zone - 1)]->setText(qs(utf8));
}

std::string QtFrame::status(int zone) const {
  if (zone < 1 || zone > int(zones_.size())) return {};
  return us(zones_[std::size_t(zone - 1)]->text());
}

void QtFrame::cascade() { area_->cascadeSubWindows(); }

std::vector<std::string> QtFrame::childTitles() const {
  std::vector<std::string> out;
  for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder))
    if (sub->isVisible()) out.push_back(us(sub->windowTitle()));
  return out;
}

// index counts from 0 over visible child windows in creation order, the same order childTitles
// reports. An index out of range does nothing.
void QtFrame::activateChild(int index) {
  int n = 0;
  for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder)) {
    if (!sub->isVisible()) continue;
    if (n++ == index) {
      area_->setActiveSubWindow(sub);
      return;
    }
  }
}

void QtFrame::close() {
  // A second call does nothing. The position is saved while the window still exists and before it
  // is hidden.
  if (!open_) return;
  open_ = false;
  if (window_) savePosition(window_, ui_->positions(), spec_.positionName, spec_.resizable, controls_->units());
  controls_->closed();
  // Set before the hide so that a later Close event on the window passes through the filter
  // instead of becoming another CloseRequest.
  closing_ = true;
  if (window_) window_->hide();
}

bool QtFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::Close:
      if (!closing_) {
        // The system menu and Alt-F4: the frame decides how it closes.
        event->ignore();
        // Queued, so the frame's handler runs after the close event has been delivered and
        // ignored, not inside it.
        QMetaObject::invokeMethod(this, [this] { controls_->deliver(Event{Event::Kind::CloseRequest}); },
                                  Qt::QueuedConnection);
        return true;
      }
      break;
    case QEvent::WindowActivate:
      if (controls_->hasOpened()) controls_->deliver(Event{Event::Kind::GainFocus});
      break;
    case QEvent::Resize:
      // Queued, so the text is rehighlighted and Resized is delivered after Qt has finished laying
      // out the new size.
      if (controls_->hasOpened())
        QMetaObject::invokeMethod(
            this,
            [this] {
              controls_->highlighter().rehighlight();
              controls_->deliver(Event{Event::Kind::Resized});
            },
            Qt::QueuedConnection);
      break;
    default:
      break;
  }
  return false;
}

}  // namespace tdx::rt
