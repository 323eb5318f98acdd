#pragma once
// Exchange files written whole or not at all: the tables, their indexes
// and the spreadsheet copies the exports and imports leave in the working
// folder, which other programs read.
//
// Each new file is written under a name of its own beside the file it
// replaces (".PARALDBF.DBF.tdx-new-<run>") and synced there; nothing is
// written under a real name. At the end every staged file takes its real
// name, a table and its indexes together: before the first rename a note
// (".tdx-replace.tdx-<run>") lists the renames and is synced, after the
// last it goes. A run killed among the renames thus leaves the note, and
// the next run that touches the folder's exchange files completes them,
// so a table and its indexes end up either all previous or all new. A run
// killed before the renames leaves only files under the staged names,
// which are never taken for data and are removed.
//
// The note is held (exclusively locked) for the whole run, which is how a
// live run is told from a killed one.

#include <filesystem>
#include <memory>
#include <vector>

#include "records/errors.h"

namespace tdx {
class RawFile;
}

namespace tdx::transfer {

class StagedFiles {
 public:
  explicit StagedFiles(std::filesystem::path folder);
  ~StagedFiles();  // discards whatever was not put in place
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // Starts a run: completes what killed runs left in the folder, then takes
  // the run's note.
  err::Error begin();
  bool active() const;

  // The name under which to write the new content of `target` (a file of
  // the folder); the writer makes it and syncs it.
  std::filesystem::path stage(const std::filesystem::path& target);

  // Every staged file under its real name, replacing the previous ones.
  // On failure before the first rename nothing has changed; a failure
  // among the renames leaves the note for the next run to complete.
  err::Error putInPlace();
  // Removes the staged files; the real ones stay as they were.
  void discard();

 private:
  struct Entry {
    std::filesystem::path staged, target;
  };
  std::filesystem::path folder_;
  std::filesystem::path note_;
  std::string run_;
  std::unique_ptr<RawFile> noteFile_;
  std::vector<Entry> entries_;
};

// A failure that names the file being written by its staged name, told
// with the real name instead: the staged name means nothing to the user.
void nameRealFile(err::Error& e, const std::filesystem::path& staged, const std::filesystem::path& target);

// What killed runs left in `folder`: renames a note lists as due are
// completed, staged files of a run that never began its renames are
// removed. A live run's note is held and left alone.
void finishInterruptedStaging(const std::filesystem::path& folder);

// Copies `from` (a table) to `to` whole: a copy under a staged name, synced,
// then renamed. A failure leaves `to` as it was.
err::Error copyWhole(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tdx::transfer
