#include "transfer/staged_files.h"

#include <set>
#include <string>
#include <system_error>

#include "exchange/exchange_error.h"
#include "exchange/raw_file.h"
#include "exchange/table_copy.h"
#include "records/pause_point.h"
#include "records/store_files.h"

namespace tdx::transfer {

namespace fs = std::filesystem;

namespace {

// The note is made as a store temporary of this name, so its run id is
// unique among all programs: "<process>-<counter>".
constexpr const char* kNoteBase = "tdx-replace";
const std::string kNotePrefix = std::string(".") + kNoteBase + ".tdx-";
constexpr const char* kStagedInfix = ".tdx-new-";
// The last line of a note whose renames have begun.
constexpr const char* kReady = "end";
// A note lists a handful of names; anything longer is not ours.
constexpr std::size_t kMaxNoteBytes = 64 * 1024;

std::string nameOf(const fs::path& p) { return p.filename().string(); }

// The run a staged file belongs to, or "" for any other file.
std::string runOfStaged(const std::string& name) {
  if (name.empty() || name[0] != '.') return {};
  auto at = name.rfind(kStagedInfix);
  return at == std::string::npos ? std::string() : name.substr(at + std::string(kStagedInfix).size());
}

std::string runOfNote(const std::string& name) {
  return name.rfind(kNotePrefix, 0) == 0 ? name.substr(kNotePrefix.size()) : std::string();
}

void removeQuietly(const fs::path& p) {
  std::error_code ignored;
  fs::remove(p, ignored);
}

bool readNote(RawFile& f, std::string& text) {
  std::uint64_t size = 0;
  if (!f.size(size) || size > kMaxNoteBytes) return false;
  text.assign(std::size_t(size), '\0');
  std::size_t got = 0;
  if (!f.readAt(0, text.data(), text.size(), got)) return false;
  text.resize(got);
  return true;
}

// The renames of a note that has reached its last line, as (staged, target).
std::vector<std::pair<std::string, std::string>> dueRenames(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t at = 0;
  bool ready = false;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // a line cut short: not ready
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line == kReady) {
      ready = true;
      break;
    }
    auto tab = line.find('\t');
    if (tab == std::string::npos) return {};
    out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  if (!ready) out.clear();
  return out;
}

}  // namespace

void nameRealFile(err::Error& e, const fs::path& staged, const fs::path& target) {
  const std::string stagedName = nameOf(staged), real = nameOf(target);
  for (auto at = e.driverText.find(stagedName); at != std::string::npos;
       at = e.driverText.find(stagedName, at + real.size()))
    e.driverText.replace(at, stagedName.size(), real);
}

void finishInterruptedStaging(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> notes, staged;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = nameOf(it->path());
    if (!runOfNote(name).empty()) notes.push_back(it->path());
    else if (!runOfStaged(name).empty()) staged.push_back(it->path());
  }
  std::set<std::string> live;
  for (const auto& note : notes) {
    RawFile f;
    if (!f.open(note, RawFile::Open::ReadWrite, Share::DenyAll)) {
      if (f.error().code == err::FileLocked) live.insert(runOfNote(nameOf(note)));
      continue;
    }
    std::string text;
    if (readNote(f, text)) {
      // The run had made every new file durable and begun putting them in
      // place: the rest of its renames are due.
      for (const auto& [from, to] : dueRenames(text)) {
        if (from.find('/') != std::string::npos || to.find('/') != std::string::npos) continue;
        if (!fs::exists(folder / from, ec)) continue;
        fs::rename(folder / from, folder / to, ec);
      }
      store::syncFolder(folder);
    }
    removeQuietly(note);
  }
  for (const auto& p : staged)
    if (!live.count(runOfStaged(nameOf(p)))) removeQuietly(p);
}

StagedFiles::StagedFiles(fs::path folder) : folder_(std::move(folder)) {}

StagedFiles::~StagedFiles() { discard(); }

bool StagedFiles::active() const { return noteFile_ != nullptr; }

err::Error StagedFiles::begin() {
  discard();
  finishInterruptedStaging(folder_);
  // Another run's tidying may take a note that is not locked yet; then we
  // make another.
  for (int attempt = 0; attempt < 4; ++attempt) {
    fs::path note;
    if (auto e = store::makeTempFile(folder_ / kNoteBase, note)) return e;
    auto f = std::make_unique<RawFile>();
    if (!f->open(note, RawFile::Open::ReadWrite, Share::DenyAll)) {
      if (f->error().code == err::FileNotFound || f->error().code == err::FileLocked) continue;
      removeQuietly(note);
      return f->error();
    }
    note_ = note;
    run_ = runOfNote(nameOf(note));
    noteFile_ = std::move(f);
    return {};
  }
  return exchangeFailure(err::FileLocked, nameOf(folder_) + ": no note of our own could be made");
}

fs::path StagedFiles::stage(const fs::path& target) {
  fs::path staged = target.parent_path() / ("." + nameOf(target) + kStagedInfix + run_);
  removeQuietly(staged);
  entries_.push_back({staged, target});
  return staged;
}

err::Error StagedFiles::putInPlace() {
  if (!active()) return exchangeFailure(err::FileNotOpen, "nothing staged");
  std::string text;
  for (const auto& e : entries_) text += nameOf(e.staged) + "\t" + nameOf(e.target) + "\n";
  text += std::string(kReady) + "\n";
  if (!noteFile_->truncate(0) || !noteFile_->writeAt(0, text.data(), text.size()) || !noteFile_->sync()) {
    err::Error e = noteFile_->error();
    discard();
    return e;
  }
  if (auto e = store::syncFolder(folder_)) {
    discard();
    return e;
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    pausePoint("staged.rename");
    std::error_code ec;
    fs::rename(entries_[i].staged, entries_[i].target, ec);
    if (!ec) continue;
    err::Error e = systemFailure(ec, nameOf(entries_[i].target));
    // Before the first rename nothing has changed, and nothing is due.
    if (i == 0) discard();
    else {
      noteFile_.reset();  // due: the next run completes the renames
      entries_.clear();
    }
    return e;
  }
  store::syncFolder(folder_);
  pausePoint("staged.done");
  removeQuietly(note_);
  noteFile_.reset();
  entries_.clear();
  return {};
}

void StagedFiles::discard() {
  for (const auto& e : entries_) removeQuietly(e.staged);
  entries_.clear();
  if (noteFile_) {
    removeQuietly(note_);
    noteFile_.reset();
  }
}

err::Error copyWhole(const fs::path& from, const fs::path& to) {
  StagedFiles files(to.parent_path());
  if (auto e = files.begin()) return e;
  err::Error e;
  if (!dbf::copyTable(from, files.stage(to), e)) return e;
  return files.putInPlace();
}

}  // namespace tdx::transfer
