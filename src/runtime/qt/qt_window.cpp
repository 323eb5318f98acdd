/*
 * Builds a procedure's window. The content widget stacks an optional toolbar, the Surface with the
 * controls that QtControls builds, and a status bar added on demand. The content is then wrapped
 * in a ModalDialog, placed in the frame's MDI area, or shown as a top-level window. The close box,
 * Escape and a dialog's reject only deliver a CloseRequest; the procedure answers by calling
 * close(), which saves the position and hides the window. The destructor then deletes it later.
 */
#include "runtime/qt/qt_window.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "runtime/popup_items.h"
#include "runtime/qt/qt_icons.h"
#include "runtime/qt/qt_positions.h"
#include "runtime/qt/qt_text.h"
#include "runtime/qt/qt_ui.h"
#include "runtime/qt/qt_window_host.h"

namespace tdx::rt {

namespace {

// The controls' surface: Tab goes the window's way (accepting the entry
// left, in the order of the controls), not Qt's.
class Surface : public QWidget {
 public:
  Surface(QtControls& controls, QWidget* parent) : QWidget(parent), controls_(&controls) {}

 protected:
  // Returning true stops Qt from moving the focus itself.
  bool focusNextPrevChild(bool next) override {
    controls_->tabFrom(QApplication::focusWidget(), next, false);
    return true;
  }

 private:
  QtControls* controls_;
};

// A called form: Escape and the close box ask the procedure.
class ModalDialog : public QDialog {
 public:
  ModalDialog(QWidget* parent, std::function<void()> onClose) : QDialog(parent), onClose_(std::move(onClose)) {}
  // Escape and the close box end up here. The dialog stays open until the procedure calls close().
  void reject() override { onClose_(); }

