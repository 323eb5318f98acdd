/*
 * Opens record files with recovery, composes the numbered standard warnings and shows them, and
 * writes and deletes records with a warning on failure. A failing operation may first store its
 * error in the globals with saveError. standardWarning then prefers that saved error for its text
 * and reason, and clears it. useFile and releaseFile keep a per-context use count, so a file opens
 * on its first use and closes when the last use is given back. openDocument hands a file of the
 * working folder to the platform and turns low result codes into a message.
 */
#include "runtime/stdfiles.h"

#include <algorithm>

#include "records/cp1250.h"
#include "runtime/context.h"
#include "runtime/ui.h"

namespace tdx::rt {

namespace {

// Returns a copy without trailing blanks as cp1250::trimRight sees them.
std::string trimmed(std::string_view s) {
  return std::string(cp1250::trimRight(s));
}

std::string lower(std::string_view s) {
  std::string out(s);
  // Each byte is passed as unsigned char, so bytes above 127 go through the Windows-1250 mapping
  // rather than as negative values.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return char(cp1250::lower(c)); });
  return out;
}

// The defaults are a single OK button with an exclamation icon and no halt; compose's two-field
// cases rely on them.
struct Warning {
  std::string caption;
  std::string text;
  Icon icon = Icon::Exclamation;
  std::vector<std::string> buttons{btn::Ok};
  int defaultButton = 0;
  const char* halt = nullptr;  // ends the program after the message
};

// e is the error text and t1, t2 are the caller's texts; code matters only for warning 15. Numbers
// not listed give an untitled message naming the number.
Warning compose(int number, const std::string& e, const std::string& t1, const std::string& t2,
                int code) {
  switch (number) {
    case 1:
      return {"Invalid File", "Error: (" + e + ") accessing " + t1 + ".  Press OK to end this application.",
              Icon::Exclamation, {btn::Ok}, 0, "Invalid File!"};
    case 2:
      return {"Invalid Key", t1 + " key file is invalid.  Do you want to rebuild the key?",
              Icon::Question, {btn::Yes, btn::No}, 0, nullptr};
    case 3:
      return {"Key Rebuild Error",
              "Error: (" + e + ") repairing key for " + t1 + ".  Press OK to end this application.",
              Icon::Exclamation, {btn::Ok}, 0, "Error Rebuilding Key!"};
    case 4:
      return {"File Creation Error", "Error: (" + e + ") creating " + t1 + ".  Press OK to end this application.",
              Icon::Exclamation, {btn::Ok}, 0, "File Creation Error!"};
    case 5:
      return {"File Creation Error",
              "Error: (" + e + ") opening created file:" + t1 + ".  Press OK to end this application.",
              Icon::Exclamation, {btn::Ok}, 0, "File Creation Error!"};
    case 8:
      return {"Range Error", "The value of " + t1 + " must be lower than " + t2 + "."};
    case 14:
      return {"Record Insert Error", "An error was experienced during the update of record.  Error: " + e + "."};
    case 15:
      // With no error code, or a change by another station, the message leaves out the error text.
      if (code == err::None || code == err::ChangedByOther)
        return {"Update Operation Error", "This record was changed by another station."};
      return {"Update Operation Error", "An error (" + e +
                                            ") was experienced when attempting to update a record from the file.  "
                                            "Probable Cause: " + t1 + "."};
    case 16:
      return {"Record Update Error", "An error was experienced changing this record.  Do you want to try to save again?",
              Icon::Exclamation, {btn::Yes, btn::No, btn::Cancel}, 2, nullptr};
    case 17:
      return {"Delete Operation Error",
              "An error (" + e + ") was experienced when attempting to delete a record from the file " + t1 + "."};
    case 18:
      return {"Record Update Error", "An error was experienced deleting this record.  Do you want to try to save again?",
              Icon::Exclamation, {btn::Yes, btn::No, btn::Cancel}, 2, nullptr};
    case 30:
      return {"File Access Error", "File (" + t1 + ") could not be opened.  Error: " + e + "."};
    case 35:
      return {"Record Retrieval Error", "Error: (" + e + ") attempting to access a record from the " + t1 +
                                            " file.  Returning to previous window."};
    case 36:
      return {"View Open Error",
              "Error: (" + e + ") attempting to open the current VIEW. Filter and Range Limits ignored."};
    case 38:
      return {"Record Was Not Updated",
              "This record was changed by another station. Those changes will now be displayed. Use the Ditto "
              "Button or Ctrl+' to recall your changes."};
    default:
      return {"", "Standard warning " + std::to_string(number)};
  }
}

// An index outside the buttons, such as -1, counts as Cancel; a button other than Yes, No or
// Cancel counts as Ok.
Answer answerOf(const std::vector<std::string>& buttons, int index) {
  if (index < 0 || index >= int(buttons.size())) return Answer::Cancel;
  const auto& b = buttons[index];
  if (b == btn::Yes) return Answer::Yes;
  if (b == btn::No) return Answer::No;
  if (b == btn::Cancel) return Answer::Cancel;
  return Answer::Ok;
}

bool openWith(RecordFile& f, OpenMode mode) {
  return f.open(mode, f.def().ownerPassword);
}

}  // namespace

std::string messageName(FileId id) { return lower(fileDef(id).diskName); }

std::string shortName(FileId id) { return lower(fileDef(id).label); }

// Worked example of the format: a stored text "Access denied" with code 5 gives "Access denied
// (5)". The result is cut to 150 bytes.
std::string standardErrorText(const Globals& g, const err::Error& current) {
  const err::Error& e = g.savedError.code != err::None ? g.savedError : current;
  std::string text;
  if (e.code == err::FileSystem || e.code == err::DriverError)
    text = trimmed(e.driverText) + " (" + std::to_string(e.driverCode) + ")";
  else
    text = trimmed(e.text.empty() ? std::string(err::text(e.code)) : e.text) + " (" + std::to_string(e.code) + ")";
  if (text.size() > 150) text.resize(150);
  return text;
}

std::string errorReason(const Globals& g, const err::Error& current) {
  const err::Error& e = g.savedError.code != err::None ? g.savedError : current;
  // For 90 and 100 the driver's text is the error text itself.
  if (e.code == err::FileSystem || e.code == err::DriverError) return {};
  return trimmed(e.driverText);
}

void saveError(Globals& g, const err::Error& e) { g.savedError = e; }

bool isStandardWarningCaption(std::string_view caption) {
  // Captions do not depend on the texts, and both branches of warning 15 share one caption, so
  // empty arguments are enough. This list must match compose's numbered cases.
  for (int number : {1, 2, 3, 4, 5, 8, 14, 15, 16, 17, 18, 30, 35, 36, 38})
    if (compose(number, "", "", "", err::FileSystem).caption == caption) return true;
  return false;
}

Answer standardWarning(Context& ctx, int number, const err::Error& current, std::string_view text1,
                       std::string_view text2) {
  auto& g = ctx.g();
  // The code, text and reason are read before the saved error is cleared; read afterwards, they
  // would come from `current` only.
  int code = g.savedError.code != err::None ? g.savedError.code : current.code;
  auto etext = standardErrorText(g, current);
  auto reason = errorReason(g, current);
  g.savedError.clear();
  auto w = compose(number, etext, trimmed(text1), trimmed(text2), code);
  // The reader's own reason goes after the standard text, which names only
  // the error code: "line 2 is longer than 65536 bytes" is what the user
  // can act on.
  if (!reason.empty() && w.text.find(etext) != std::string::npos) w.text += "\n" + reason;
  Message m{w.caption, w.text, w.icon, w.buttons, w.defaultButton};
  auto pressed = answerOf(w.buttons, ctx.ui().message(m));
  if (w.halt) ctx.ui().haltBox(w.halt);
  // Answering Yes returns, so the caller can rebuild the key.
  if (number == 2 && pressed == Answer::No) ctx.ui().haltBox("Invalid Key!");
  return pressed;
}

void openWithRecovery(Context& ctx, FileId id, bool createAllowed, OpenMode mode) {
  auto& f = ctx.file(id);
  auto name = messageName(id);
  bool ok = openWith(f, mode);
  // A locked file gets one retry after the driver is sent "Recover=5".
  if (!ok && f.error().code == err::FileLocked) {
    f.send("Recover=5");
    ok = openWith(f, mode);
  }
  if (!ok) {
    switch (f.error().code) {
      // A file that is already open counts as success and shows nothing.
      case err::AlreadyOpen:
        return;
      case err::FileNotFound:
        if (!createAllowed) {
          standardWarning(ctx, 4, f.error(), name);
          return;
        }
        // Only where still missing: another window or program that made
        // it meanwhile may already have written into it.
        if (!f.createIfMissing(f.def().ownerPassword)) {
          standardWarning(ctx, 4, f.error(), name);
          return;
        }
        if (!openWith(f, mode)) standardWarning(ctx, 5, f.error(), name);
        return;
      case err::InvalidFile:
        standardWarning(ctx, 1, f.error(), name);
        return;
      case err::InvalidKey:
        standardWarning(ctx, 2, f.error(), name);
        // The rebuild only runs after warning 2 returns Yes; a reopened file then falls through to
        // the final check.
        if (!f.build()) {
          standardWarning(ctx, 3, f.error(), name);
          return;
        }
        ok = openWith(f, mode);
        break;
      default:
        break;
    }
  }
  // Every remaining failure, including codes with no case of their own, shows warning 30 and then
  // the "Disk Error" halt box.
  if (!ok && f.error().code != err::AlreadyOpen) {
    standardWarning(ctx, 30, f.error(), name);
    ctx.ui().haltBox("Disk Error");
  }
}

void useFile(Context& ctx, FileId id) {
  auto& n = ctx.uses(id);
  // The file is opened only on its first use and when it is not open already; whether it may be
  // created comes from the catalogue.
  if (n == 0 && !ctx.file(id).isOpen()) openWithRecovery(ctx, id, fileDef(id).creatable);
  ++n;
}

void releaseFile(Context& ctx, FileId id) {
  auto& n = ctx.uses(id);
  // A count already at 0 stays at 0 and nothing is closed.
  if (n > 0 && --n == 0) ctx.file(id).close();
}

int updateRecord(Context& ctx, FileId id, bool fromForm) {
  auto& f = ctx.file(id);
  auto& buf = ctx.buf(id);
  if (f.put(buf)) return 0;
  auto e = f.error();
  // The error is saved before the warning, so the warning shows this error and then clears it.
  saveError(ctx.g(), e);
  if (e.code == err::ChangedByOther) {
    // A form gets warning 38; other callers get warning 15 with a fixed cause.
    if (fromForm) standardWarning(ctx, 38, e);
    else standardWarning(ctx, 15, e, "Record Changed by Another Station");
    // The store has re-read the other station's version into the buffer
    // and armed the change detection again.
    return 2;
  }
  standardWarning(ctx, 15, e, shortName(id));
  return 1;
}

int deleteRecord(Context& ctx, FileId id) {
  auto& f = ctx.file(id);
  auto& buf = ctx.buf(id);
  auto pos = f.position();
  // The record at the current position is re-read into the buffer before erasing; a failure of
  // either step shows warning 17.
  if (f.reget(pos, buf) && f.erase()) return 0;
  auto e = f.error();
  saveError(ctx.g(), e);
  standardWarning(ctx, 17, e, shortName(id));
  return 1;
}

std::string documentErrorText(int code) {
  switch (code) {
    case 0: return "Out of memory or file is corrupt when running program";
    case 2: return "File not found";
    case 3: return "Path not found";
    case 5: return "Sharing violation";
    case 6: return "Data segment error";
    case 8: return "Not enough memory to run program";
    case 10: return "Incorrect Windows version";
    case 11: return "Invalid program file.  Non Windows or corrupt .exe file";
    case 12: return "Not a Windows program";
    case 13: return "MS-DOS 4.0 program";
    case 14: return "Unknown program type";
    case 15: return "Can not run a real mode program";
    case 16: return "This program is already running and can only have one instance running";
    case 19: return "This is a compressed program file";
    case 20: return "One or more run time libraries are missing or corrupt";
    case 21: return "This program requires 32bit extension for Windows";
    case 31: return "No program associated with this file";
    default: return "";
  }
}

void openDocument(Context& ctx, std::string_view name) {
  auto doc = trimmed(name);
  if (doc.size() > 255) doc.resize(255);
  ctx.g().documentToOpen = doc;
  int code = ctx.ui().openDocument(ctx.folder() / doc);
  // A result above 32 means the document was opened; codes outside the table show nothing.
  if (code > 32) return;
  auto text = documentErrorText(code);
  if (text.empty()) return;
  // The message shows the platform's text followed by the trimmed name.
  ctx.ui().message(Message{"", text + "\r\n" + doc, Icon::None, {btn::Ok}, 0});
}

}  // namespace tdx::rt
