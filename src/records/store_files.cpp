#include "records/store_files.h"

#include <atomic>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "records/platform_file.h"
#include "records/store_errors.h"

namespace tdx::store {

namespace fs = std::filesystem;

namespace {

std::string tempPrefix(const fs::path& target) { return "." + target.filename().string() + ".tdx-"; }

}  // namespace

err::Error syncFolder(const fs::path& folder) {
  if (auto e = platform::syncFolder(folder)) return fromSystem(e, folder.string());
  return {};
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

fs::path resolve(const fs::path& folder, std::string_view diskName, bool* exists) {
  std::string lower = lowerAscii(diskName);
  std::error_code ec;
  fs::path exact = folder / lower;
  if (fs::is_regular_file(exact, ec)) {
    if (exists) *exists = true;
    return exact;
  }
  fs::path found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    auto name = it->path().filename().string();
    if (lowerAscii(name) != lower) continue;
    std::error_code ec2;
    if (!it->is_regular_file(ec2)) continue;
    // Several spellings (possible on Linux): take the first by name, so the
    // choice does not depend on the order of the folder listing.
    if (found.empty() || it->path().filename() < found.filename()) found = it->path();
  }
  if (exists) *exists = !found.empty();
  return found.empty() ? exact : found;
}

err::Error holdCopyTarget(const fs::path& folder, std::string_view diskName, fs::path& target, FileLock& hold) {
  bool exists = false;
  target = resolve(folder, diskName, &exists);
  if (!exists) return {};
  // Gone in the meantime: nobody has it open.
  err::Error e = hold.acquire(target, LockKind::Exclusive);
  if (e.code == err::FileNotFound) e.clear();
  return e;
}

err::Error noFolder(const fs::path& folder) {
  return err::Error::driver(err::PathNotFound, 0, folder.string() + ": folder not found");
}

err::Error makeTempFile(const fs::path& target, fs::path& temp) {
  static std::atomic<unsigned> counter{0};
  const unsigned long pid = platform::processId();
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate =
        target.parent_path() / (tempPrefix(target) + std::to_string(pid) + "-" + std::to_string(counter++));
    platform::File file;
    if (auto e = file.open(candidate, platform::File::Open::CreateNew)) {
      if (e.kind == platform::SystemError::Kind::Exists) continue;
      return fromSystem(e, candidate.string());
    }
    temp = candidate;
    return {};
  }
  return fromErrno(EEXIST, target.string());
}

err::Error makeUniqueFolder(const fs::path& parent, std::string_view tag, fs::path& made) {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = parent / ("." + std::string(tag) + "-" + std::to_string(salt) + "-" + std::to_string(counter++));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      made = candidate;
      return {};
    }
    if (ec) return fromSystem(platform::fromErrorCode(ec), candidate.string());
  }
  return fromErrno(EEXIST, parent.string());
}

err::Error makeHeldTemp(const fs::path& target, fs::path& temp, FileLock& hold) {
  err::Error e;
  for (int attempt = 0; attempt < 8; ++attempt) {
    if ((e = makeTempFile(target, temp))) return e;
    if (!(e = hold.acquire(temp, LockKind::Exclusive))) return {};
    std::error_code ec;
    fs::remove(temp, ec);
    // Between its making and its hold another program tidying up took it
    // for a leftover: a new one.
    if (e.code != err::FileNotFound) return e;
  }
  return e;
}

err::Error placeWhereMissing(const fs::path& temp, const fs::path& target, bool& placed) {
  placed = false;
  std::error_code ec;
  // A second name for the new file, refused when the name is taken: the
  // one step that cannot overwrite a file another program has just made.
  fs::create_hard_link(temp, target, ec);
  if (ec == std::errc::file_exists) return {};
  if (ec == std::errc::operation_not_supported || ec == std::errc::operation_not_permitted ||
      ec == std::errc::function_not_supported) {
    // A file system without links: a rename where the name is still free,
    // with the moment between the look and the rename left open.
    ec.clear();
    if (fs::exists(target, ec)) return {};
    fs::rename(temp, target, ec);
    if (ec) return fromSystem(platform::fromErrorCode(ec), target.string());
  } else if (ec) {
    return fromSystem(platform::fromErrorCode(ec), target.string());
  } else {
    fs::remove(temp, ec);
  }
  placed = true;
  return syncFolder(target.parent_path());
}