 private:
  std::function<void()> onClose_;
};

// The frame grows, as far as its screen allows, until its area holds a
// child window that is opening whole: a child larger than the area would
// be scrolled partly out of sight, and stay so.
void makeRoomFor(const QMdiSubWindow* sub, QMdiArea* area, QMainWindow* frame) {
  // A maximised or full-screen frame is never resized.
  if (!frame || frame->isMaximized() || frame->isFullScreen()) return;
  // Lays the frame out first so that maximumViewportSize reflects its current size.
  if (QLayout* l = frame->layout()) l->activate();
  // The room without scroll bars: once the child fits, none is needed.
  const QSize room = area->maximumViewportSize();
  const QSize need = sub->size();
  // For example, a room of 600x400 and a child of 700x350 give an extra of 100x0, so only the
  // width grows.
  const QSize extra(std::max(0, need.width() - room.width()), std::max(0, need.height() - room.height()));
  if (extra.isNull()) return;
  const QRect screen = frame->screen()->availableGeometry();
  const QSize decoration = frame->frameGeometry().size() - frame->size();
  // The bound leaves space for the window decoration, so the whole frame, title bar included, fits
  // the available screen.
  const QSize size = (frame->size() + extra).boundedTo(screen.size() - decoration);
  frame->resize(size);
  QRect placed(frame->frameGeometry().topLeft(), size + decoration);
  // Moves a frame that now sticks out back onto the screen, but never past the screen's left or
  // top edge.
  if (placed.right() > screen.right()) placed.moveRight(screen.right());
  if (placed.bottom() > screen.bottom()) placed.moveBottom(screen.bottom());
  placed.moveLeft(std::max(placed.left(), screen.left()));
  placed.moveTop(std::max(placed.top(), screen.top()));
  frame->move(placed.topLeft());
  // Lays out again so that the area has its new size before the child is placed.
  if (QLayout* l = frame->layout()) l->activate();
}

}  // namespace

int runPopup(QWidget* parent, std::string_view items) {
  QMenu menu(parent);
  auto entries = popupItems(items);
  std::vector<QAction*> actions;
  for (const auto& e : entries) {
    QAction* a = menu.addAction(qs(e.text));
    a->setEnabled(!e.greyed);
    actions.push_back(a);
  }
  // exec returns nullptr when the menu is dismissed, which matches no action and gives 0. Greyed
  // entries are disabled and can't be chosen.
  QAction* chosen = menu.exec(QCursor::pos());
  for (std::size_t i = 0; i < actions.size(); ++i)
    if (actions[i] == chosen) return int(i + 1);
  return 0;
}

QtWindow::QtWindow(QtUi& ui, QtWindowHost& host, const WindowSpec& spec, WindowEvents& events)
    : ui_(&ui), spec_(spec), controls_(std::make_unique<QtControls>(ui, spec, *this, events)) {
  // Created without a parent. The dialog's layout or the MDI area takes it over, or it becomes the
  // top-level window itself.
  content_ = new QWidget;
  content_->setFont(controls_->font());
  layout_ = new QVBoxLayout(content_);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  QToolBar* toolbar = nullptr;
  // One toolbar at most, above the surface, and only if some control asks for it.
  for (const auto& c : spec.controls)
    if (c.inToolbar) {
      toolbar = new QToolBar(content_);
      layout_->addWidget(toolbar);
      break;
    }
  surface_ = new Surface(*controls_, content_);
  // The stretch gives the surface all extra height; a status bar added later goes below it.
  layout_->addWidget(surface_, 1);
  controls_->build(surface_, toolbar);
  controls_->takeMnemonics(content_);
  const DialogUnits& u = controls_->units();
  // The spec's size is in dialog units and is used only when both sides are positive; otherwise
  // the controls' own extent is used.
  QSize size = spec.width > 0 && spec.height > 0 ? u.size(spec.width, spec.height) : controls_->extent();
  surface_->setMinimumSize(size);
  if (!spec.statusText.empty()) setStatus(spec.statusText);

  QMdiArea* area = host.mdiArea();
  if (spec.modal) {
    // Prefers the visible frame as parent. Without any parent the dialog must block the whole
    // application.
    QWidget* parent = host.frameWindow() ? static_cast<QWidget*>(host.frameWindow()) : ui.dialogParent();
    auto* dialog = new ModalDialog(parent, [this] { requestClose(); });
    auto* l = new QVBoxLayout(dialog);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(content_);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    top_ = dialog;
  } else if (area) {
    sub_ = area->addSubWindow(content_);
    // The subwindow is not deleted when closed; only the destructor disposes of it.
    sub_->setAttribute(Qt::WA_DeleteOnClose, false);
    top_ = sub_;
  } else {
    top_ = content_;
  }
  top_->setWindowTitle(qs(spec.title));
  if (!spec.icon.empty()) top_->setWindowIcon(iconFor(spec.icon, ui.folder()));
  top_->adjustSize();
  if (!spec.resizable) top_->setFixedSize(top_->sizeHint());
  top_->installEventFilter(this);
  content_->installEventFilter(this);

  // restorePosition reports whether the window was restored maximised; a maximised one needs no
  // extra room or clamping.
  bool maximised = restorePosition(top_, ui.positions(), spec.positionName, spec.resizable, u);
  if (sub_ && !maximised) makeRoomFor(sub_, area, host.frameWindow());
  showPlaced(top_, maximised);
  // Placed where the area shows all of it that fits, not scrolled past its
  // left or top edge.
  if (sub_ && !maximised && (sub_->x() < 0 || sub_->y() < 0)) sub_->move(std::max(0, sub_->x()), std::max(0, sub_->y()));
  // Activating the subwindow means the window-activate event reaches the filter once the controls
  // have opened.
  if (sub_ && area) area->setActiveSubWindow(sub_);
  else top_->activateWindow();
  // Queued, so Opened arrives from the event loop after openWindow has returned the window to its
  // caller.
  QMetaObject::invokeMethod(controls_.get(), [c = controls_.get()] { c->opened(); }, Qt::QueuedConnection);
}

QtWindow::~QtWindow() {
  controls_->closed();
  // The filters are removed first so that hiding and deferred deletion send nothing more to this
  // object. top_ is a QPointer and may already be gone.
  if (top_) {
    top_->removeEventFilter(this);
    content_->removeEventFilter(this);
    top_->hide();
    top_->deleteLater();
  }
  controls_.reset();
}

void QtWindow::setTitle(std::string_view utf8) {
  spec_.title = std::string(utf8);
  if (top_) top_->setWindowTitle(qs(utf8));
}

void QtWindow::setStatus(std::string_view utf8) {
  // Created on first use and appended to the bottom of the layout.
  if (!status_) {
    status_ = new QStatusBar(content_);
    status_->setSizeGripEnabled(false);
    layout_->addWidget(status_);
  }
  status_->showMessage(qs(utf8));
}

int QtWindow::popup(std::string_view items) { return runPopup(top_, items); }

void QtWindow::requestClose() {
  // Requests after close() are dropped.
  if (!open_) return;
  controls_->deliver(Event{Event::Kind::CloseRequest});
}

void QtWindow::close() {
  if (!open_) return;
  open_ = false;
  // Saved before hiding, while the geometry is still that of the shown window.
  if (top_) savePosition(top_, ui_->positions(), spec_.positionName, spec_.resizable, controls_->units());
  controls_->closed();
  // Lets later Close events through the filter unchanged.
  closing_ = true;
  if (top_) top_->hide();
}

bool QtWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Close:
      // The close box is refused here; the queued request runs after this event has finished.
      if (watched == top_ && !closing_) {
        event->ignore();
        // After the close event: the procedure may close the window itself.
        QMetaObject::invokeMethod(this, [this] { requestClose(); }, Qt::QueuedConnection);
        return true;
      }
      break;
    case QEvent::KeyPress:
      // Modal windows are left out because their Escape reaches ModalDialog::reject.
      if (watched == content_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !spec_.modal) {
        requestClose();
        return true;
      }
      break;
    case QEvent::WindowActivate:
      // GainFocus and Resized are delivered only once the controls have opened.
      if (watched == top_ && controls_->hasOpened()) controls_->deliver(Event{Event::Kind::GainFocus});
      break;
    case QEvent::Resize:
      if (watched == top_ && controls_->hasOpened()) {
        // Each window tells itself to highlight again after a resize, so
        // that the highlight survives the redraw.
        QMetaObject::invokeMethod(
            this,
            [this] {
              controls_->highlighter().rehighlight();
              controls_->deliver(Event{Event::Kind::Resized});
            },
            Qt::QueuedConnection);
      }
      break;
    case QEvent::WindowStateChange:
      // A maximise or minimise only triggers a rehighlight, not a Resized event.
      if (watched == top_ && controls_->hasOpened())
        QMetaObject::invokeMethod(this, [this] { controls_->highlighter().rehighlight(); }, Qt::QueuedConnection);
      break;
    default:
      break;
  }
  return false;
}

}  // namespace tdx::rt
