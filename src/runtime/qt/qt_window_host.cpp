/*
 * Creates the Qt windows and frames for the runtime and remembers the frame's main window and area
 * through QPointers. Once that window is hidden or destroyed, frameWindow() and mdiArea() give
 * nullptr, so later windows open top-level. The mnemonic keys are one shared object, created on
 * first use.
 */
#include "runtime/qt/qt_window_host.h"

#include <QMainWindow>
#include <QMdiArea>

#include "runtime/qt/qt_frame.h"
#include "runtime/qt/qt_mnemonics.h"
#include "runtime/qt/qt_window.h"

namespace tdx::rt {

QtWindowHost::QtWindowHost(QtUi& ui) : ui_(&ui) {}

QtWindowHost::~QtWindowHost() = default;

std::unique_ptr<Window> QtWindowHost::openWindow(const WindowSpec& spec, WindowEvents& events) {
  return std::make_unique<QtWindow>(*ui_, *this, spec, events);
}

std::unique_ptr<Frame> QtWindowHost::openFrame(const FrameSpec& spec, WindowEvents& events) {
  return std::make_unique<QtFrame>(*ui_, *this, spec, events);
}

void QtWindowHost::frameOpened(QtFrame* frame) {
  frameWindow_ = frame->window();
  area_ = frame->area();
}

QMainWindow* QtWindowHost::frameWindow() const {
  return frameWindow_ && frameWindow_->isVisible() ? frameWindow_.data() : nullptr;
}

MnemonicKeys& QtWindowHost::mnemonics() {
  if (!mnemonics_) mnemonics_ = std::make_unique<MnemonicKeys>();
  return *mnemonics_;
}

// Only returns the area while the frame window is visible.
QMdiArea* QtWindowHost::mdiArea() const { return frameWindow() ? area_.data() : nullptr; }

}  // namespace tdx::rt
