// The window of the bid check and the rows of its two lists: the scopes in
// the drop list, the findings and the subgroups' totals in the list.

#include "reports/bid_check_window.h"
#include "reports/view_reader.h"
#include "runtime/browse.h"
#include "runtime/context.h"
#include "runtime/stdfiles.h"

namespace tdx::reports {

using namespace rt;
using namespace check;

namespace {

// Row styles: an error light red, a warning light yellow, a subgroup's
// totals grey and bold.
enum Style { ErrorRow, WarningRow, TotalsRow };

std::vector<RowStyle> rowStyles() {
  return {RowStyle{Color::rgb(255, 223, 223), {}, "MS Sans Serif", 8, false},
          RowStyle{Color::rgb(255, 250, 205), {}, "MS Sans Serif", 8, false},
          RowStyle{Color::rgb(230, 230, 230), {}, "MS Sans Serif", 8, true}};
}

// A column and the picture its cells are shown in: the list ends a longer
// text in "…", and a number column is wide enough for its widest value.
BrowseColumn column(std::string header, int width, std::string picture, Align align = Align::Left) {
  BrowseColumn c;
  c.header = std::move(header);
  c.width = width;
  c.align = align;
  c.headerAlign = align;
  c.indent = 1;
  c.picture = std::move(picture);
  return c;
}

ControlSpec control(ControlKind kind, std::string label, Rect at, std::string text = {}) {
  ControlSpec c;
  c.kind = kind;
  c.label = std::move(label);
  c.at = at;
  c.text = std::move(text);
  return c;
}

std::string keyText(const ItemKey& k) {
  return std::to_string(k.group) + "/" + std::to_string(k.subgroup) + "/" + std::to_string(k.lot) + "/" +
         std::to_string(k.code);
}

// What a row stands for, so that the highlight stays on it when the list
// is checked again.
std::string rowKey(const ShownLine& line) {
  if (const SubgroupTotals* t = line.totals) return "S" + std::to_string(t->group) + "/" + std::to_string(t->subgroup);
  const Finding& f = *line.finding;
  return "F" + (f.item ? keyText(*f.item) : std::string()) + "|" + std::to_string(int(f.kind)) + "|" +
         std::to_string(f.offer.id);
}

}  // namespace

std::vector<TableRow> findingRows(const std::vector<ShownLine>& lines) {
  std::vector<TableRow> rows;
  rows.reserve(lines.size());
  for (const ShownLine& line : lines) {
    TableRow r;
    r.key = rowKey(line);
    r.cells.resize(Columns);
    if (const Finding* f = line.finding) {
      r.cells[SeverityCol] = severityText(f->severity());
      r.style = f->severity() == Severity::Error ? ErrorRow : WarningRow;
      if (f->item) {
        r.cells[GroupCol] = std::to_string(f->item->group);
        r.cells[SubgroupCol] = std::to_string(f->item->subgroup);
        r.cells[LotCol] = std::to_string(f->item->lot);
        r.cells[CodeCol] = std::to_string(f->item->code);
      }
      r.cells[ItemCol] = f->itemName;
      r.cells[OfferCol] = f->offerText;
      r.cells[TextCol] = f->text;
    } else {
      const SubgroupTotals& t = *line.totals;
      r.style = TotalsRow;
      r.cells[SeverityCol] = "Skupaj";
      r.cells[GroupCol] = std::to_string(t.group);
      r.cells[SubgroupCol] = std::to_string(t.subgroup);
      r.cells[ItemCol] = t.name;
      r.cells[TextCol] = totalsText(t);
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

WindowSpec BidCheckWindow::windowSpec() {
  WindowSpec w;
  w.title = kTitle;
  w.positionName = "rekontrola";
  w.width = 640;
  w.height = 300;
  auto& cs = w.controls;

  cs.push_back(control(ControlKind::Prompt, "?Prompt:Obseg", {4, 6, 28, 10}, "Obseg:"));
  auto scope = control(ControlKind::DropList, kScope, {34, 4, 300, 12});
  scope.tip = "Celotna ponudba ali ena podskupina";
  scope.list = scopeList_.get();
  cs.push_back(scope);
  auto run = control(ControlKind::Button, kRun, {340, 3, 60, 14}, "&Preveri");
  run.tip = "Ponovno preveri izbrani obseg";
  cs.push_back(run);
  cs.push_back(control(ControlKind::String, kCounts, {406, 6, 230, 10}));

  auto list = control(ControlKind::List, kFindings, {4, 22, 632, 218});
  list.tip = "Ugotovitve kontrole: dvojni klik ali Enter odpre ponudbo";
  list.list = findings_.get();
  cs.push_back(list);
  // The highlighted finding in full: the list's columns cut long texts.
  auto detail = control(ControlKind::Text, kDetail, {4, 244, 632, 30});
  detail.value = bind(detail_, 1000);
  detail.readOnly = true;
  detail.skip = true;
  detail.flat = true;
  cs.push_back(detail);

  auto openButton = control(ControlKind::Button, kOpen, {4, 280, 60, 16}, "&Odpri");
  openButton.tip = "Odpri ponudbo ali podatke o ponudniku";
  openButton.defaultButton = true;
  cs.push_back(openButton);
  auto printButton = control(ControlKind::Button, kPrint, {68, 280, 60, 16}, "&Izpis");
  printButton.tip = "Izpis ugotovitev in vrednosti";
  cs.push_back(printButton);
  auto close = control(ControlKind::Button, kClose, {576, 280, 60, 16}, "&Nazaj");
  close.icon = "WACLOSE.ICO";
  close.tip = "Zapri okno";
  cs.push_back(close);

  w.alerts.emplace_back(kFindings, AlertKey::DoubleClick);
  w.alerts.emplace_back(kFindings, AlertKey::CtrlEnter);
  return w;
}

void BidCheckWindow::loadScopes() {
  FileUse use(ctx(), FileId::Pskupine);
  scopes_ = {CheckScope::whole()};
  scopeNames_ = {{}};
  std::vector<TableRow> rows{{{scopeText(CheckScope::whole())}, -1, "*"}};
  ViewReader subgroups(ctx().file(FileId::Pskupine), Key::PSK_KSKUP);
  RecordBuffer s(FileId::Pskupine);
  while (subgroups.next(s)) {
    const Pskupine& p = s.as<Pskupine>();
    scopes_.push_back(CheckScope::of(p.skup.get(), p.posk.get()));
    scopeNames_.push_back(p.nazi.utf8());
    rows.push_back({{scopeText(scopes_.back(), scopeNames_.back())}, -1,
                    std::to_string(p.skup.get()) + "/" + std::to_string(p.posk.get())});
  }
  if (subgroups.error().code != err::EndOfFile) standardWarning(ctx(), 35, subgroups.error(), "pskupine");
  scopeList_->setRows(std::move(rows));
  // The entry of the scope asked for (begin() has already widened a group
  // alone, which has no entry, to the whole tender).
  for (std::size_t i = 0; i < scopes_.size(); ++i)
    if (scopes_[i].group == scope_.group && scopes_[i].subgroup == scope_.subgroup) scopeList_->moveTo(int(i));
}

std::unique_ptr<TableBrowse> makeScopeList() {
  return std::make_unique<TableBrowse>(std::vector<BrowseColumn>{column("Obseg kontrole", 300, "@s120")});
}

std::unique_ptr<TableBrowse> makeFindingsList() {
  return std::make_unique<TableBrowse>(
      std::vector<BrowseColumn>{column("Resnost", 36, "@s9"), column("Sk.", 14, "@n2", Align::Right),
                                column("Psk.", 16, "@n2", Align::Right), column("Sklop", 20, "@n3", Align::Right),
                                column("Šifra", 40, "@n8", Align::Right), column("Postavka", 100, "@s200"),
                                column("Ponudba", 100, "@s200"), column("Ugotovitev", 292, "@s250")},
      rowStyles());
}

}  // namespace tdx::reports
