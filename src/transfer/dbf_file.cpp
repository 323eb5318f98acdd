/*
 * Manages one exchange table that a batch run opens, creates, recreates, appends to and indexes.
 * The recreation path is recreate(), then append() for each row, then an optional
 * rebuildIndexes(), then putInPlace(), or discard() at any point. Between those calls the rows go
 * to a staged file, and previous_ keeps the old table held with all others denied. The staged
 * state is shared across methods through staged_, stagedPath_ and current(). Every failure passes
 * through fail(), which records the error and returns false so that callers can chain it with
 * `||`.
 */
#include "transfer/dbf_file.h"

#include "exchange/ntx_build.h"
#include "records/pause_point.h"
#include "transfer/exchange_names.h"

namespace tdx::transfer {

DbfFile::DbfFile(const std::filesystem::path& folder, const dbf::Layout& layout)
    : layout_(&layout), path_(exchangePath(folder, layout.fileName)), staged_(folder) {}

// While staging, the error is reworded to name the real file instead of the staged one.
bool DbfFile::fail(const err::Error& e) {
  error_ = e;
  if (!stagedPath_.empty()) nameRealFile(error_, stagedPath_, path_);
  return false;
}

std::string DbfFile::messageName() const { return messageNameOf(path_); }

bool DbfFile::openWith(const std::filesystem::path& path, OpenMode mode) {
  error_.clear();
  if (!table_.open(path, *layout_, mode)) return fail(table_.error());
  rowsAtOpen_ = table_.recordCount();
  return true;
}

bool DbfFile::open() {
  // Only when no staging of its own is active does it finish what a killed run left in the folder.
  if (!staged_.active()) finishInterruptedStaging(path_.parent_path());
  return openWith(current(), OpenMode::shared());
}

bool DbfFile::create() {
  error_.clear();
  // During a recreation, a create lands on the staged table. Otherwise a one-off staging makes the
  // empty table appear whole under its name.
  if (staged_.active()) return table_.create(stagedPath_, *layout_) || fail(table_.error());
  StagedFiles files(path_.parent_path());
  if (auto e = files.begin()) return fail(e);
  if (!table_.create(files.stage(path_), *layout_)) return fail(table_.error());
  if (auto e = files.putInPlace()) return fail(e);
  return true;
}

bool DbfFile::close() {
  error_.clear();
  return table_.close() || fail(table_.error());
}

bool DbfFile::recreate() {
  error_.clear();
  if (table_.isOpen()) table_.close();
  // Any earlier staging is given up before a new one begins.
  discard();
  if (auto e = staged_.begin()) return fail(e);
  // The previous table stays held until the new one takes its name: a
  // second export, or anyone writing it, is refused meanwhile.
  if (!previous_.open(path_, RawFile::Open::Read, Share::DenyAll) && previous_.error().code != err::FileNotFound) {
    err::Error e = previous_.error();
    discard();
    return fail(e);
  }
  stagedPath_ = staged_.stage(path_);
  if (!table_.create(stagedPath_, *layout_)) {
    err::Error e = table_.error();
    discard();
    return fail(e);
  }
  // Appends are always streamed: rows collect and go out in batches.
  if (!openWith(stagedPath_, OpenMode::exclusive())) {
    err::Error e = error_;
    discard();
    return fail(e);
  }
  return true;
}

bool DbfFile::append(const dbf::Record& row) {
  error_.clear();
  pausePoint("dbf.append");
  return table_.append(row) || fail(table_.error());
}

bool DbfFile::rebuildIndexes() {
  if (!close()) return false;
  if (!openWith(current(), OpenMode::exclusive())) return false;
  err::Error e;
  bool built = staged_.active()
                   ? ntx::buildIndexes(table_, e,
                                       [this](const dbf::IndexDef& index) {
                                         return staged_.stage(exchangePath(path_.parent_path(), index.fileName));
                                       })
                   : ntx::buildIndexes(table_, e);
  // The table is closed whatever the build gave, but a build failure is reported ahead of a close
  // failure.
  bool closed = table_.close();
  if (!built) return fail(e);
  if (!closed) return fail(table_.error());
  return true;
}

bool DbfFile::putInPlace() {
  error_.clear();
  if (!staged_.active()) return true;
  if (table_.isOpen() && !table_.close()) {
    err::Error e = table_.error();
    discard();
    return fail(e);
  }
  auto e = staged_.putInPlace();
  // The previous table is released only after the rename, so no other writer can take it in
  // between.
  previous_.close();
  return !e || fail(e);
}

void DbfFile::discard() {
  if (staged_.active() && table_.isOpen()) table_.close();
  staged_.discard();
  previous_.close();
}

}  // namespace tdx::transfer
