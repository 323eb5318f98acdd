#pragma once
// What the Qt host's tests share: a procedure stand-in that records the
// events its window gives, and a list of numbered rows.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "runtime/browse.h"
#include "runtime/window.h"

namespace tdx::rt {

class Recorder : public WindowEvents {
 public:
  std::vector<std::string> log;
  std::function<void(Window&, const Event&)> react;
  // Focus entering a control is left out unless a test asks for it.
  bool logSelected = false;
  void onEvent(Window& w, const Event& e) override {
    static const char* kinds[] = {"Opened", "Accepted", "Pressed", "NewSelection", "Alert",   "GainFocus",
                                  "Resized", "CloseRequest", "Timer", "Posted", "Selected"};
    if (e.kind == Event::Kind::GainFocus || e.kind == Event::Kind::Resized) return;
    if (e.kind == Event::Kind::Selected && !logSelected) return;
    log.push_back(std::string(kinds[int(e.kind)]) + (e.label.empty() ? "" : " " + e.label));
    if (react) react(w, e);
  }
};

// A list of n rows with a movable highlight, recording the calls it gets.
class FakeList : public BrowseList {
 public:
  explicit FakeList(int n) : n_(n) {
    cols_ = {{"Šifra", 30, Align::Right, Align::Center}, {"Naziv", 80}};
  }
  std::vector<std::string> calls;
  const std::vector<BrowseColumn>& columns() const override { return cols_; }
  const std::vector<RowStyle>& styles() const override { return styles_; }
  void setPageSize(int rows) override { page_ = rows; }
  int pageSize() const override { return page_; }
  int rows() const override { return std::min(page_, n_); }
  std::string cell(int row, int column) const override {
    return column == 0 ? std::to_string(top_ + row + 1) : "Vrstica " + std::to_string(top_ + row + 1);
  }
  int styleOf(int) const override { return -1; }
  int current() const override { return cur_; }
  void select(int row) override { move("select", row); }
  void up() override { move("up", cur_ - 1); }
  void down() override { move("down", cur_ + 1); }
  void pageUp() override { calls.push_back("pageUp"); }
  void pageDown() override { calls.push_back("pageDown"); }
  void home() override { move("home", 0); }
  void end() override { move("end", rows() - 1); }
  void scrollBy(int r) override { calls.push_back("scrollBy " + std::to_string(r)); }
  int thumb() const override { return cur_ * 10; }
  void dragThumb(int p) override { calls.push_back("drag " + std::to_string(p)); }

 private:
  void move(const char* what, int to) {
    calls.push_back(what);
    cur_ = std::clamp(to, 0, rows() - 1);
    if (onChanged) onChanged();
    if (onNewSelection) onNewSelection();
  }
  int n_, page_ = 5, cur_ = 0, top_ = 0;
  std::vector<BrowseColumn> cols_;
  std::vector<RowStyle> styles_;
};

}  // namespace tdx::rt
