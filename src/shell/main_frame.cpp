/*
 * Runs the program's main window. On begin it checks that the items record file exists and opens
 * the applicant and items files. It reads the first item record to learn the applicant's tax
 * number and group, then closes and rebuilds the items file and opens the menu frame with a status
 * clock. Frame events reach onEvent, which passes them to the opened handler, the clock, the
 * command table or closeFrame. closeFrame is the only place that ends the procedure: it closes the
 * child procedures, releases the applicant file, closes the frame and makes sure a response is
 * set.
 */
#include "shell/main_frame.h"

#include "records/cp1250.h"
#include "records/layouts.h"
#include "runtime/error_text.h"
#include "runtime/stdfiles.h"
#include "runtime/ui.h"
#include "shell/main_frame_menu.h"
#include "shell/status_clock.h"

namespace tdx::shell {

namespace {

// Status-bar zones that refreshStatus writes the date and the time into.
constexpr int kStatusDateZone = 3;
constexpr int kStatusTimeZone = 4;
// Timer period handed to setTimer, in hundredths; each tick redraws the status clock.
constexpr int kTimerHundredths = 100;

// One-button stop box titled "Opozorilo", used for the two start-up failures.
void warnStop(rt::Ui& ui, const char* text) {
  ui.message(rt::Message{"Opozorilo", text, rt::Icon::Stop, {rt::btn::Ok}, 0});
}

}  // namespace

MainFrame::MainFrame(rt::Context& ctx, const rt::Options& options) : Procedure(ctx, options) {}

MainFrame::~MainFrame() = default;

void MainFrame::begin() {
  // Cleared first, so that closeFrame sees None and fills in Cancelled unless something else sets
  // a response.
  ctx().globalRequest = rt::req::None;
  ctx().globalResponse = rt::resp::None;

  // Before any file is opened, so that a missing tender is reported and
  // never created.
  if (!recordFileExists(fileDef(FileId::Podatki), ctx().records())) {
    warnStop(ui(), "Ne obstaja datoteka podatki.dat!");
    ctx().globalResponse = rt::resp::Cancelled;
    end();
    return;
  }

  rt::useFile(ctx(), FileId::Verant);
  rt::useFile(ctx(), FileId::Podatki);
  // Tells closeFrame to release the applicant file; the items file is released again further down
  // in begin itself.
  filesOpened_ = true;

  rt::WindowHost* host = ui().windows();
  // Without a window host, frame_ stays null and every frame call below is guarded.
  if (host) frame_ = host->openFrame(mainFrameSpec(ctx().session().program()), *this);

  auto& items = ctx().file(FileId::Podatki);
  auto& item = ctx().buf(FileId::Podatki);
  // The buffer is cleared first, so that a failed read leaves blank fields for the tax number
  // taken below.
  item.clear();
  items.setFileOrder();
  bool read = items.next(item);
  g().applicantTaxNumber = std::string(item.as<Podatki>().doba.raw());
  // Only a file with zero records ends the frame; a failed read on a non-empty file is reported
  // and start-up goes on.
  if (!read && items.records() == 0) {
    warnStop(ui(), "Datoteka podatki.dat je prazna!");
    // closeFrame also releases the applicant file, and it sets Cancelled because the response is
    // still None.
    closeFrame();
    return;
  }
  if (!read) ui().stopBox(rt::runtimeErrorText(items.error()));

  g().psk = item.as<Podatki>().skup;
  // The file is also closed here if it is still open, because the rebuild below opens it by
  // itself.
  rt::releaseFile(ctx(), FileId::Podatki);
  if (items.isOpen()) {
    if (!items.close()) ui().stopBox(rt::runtimeErrorText(items.error()));
  }
  g().csvFileName = "paralela.csv";

  // The rebuild opens the file exclusively by itself; it fails while
  // another program holds the file.
  if (!items.build()) ui().stopBox(rt::runtimeErrorText(items.error()));

  if (frame_) {
    frame_->setTimer(kTimerHundredths);
    // Shows the clock at once instead of waiting for the first tick.
    refreshStatus();
  }
}

void MainFrame::onEvent(rt::Window&, const rt::Event& e) {
  using K = rt::Event::Kind;
  switch (e.kind) {
    case K::Opened:
      opened();
      break;
    case K::Timer:
      refreshStatus();
      break;
    case K::Pressed:
      command(e.label);
      break;
    case K::CloseRequest:
      closeFrame();
      break;
    case K::GainFocus:
    case K::Resized:
      if (frame_) frame_->display();
      break;
    default:
      break;
  }
}

// Runs once the frame is up: it titles the frame after the applicant and, if the program has it,
// starts the items browser, keeping its id so that the first command closes it.
void MainFrame::opened() {
  nameApplicant();
  if (ctx().session().program().has("brpodatki")) startupBrowser_ = ctx().session().program().start("brpodatki");
  if (frame_) frame_->display();
}

// Looks the applicant up by tax number under key VRNT_KDAVCNA, using the stored untrimmed number.
// A blank number leaves the name and the title unchanged.
void MainFrame::nameApplicant() {
  auto& g = this->g();
  std::string_view tax = cp1250::trimRight(g.applicantTaxNumber);
  if (tax.empty()) return;
  rt::useFile(ctx(), FileId::Verant);
  auto& applicant = ctx().buf(FileId::Verant);
  applicant.clear();
  applicant.as<Verant>().davcna.set(g.applicantTaxNumber);
  if (ctx().file(FileId::Verant).get(Key::VRNT_KDAVCNA, applicant))
    g.applicantName = std::string(applicant.as<Verant>().naziv.view());
  else
    g.applicantName = cp1250::fromUtf8("neznani prijavitelj").value_or("");
  rt::releaseFile(ctx(), FileId::Verant);
  if (!frame_) return;
  // The tax number keeps its full width of 8, blanks and all.
  std::string tax8 = g.applicantTaxNumber;
  // For example "1234567" becomes "1234567 " and a longer number is cut to 8 characters.
  tax8.resize(8, ' ');
  // The byte strings are converted to UTF-8 for the window, giving for example "<title>
  // (Prijavitelj: 12345678 <name>)".
  std::string title = std::string(cp1250::trimRight(kFrameTitle)) + " (Prijavitelj: " + cp1250::toUtf8(tax8) + " " +
                      cp1250::toUtf8(cp1250::trimRight(g.applicantName)) + ")";
  frame_->setTitle(title);
}

void MainFrame::refreshStatus() {
  if (!frame_) return;
  std::tm now = localNow();
  frame_->setStatus(kStatusDateZone, statusDate(now));
  frame_->setStatus(kStatusTimeZone, statusTime(now));
}

void MainFrame::command(const std::string& label) {
  const Command* c = findCommand(label);
  // Labels that are not in the command table are ignored.
  if (!c) return;
  auto& program = ctx().session().program();
  // The items browser opened at start goes with the first command,
  // whatever it is.
  if (startupBrowser_) {
    auto id = startupBrowser_;
    // The id is cleared before requestClose, so that a command arriving during the close does not
    // close the browser twice.
    startupBrowser_ = 0;
    program.requestClose(id);
  }
  switch (c->action) {
    case Action::PrinterSetup:
      ui().printerSetup();
      break;
    case Action::Start:
      // Start and Call run only procedures that the program has; otherwise the command does
      // nothing.
      if (program.has(c->procedure)) program.start(c->procedure);
      break;
    case Action::Call:
      if (program.has(c->procedure)) program.call(c->procedure, ctx());
      break;
    case Action::Bidder:
      bidderCommand();
      break;
    case Action::Document:
      rt::openDocument(ctx(), c->document);
      break;
    case Action::Cascade:
      if (frame_) frame_->cascade();
      break;
    case Action::Exit:
      closeFrame();
      break;
  }
}

// If a bidder record exists, upponud is asked to change the first one; otherwise it is asked to
// insert into a cleared buffer. use holds the bidder file around the call.
void MainFrame::bidderCommand() {
  auto& program = ctx().session().program();
  if (!program.has("upponud")) return;
  rt::FileUse use(ctx(), FileId::Ponudnik);
  auto& bidder = ctx().buf(FileId::Ponudnik);
  auto& file = ctx().file(FileId::Ponudnik);
  bidder.clear();
  file.setFileOrder();
  ctx().globalRequest = file.next(bidder) ? rt::req::Change : rt::req::Insert;
  // A failed read may leave data in the buffer, so it is cleared again for the insert.
  if (ctx().globalRequest == rt::req::Insert) bidder.clear();
  program.call("upponud", ctx());
}

void MainFrame::requestClose() { closeFrame(); }

void MainFrame::closeFrame() {
  // closing_ stops a second pass, for example from a CloseRequest arriving while the children
  // close.
  if (closing_ || ended()) return;
  closing_ = true;
  // The children go first, each closing as its user would close it.
  ctx().session().program().closeAll();
  if (filesOpened_) {
    rt::releaseFile(ctx(), FileId::Verant);
    filesOpened_ = false;
  }
  if (frame_ && frame_->isOpen()) frame_->close();
  // A response set earlier is kept; only None becomes Cancelled.
  if (ctx().globalResponse == rt::resp::None) ctx().globalResponse = rt::resp::Cancelled;
  end();
}

}  // namespace tdx::shell
