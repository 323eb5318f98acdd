// brparalelacsv: the lines of the semicolon offers file beside the stored
// offers, to compare their prices. Nothing in either file changes.

#include <memory>

#include "records/cp1250.h"
#include "records/layouts.h"
#include "reports/csv_browse.h"
#include "reports/csv_offers_browser.h"
#include "runtime/browse/record_browse.h"
#include "runtime/context.h"
#include "runtime/semicolon_file.h"
#include "runtime/stdfiles.h"
#include "runtime/typed_character.h"
#include "runtime/ui.h"
#include "runtime/window.h"

namespace tdx::reports {

namespace {

using namespace rt;

// The control labels are shared by windowSpec and onEvent. Events arrive carrying these labels, so
// a label renamed in one place has to be renamed in the other, or its events are silently ignored.
constexpr const char* kSheet = "?Sheet1";
constexpr const char* kTab = "?Tab:1";
constexpr const char* kCsvList = "?Browse:1";
constexpr const char* kOffersList = "?Browse:2";
constexpr const char* kClose = "?Close";

BrowseColumn col(const char* header, int width, Align align) {
  BrowseColumn c;
  c.header = header;
  c.width = width;
  c.align = align;
  c.headerAlign = align;
  return c;
}

// Each column names a field index of the semicolon line and says whether that text is read as a
// number before formatting. The last column asks for field -1, which CsvBrowse::format turns into
// an empty cell. It pairs with the blank last column of the offers list.
std::vector<CsvColumn> csvColumns() {
  using namespace csv;
  return {
      {col("Šifra mat.", 41, Align::Center), "@n08b", Sifr, true},
      {col("Šifra zdr.", 36, Align::Center), "@s6", Idzdr, false},
      {col("Cena brez DDV", 57, Align::Right), "@n15`4b", Ncena, true},
      {col("% popusta", 36, Align::Center), "@n_5`2b", Popust, true},
      {col("% DDV", 32, Align::Center), "@n_5`2", Pddv, true},
      {col("Cena z DDV", 57, Align::Right), "@n15`4b", Bcena, true},
      {col("", 4, Align::Left), "@s1", -1, false},
  };
}

// The right list walks the stored offers in Key::PAR_KIDZDR order. Its columns repeat the price
// fields of the left list so the two can be read side by side.
RecordBrowseSpec offersSpec() {
  const auto& p = fileDef(FileId::Paralela);
  RecordBrowseSpec s{FileId::Paralela, Key::PAR_KIDZDR};
  s.columns = {
      RecordColumn::field(p, "IDZDR", "@s6", col("Šifra zdr.", 33, Align::Center)),
      RecordColumn::field(p, "SIFR", "@n08b", col("Šifra mat.", 41, Align::Center)),
      RecordColumn::field(p, "IMEZD", "@s100", col("Naziv zdravila", 100, Align::Left)),
      RecordColumn::field(p, "NCENA", "@n15`4b", col("Cena brez DDV", 57, Align::Right)),
      RecordColumn::field(p, "POPUST", "@n_5`2b", col("% popusta", 40, Align::Right)),
      RecordColumn::field(p, "PDDV", "@n_5`2", col("% DDV", 30, Align::Right)),
      RecordColumn::field(p, "BCENA", "@n15`4b", col("Cena z DDV", 57, Align::Right)),
      RecordColumn::blank("@s1", col("", 4, Align::Left)),
  };
  return s;
}

class Brparalelacsv : public Procedure, public WindowEvents {
 public:
  // The semicolon file is only set up here, from the context folder and the file name in the
  // global settings. begin opens it.
  Brparalelacsv(Context& ctx, const Options& options)
      : Procedure(ctx, options), csvFile_(ctx.folder(), ctx.g().csvFileName) {}