void removeLeftoverTemps(const fs::path& target) {
  const std::string prefix = lowerAscii(tempPrefix(target));
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(target.parent_path().empty() ? fs::path(".") : target.parent_path(), ec), end;
       !ec && it != end; it.increment(ec)) {
    std::string name = lowerAscii(it->path().filename().string());
    if (name.rfind(prefix, 0) != 0) continue;
    if (name.size() > 8 && name.compare(name.size() - 8, 8, "-journal") == 0) continue;
    found.push_back(it->path());
  }
  for (const auto& p : found) {
    // Held means somebody is still building it, here or in another program.
    FileLock probe;
    if (probe.acquire(p, LockKind::Exclusive)) continue;
    probe.release();
    std::error_code ignored;
    fs::remove(p, ignored);
    fs::remove(journalOf(p), ignored);
  }
}

namespace {

// `as` becomes a second name of `file` (a synced copy where the disk has
// no second names), in one rename over whatever `as` was.
err::Error secondName(const fs::path& file, const fs::path& as) {
  fs::path temp;
  if (auto e = makeTempFile(as, temp)) return e;
  std::error_code ec;
  fs::remove(temp, ec);
  fs::create_hard_link(file, temp, ec);
  if (ec) {
    ec.clear();
    fs::copy_file(file, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) {
      // A copy must be on the disk before it stands for the file.
      platform::File copy;
      platform::SystemError failure = copy.open(temp, platform::File::Open::ReadWrite);
      if (!failure) failure = copy.sync();
      if (failure) {
        fs::remove(temp, ec);
        return fromSystem(failure, temp.string());
      }
    }
  }
  if (!ec) fs::rename(temp, as, ec);
  if (!ec) return {};
  auto failure = platform::fromErrorCode(ec);
  fs::remove(temp, ec);
  return fromSystem(failure, as.string());
}

}  // namespace

err::Error keepUnderName(const fs::path& file, const fs::path& as) {
  removeLeftoverTemps(as);
  std::error_code ec;
  fs::remove(journalOf(as), ec);
  if (auto e = secondName(file, as)) return e;
  if (fs::exists(journalOf(file), ec))
    if (auto e = secondName(journalOf(file), journalOf(as))) return e;
  return syncFolder(as.parent_path());
}

fs::path journalOf(const fs::path& db) {
  fs::path journal = db;
  journal += "-journal";  // in the path's own characters, wide ones on Windows
  return journal;
}

err::Error replaceFile(const fs::path& temp, const fs::path& target) {
  std::error_code ec;
  fs::remove(journalOf(target), ec);
  if (ec) return fromSystem(platform::fromErrorCode(ec), journalOf(target).string());
  fs::rename(temp, target, ec);
  if (ec) {
    auto failure = platform::fromErrorCode(ec);
    fs::remove(temp, ec);
    return fromSystem(failure, target.string());
  }
  if (auto e = platform::syncFolder(target.parent_path())) return fromSystem(e, target.parent_path().string());
  return {};
}

err::Error writeDurably(const fs::path& file, std::string_view bytes) {
  platform::File f;
  platform::SystemError failure = f.open(file, platform::File::Open::ReadWrite);
  if (!failure) failure = f.truncate(0);
  if (!failure) failure = f.writeAt(0, bytes.data(), bytes.size());
  if (!failure) failure = f.sync();
  return failure ? fromSystem(failure, file.string()) : err::Error{};
}

err::Error writeFileAtomically(const fs::path& target, std::string_view bytes) {
  fs::path temp;
  FileLock hold;
  if (auto e = makeHeldTemp(target, temp, hold)) return e;
  if (auto e = writeDurably(temp, bytes)) {
    std::error_code ec;
    fs::remove(temp, ec);
    return e;
  }
  return replaceFile(temp, target);
}

}  // namespace tdx::store
