#include "records/store_files.h"

#include <atomic>
#include <cerrno>
#include <random>
#include <string>

#include "records/platform_file.h"
#include "records/store_errors.h"

namespace tdx::store {

namespace fs = std::filesystem;

namespace {

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

}  // namespace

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

err::Error makeTempFile(const fs::path& target, fs::path& temp) {
  static std::atomic<unsigned> counter{0};
  const unsigned long pid = platform::processId();
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = target.parent_path() / ("." + target.filename().string() + ".tdx-" +
                                                 std::to_string(pid) + "-" + std::to_string(counter++));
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

err::Error writeFileAtomically(const fs::path& target, std::string_view bytes) {
  fs::path temp;
  if (auto e = makeTempFile(target, temp)) return e;
  platform::File file;
  platform::SystemError failure = file.open(temp, platform::File::Open::ReadWrite);
  if (!failure) failure = file.writeAt(0, bytes.data(), bytes.size());
  if (!failure) failure = file.sync();
  file.close();
  if (failure) {
    std::error_code ec;
    fs::remove(temp, ec);
    return fromSystem(failure, temp.string());
  }
  return replaceFile(temp, target);
}

}  // namespace tdx::store