  // The caller's request is read and then cleared together with the response. Only req::Select
  // changes anything later, namely what &Close answers.
  void begin() override {
    int request = ctx().globalRequest;
    ctx().globalRequest = req::None;
    ctx().globalResponse = resp::None;
    selectMode_ = request == req::Select;

    openWithRecovery(ctx(), csvFile_, true);
    useFile(ctx(), FileId::Paralela);
    // used_ records that useFile was called, so that leave releases the offers file only once.
    used_ = true;
    csvList_ = std::make_unique<CsvBrowse>(csvFile_.reader(), csvColumns());
    // onCurrent keeps csvRecord_ equal to the fields of the highlighted line. With no line
    // highlighted, csvRecord_ becomes as many empty strings as csv::kOfferWidths has entries.
    csvList_->onCurrent = [this](const CsvBrowse::Line* line) {
      if (line) csvRecord_ = line->fields;
      else csvRecord_.assign(csv::kOfferWidths.size(), std::string());
    };
    // Any read error of the semicolon file shows warning 35 and leaves the procedure.
    csvList_->onError = [this](const err::Error& e) { failed(35, e, "CSVfile"); };
    offersList_ = std::make_unique<RecordBrowse>(ctx(), offersSpec());
    // Warning 36 from the offers list is shown and browsing goes on. Every other error shows
    // warning 35 and leaves.
    offersList_->onError = [this](const BrowseError& e) {
      if (e.warning == 36) standardWarning(ctx(), 36, e.error);
      else failed(35, e.error, "paralela");
    };
    WindowHost* host = ui().windows();
    // Without a window host nothing can be shown. leave ends at once, and because response_ is
    // still None it answers Cancelled.
    if (!host) {
      leave(nullptr);
      return;
    }
    // The lists are built before windowSpec because the list controls keep raw pointers to them.
    window_ = host->openWindow(windowSpec(), *this);
  }

  void requestClose() override { leave(window_.get()); }

  void onEvent(Window& w, const Event& e) override {
    // Once leave has run, any event still arriving from the closing window is dropped.
    if (ended()) return;
    using K = Event::Kind;
    switch (e.kind) {
      // Both lists are filled only when the window is open. The CSV reload reports its highlight,
      // which fills csvRecord_ for the first time.
      case K::Opened:
        csvList_->reload();
        offersList_->reload();
        break;
      case K::Pressed:
        if (e.label == kClose) closeWindow(w);
        break;
      case K::Alert:
        // The double-click, right-click and menu alerts of the CSV list reach this point and are
        // dropped here.
        if (e.label != kOffersList) break;
        if (e.key == AlertKey::RightClick || e.key == AlertKey::ContextMenu) {
          // The pop-up menu of this list has no entries: nothing follows.
          w.popup("");
        } else if (e.key == AlertKey::Character) {
          locateTyped(e.character);
        }
        break;
      case K::CloseRequest:
        // A close from the window frame leaves with response_ still None, so the caller gets
        // Cancelled.
        leave(&w);
        break;
      default:
        break;
    }
  }

 private:
  WindowSpec windowSpec() {
    WindowSpec w;
    w.title = "Pregled CSV datoteke paralela.csv";
    w.positionName = "brparalelacsv";
    w.width = 677;
    w.height = 328;
    w.font = "MS Sans Serif";
    w.fontSize = 8;
    auto add = [&](ControlSpec c) { w.controls.push_back(std::move(c)); };
    ControlSpec sheet;
    sheet.label = kSheet;
    sheet.kind = ControlKind::Sheet;
    sheet.at = {4, 4, 671, 303};
    add(sheet);
    ControlSpec tab;
    tab.label = kTab;
    tab.kind = ControlKind::Tab;
    tab.parent = kSheet;
    add(tab);
    ControlSpec csvCaption;
    csvCaption.label = "?String1";
    csvCaption.kind = ControlKind::String;
    csvCaption.text = "paralela.csv";
    csvCaption.at = {107, 19, 0, 0};
    csvCaption.parent = kTab;
    add(csvCaption);
    // The second caption is a copy of the first, so it keeps the kind and the parent tab and
    // changes only its label, text and place.
    ControlSpec offersCaption = csvCaption;
    offersCaption.label = "?String2";
    offersCaption.text = "paralela.tps";
    offersCaption.at = {411, 19, 0, 0};
    add(offersCaption);
    ControlSpec left;
    left.label = kCsvList;
    left.kind = ControlKind::List;
    left.at = {8, 30, 280, 275};
    left.tip = "Browsing the CSVfile file";
    left.parent = kTab;
    left.list = csvList_.get();
    add(left);
    // The right list copies the left one, including its kind and parent, and swaps in the offers
    // browser.
    ControlSpec right = left;
    right.label = kOffersList;
    right.at = {295, 30, 377, 275};
    right.tip = "Browsing Records";
    right.list = offersList_.get();
    add(right);
    ControlSpec close;
    close.label = kClose;
    close.kind = ControlKind::Button;
    close.text = "&Close";
    close.icon = "WACLOSE.ICO";
    close.tip = "Close Window";
    close.at = {626, 311, 49, 14};
    add(close);
    // Both lists take these alerts so the host passes them to onEvent. Only the offers list also
    // takes typed characters.
    for (const char* list : {kCsvList, kOffersList})
      for (AlertKey k : {AlertKey::DoubleClick, AlertKey::RightClick, AlertKey::ContextMenu})
        w.alerts.emplace_back(list, k);
    w.alerts.emplace_back(kOffersList, AlertKey::Character);
    return w;
  }

