// The headless window host: opens the model windows of headless_window.cpp,
// queues their events and delivers them when the test settles, and runs
// the scripts registered for called forms by position name.
#include "runtime/headless/headless_window.h"

#include "runtime/browse.h"
#include "runtime/ui.h"

namespace tdx::rt {

HeadlessWindowHost::HeadlessWindowHost(Ui& ui) : ui_(&ui) {}

HeadlessWindowHost::~HeadlessWindowHost() = default;

// The serial is assigned here, after construction, and the window is registered under it so that
// queued events and list callbacks can find it.
std::unique_ptr<HeadlessWindow> HeadlessWindowHost::make(const WindowSpec& spec, WindowEvents& events,
                                                         const std::vector<MenuSpec>* menu) {
  auto w = std::make_unique<HeadlessWindow>(*this, spec, events, menu);
  w->serial_ = nextSerial_++;
  windows_[w->serial_] = w.get();
  for (auto& c : w->controls_) {
    if (!c.spec.list) continue;
    std::uint64_t serial = w->serial_;
    std::string label = c.spec.label;
    // The callback holds the serial and the label rather than the window. After the window is
    // destroyed, forget has removed the serial, so bySerial finds nothing and the callback does
    // nothing.
    c.spec.list->onNewSelection = [this, serial, label] {
      if (auto* win = bySerial(serial)) enqueue(*win, Event{Event::Kind::NewSelection, label});
    };
    // Replaced with a callback that does nothing.
    c.spec.list->onChanged = [] {};
  }
  // Each opening takes the oldest script registered for its position name; a name with no scripts
  // left opens without one.
  auto it = scripts_.find(spec.positionName);
  if (it != scripts_.end() && !it->second.empty()) {
    pendingScripts_[w->serial_] = std::move(it->second.front());
    it->second.pop_front();
  }
  // Opened is queued rather than delivered, so it runs, followed by the script, on the next
  // settle.
  enqueue(*w, Event{Event::Kind::Opened});
  return w;
}

std::unique_ptr<Window> HeadlessWindowHost::openWindow(const WindowSpec& spec, WindowEvents& events) {
  return make(spec, events, nullptr);
}

// frameSerial_ records the frame so that frame() can find it by serial.
std::unique_ptr<Frame> HeadlessWindowHost::openFrame(const FrameSpec& spec, WindowEvents& events) {
  auto w = make(spec, events, &spec.menu);
  frameSerial_ = w->serial_;
  return w;
}

void HeadlessWindowHost::enqueue(const HeadlessWindow& w, Event e) { queue_.push_back({w.serial_, std::move(e)}); }

HeadlessWindow* HeadlessWindowHost::bySerial(std::uint64_t serial) const {
  auto it = windows_.find(serial);
  return it == windows_.end() ? nullptr : it->second;
}

// Called from the window's destructor. Events still queued for the window stay in queue_; settle
// skips them because bySerial no longer finds it.
void HeadlessWindowHost::forget(const HeadlessWindow& w) {
  windows_.erase(w.serial_);
  pendingScripts_.erase(w.serial_);
}

// Drains the queue in order. Events queued while one is being delivered are appended and handled
// in the same loop, so the queue is empty on return.
void HeadlessWindowHost::settle() {
  while (!queue_.empty()) {
    Queued q = std::move(queue_.front());
    queue_.pop_front();
    HeadlessWindow* w = bySerial(q.window);
    // Events for destroyed or closed windows are dropped.
    if (!w || !w->isOpen()) continue;
    w->deliver(q.event);
    // Only an Opened event can start a script, and it runs after the handler has seen Opened.
    if (q.event.kind != Event::Kind::Opened) continue;
    auto s = pendingScripts_.find(q.window);
    if (s == pendingScripts_.end()) continue;
    Script script = std::move(s->second);
    pendingScripts_.erase(s);
    // The Opened handler may have closed the window, or ended the program's
    // procedure and with it the window.
    w = bySerial(q.window);
    if (w && w->isOpen()) {
      script(*w);
      settle();
    }
  }
}

// Searches newest first by serial and sends a CloseRequest to the first open modal window only;
// with none open, nothing happens.
void HeadlessWindowHost::leaveCalled() {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (it->second->isOpen() && it->second->modal()) {
      it->second->requestClose();
      return;
    }
  }
}

// Scripts for one name are used first in, first out, one per opening.
void HeadlessWindowHost::onOpen(std::string positionName, Script script) {
  scripts_[std::move(positionName)].push_back(std::move(script));
}

// Newest first, so of two open windows with the same position name the later one is returned.
HeadlessWindow* HeadlessWindowHost::find(std::string_view positionName) const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if (it->second->isOpen() && it->second->spec().positionName == positionName) return it->second;
  return nullptr;
}

// Serial order, which is the order the windows were opened.
std::vector<HeadlessWindow*> HeadlessWindowHost::windows() const {
  std::vector<HeadlessWindow*> out;
  for (const auto& [serial, w] : windows_)
    if (w->isOpen()) out.push_back(w);
  return out;
}

HeadlessWindow* HeadlessWindowHost::frame() const {
  auto* w = bySerial(frameSerial_);
  return w && w->isOpen() ? w : nullptr;
}

// An empty queue gives 0, which popup treats as a dismissal.
int HeadlessWindowHost::takePopupAnswer() {
  if (popupAnswers_.empty()) return 0;
  int a = popupAnswers_.front();
  popupAnswers_.pop_front();
  return a;
}

// Counts each beep for tests to read back through beeps(), then passes it to the Ui.
void HeadlessWindowHost::beep() {
  ++beeps_;
  ui_->beep();
}

}  // namespace tdx::rt
