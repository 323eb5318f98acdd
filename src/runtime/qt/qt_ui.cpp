/*
 * Carries out the runtime interface for Qt: the session's folder and positions, beeps, opening
 * documents, running an external program, the folder chooser and the shared printer. Dialogs are
 * parented by dialogParent(). guard() and endProgram() turn failures in procedure code into one
 * stored end status and stop every event loop. Once endStatus_ is set it stays set, and guard()
 * then runs nothing more.
 */
#include "runtime/qt/qt_ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QUrl>

#include "runtime/context.h"
#include "runtime/qt/qt_window_host.h"

namespace tdx::rt {

namespace {

// Goes through u8string so that non-ASCII folder and file names reach Qt intact; the cast is
// needed because u8string holds char8_t.
QString qstr(const std::filesystem::path& p) {
  auto u = p.u8string();
  return QString::fromUtf8(reinterpret_cast<const char*>(u.data()), qsizetype(u.size()));
}

// The document-opening codes of the platform: above 32 is success.
constexpr int kOpened = 33;
// With kOpened, these are the only codes openDocument returns.
constexpr int kFileNotFound = 2;
constexpr int kNoAssociation = 31;

}  // namespace

QtUi::QtUi() : host_(std::make_unique<QtWindowHost>(*this)) {}

QtUi::~QtUi() = default;

void QtUi::attach(Session& session) {
  folder_ = session.folder();
  positions_ = &session.positions();
}

void QtUi::beep() {
  ++beeps_;
  QApplication::beep();
}

// A missing file gives kFileNotFound without asking the desktop; a file the desktop can't open
// gives kNoAssociation. fromLocalFile is given the absolute path.
int QtUi::openDocument(const std::filesystem::path& document) {
  QFileInfo info(qstr(document));
  if (!info.exists()) return kFileNotFound;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? kOpened : kNoAssociation;
}

int QtUi::runProcess(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& folder) {
  QProcess process;
  process.setWorkingDirectory(qstr(folder));
  // The child's output goes straight to this program's own stdout and stderr.
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  QStringList a;
  for (const auto& s : args) a << QString::fromStdString(s);
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  // Other errors are left alone: after a crash the process still emits finished, which ends the
  // loop.
  QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) loop.quit();
  });
  process.start(QString::fromStdString(program), a);
  // The windows stay painted and usable while the process runs.
  if (process.state() != QProcess::NotRunning) loop.exec();
  if (process.error() == QProcess::FailedToStart) return -1;
  // Still running here means the loop ended because endProgram called QCoreApplication::exit.
  if (process.state() != QProcess::NotRunning) {
    // The program is ending while the process still runs.
    process.kill();
    process.waitForFinished(1000);
    return -1;
  }
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

std::optional<std::filesystem::path> QtUi::chooseFolder(std::string_view title, const std::filesystem::path& start) {
  QString chosen = QFileDialog::getExistingDirectory(dialogParent(), QString::fromUtf8(title.data(), qsizetype(title.size())),
                                                     qstr(start), QFileDialog::ShowDirsOnly);
  // An empty result is a cancelled dialog.
  if (chosen.isEmpty()) return std::nullopt;
  QByteArray u = chosen.toUtf8();
  return std::filesystem::path(std::u8string(u.begin(), u.end()));
}

QPrinter& QtUi::printer() {
  // Created on first use and then kept, so what printerSetup configures is what later printing
  // uses.
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

void QtUi::printerSetup() {
  QPrintDialog dialog(&printer(), dialogParent());
  dialog.setWindowTitle(QStringLiteral("Nastavitev tiskalnika"));
  dialog.exec();
}

// The modal widget comes first so that a box opened over a called form stacks on it. The result is
// nullptr when nothing is active and the frame is hidden or gone.
QWidget* QtUi::dialogParent() const {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  return host_->frameWindow();
}

WindowHost* QtUi::windows() { return host_.get(); }

// A ProgramEnd only records its status. Any other std::exception is shown once, then ends the
// program with status 1. Later failures while ending are swallowed.
void QtUi::guard(const std::function<void()>& code) {
  if (endStatus_) return;
  try {
    code();
  } catch (const ProgramEnd& e) {
    endProgram(e.status());
  } catch (const std::exception& e) {
    // A failure nobody expected must not take the windows down silently:
    // say what it was, then end the program.
    if (!endStatus_) {
      QMessageBox::critical(dialogParent(), QStringLiteral("Napaka"), QString::fromUtf8(e.what()));
      endProgram(1);
    }
  }
}

// The first status wins; every later call is ignored.
void QtUi::endProgram(int status) {
  if (endStatus_) return;
  endStatus_ = status;
  // Every event loop of the thread stops, the nested ones too.
  QCoreApplication::exit(status);
}

}  // namespace tdx::rt