  // The first offer whose registry code starts with the typed character,
  // unless the highlighted one already does.
  void locateTyped(char32_t c) {
    auto bytes = characterBytes(c);
    // When characterBytes yields nothing for the key, the key is ignored.
    if (!bytes) return;
    const BrowseRow* row = offersList_->currentRow();
    // The match ignores case in Windows-1250 and looks at the registry code. Typing the first
    // letter of the highlighted row's code therefore keeps that row instead of jumping.
    if (row && cp1250::startsWithNoCase(row->record.as<Paralela>().idzdr.view(), *bytes)) return;
    offersList_->locate(*bytes);
  }

  // "&Close": the highlighted rows read again from their files by position,
  // as the caller would find them in the buffers.
  void closeWindow(Window& w) {
    // If rereading the highlighted CSV line fails, the close stops here. With no line highlighted
    // at all, the close goes on.
    if (!csvList_->reread(csvRecord_) && csvList_->currentLine()) return;
    if (const BrowseRow* row = offersList_->currentRow()) {
      auto& f = ctx().file(FileId::Paralela);
      // The offer is read back by its stored position into the shared Paralela buffer. A failed
      // read warns and leaves without a completed response.
      if (!f.reget(row->position(), ctx().buf(FileId::Paralela))) {
        failed(35, f.error(), "paralela");
        return;
      }
    }
    // In select mode &Close answers Cancelled; otherwise it answers Completed.
    response_ = selectMode_ ? resp::Cancelled : resp::Completed;
    leave(&w);
  }

  void failed(int warning, const err::Error& e, const char* file) {
    standardWarning(ctx(), warning, e, file);
    leave(window_.get());
  }

  // The ended() guard makes repeated calls harmless, for example a close request that follows an
  // error. A response that was never set is reported as Cancelled.
  void leave(Window* w) {
    if (ended()) return;
    if (w && w->isOpen()) w->close();
    csvFile_.close();
    if (used_) releaseFile(ctx(), FileId::Paralela);
    used_ = false;
    ctx().globalResponse = response_ == resp::None ? resp::Cancelled : response_;
    end();
  }

  bool selectMode_ = false;
  bool used_ = false;
  int response_ = resp::None;
  SemicolonFile csvFile_;
  // The semicolon file's record buffer: the fields of the highlighted line.
  std::vector<std::string> csvRecord_;
  // The lists are held by pointer so their addresses stay fixed for the controls that point at
  // them.
  std::unique_ptr<CsvBrowse> csvList_;
  std::unique_ptr<RecordBrowse> offersList_;
  std::unique_ptr<Window> window_;  // after the lists: it goes first
};

}  // namespace

// Callers get only the Procedure interface; the class itself stays in the anonymous namespace.
std::unique_ptr<Procedure> makeBrparalelacsv(Context& ctx, const Options& options) {
  return std::make_unique<Brparalelacsv>(ctx, options);
}

}  // namespace tdx::reports
