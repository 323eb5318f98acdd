/*
 * Implements the helpers the subcommands share. parseArgs walks the arguments once and fills a
 * ParsedArgs whose options_ list keeps every name/value pair in the order given; has, value and
 * values read that list back. parseWholeNumber reads strict decimal within bounds, and displayPath
 * copies a path's UTF-8 bytes into a string. StagingFolder's constructor first sweeps leftover
 * folders with the same prefix, then creates and locks a numbered folder, which its destructor
 * unlocks and deletes.
 */
#include "app/cli_args.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <vector>

namespace tdx::app {

bool ParsedArgs::has(std::string_view name) const {
  for (const auto& o : options_)
    if (o.first == name) return true;
  return false;
}

// Scans every pair and keeps the last match, so a repeated option yields its last value; parseArgs
// refuses a second non-repeatable one.
std::optional<std::string> ParsedArgs::value(std::string_view name) const {
  std::optional<std::string> found;
  for (const auto& o : options_)
    if (o.first == name) found = o.second;
  return found;
}

std::vector<std::string> ParsedArgs::values(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& o : options_)
    if (o.first == name) out.push_back(o.second);
  return out;
}

void ParsedArgs::add(std::string_view name, std::string value) {
  options_.emplace_back(std::string(name), std::move(value));
}

std::optional<ParsedArgs> parseArgs(const Args& args, std::span<const OptionSpec> specs,
                                    std::string& error) {
  ParsedArgs out;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Anything not starting with two dashes, and anything after "--", is positional; a single-dash
    // word such as "-x" is refused, but a lone "-" passes through.
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      // A lone "-" is a positional (it may mean standard input to a caller).
      if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
        error = "unknown option " + arg;
        return std::nullopt;
      }
      out.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string_view body = std::string_view(arg).substr(2);
    std::optional<std::string> inlineValue;
    // Splits at the first '=': "--out=a=b" gives name "out" and value "a=b", and "--out=" gives an
    // empty value, which is not the same as no value.
    if (auto eq = body.find('='); eq != std::string_view::npos) {
      inlineValue = std::string(body.substr(eq + 1));
      body = body.substr(0, eq);
    }
    const OptionSpec* spec = nullptr;
    // If several specs share a name, the last one wins.
    for (const auto& s : specs)
      if (s.name == body) spec = &s;
    if (!spec) {
      error = "unknown option --" + std::string(body);
      return std::nullopt;
    }
    // Checked before any value is read, so a duplicate fails even when its value is also missing.
    if (!spec->repeatable && out.has(spec->name)) {
      error = "option --" + std::string(spec->name) + " given twice";
      return std::nullopt;
    }
    if (!spec->takesValue) {
      if (inlineValue) {
        error = "option --" + std::string(spec->name) + " takes no value";
        return std::nullopt;
      }
      out.add(spec->name, {});
      continue;
    }
    if (inlineValue) {
      out.add(spec->name, *inlineValue);
    } else if (i + 1 < args.size()) {
      // The next argument is taken as the value even if it starts with dashes: "--items --replace"
      // gives items the value "--replace".
      out.add(spec->name, args[++i]);
    } else {
      error = "option --" + std::string(spec->name) + " needs a value";
      return std::nullopt;
    }
  }
  return out;
}

std::optional<std::int64_t> parseWholeNumber(std::string_view text, std::int64_t min,
                                             std::int64_t max) {
  if (text.empty()) return std::nullopt;
  std::int64_t v = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // "+42" reads as 42, while "+-5" and a lone "+" are refused here rather than passed to
  // from_chars.
  if (*first == '+') {  // from_chars refuses a plus sign; people write one
    ++first;
    if (first == last || *first == '-') return std::nullopt;
  }
  auto [ptr, ec] = std::from_chars(first, last, v);
  // ptr != last refuses trailing text such as "12abc"; a number too large for int64 sets ec.
  if (ec != std::errc() || ptr != last || v < min || v > max) return std::nullopt;
  return v;
}

std::string displayPath(const std::filesystem::path& p) {
  auto u8 = p.u8string();
  return std::string(u8.begin(), u8.end());
}

namespace {

constexpr const char* kStagingLock = ".lock";

// A folder whose lock file is not there yet is being made right now, or
// was left by a run killed in that very moment: only an old one is taken
// for a leftover.
constexpr auto kUnlockedGrace = std::chrono::minutes(10);

void removeLeftoverStaging(const std::filesystem::path& folder, const std::string& prefix) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> leftovers;
  // An iteration error ends the sweep quietly, so an unreadable folder is simply not cleaned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind(prefix, 0) != 0) continue;
    std::error_code ec2;
    if (!it->is_directory(ec2)) continue;
    const fs::path lock = it->path() / kStagingLock;
    // With a lock file, the folder is kept as in use when the probe's acquire returns true;
    // without one, only a folder older than kUnlockedGrace is taken.
    if (fs::exists(lock, ec2)) {
      store::FileLock probe;
      if (probe.acquire(lock, store::LockKind::Exclusive)) continue;  // in use
    } else {
      auto made = fs::last_write_time(it->path(), ec2);
      if (ec2 || fs::file_time_type::clock::now() - made < kUnlockedGrace) continue;
    }
    leftovers.push_back(it->path());
  }
  // Removal waits until the walk is over, so entries never vanish under the iterator; failures are
  // ignored through ec.
  for (const auto& p : leftovers) fs::remove_all(p, ec);
}

}  // namespace

StagingFolder::StagingFolder(const std::filesystem::path& folder, std::string_view tag) {
  const std::string prefix = ".tendrix-" + std::string(tag) + "-";
  removeLeftoverStaging(folder, prefix);
  // Tries suffixes 1 to 999; create_directory fails for taken names, so existing folders are
  // skipped, and path_ stays empty if every attempt fails.
  for (int i = 1; i < 1000 && path_.empty(); ++i) {
    auto p = folder / (prefix + std::to_string(i));
    std::error_code ec;
    if (!std::filesystem::create_directory(p, ec)) continue;
    // The lock file is created first so acquire has a file to lock; when acquire returns true, the
    // new folder is removed and the next number is tried.
    std::ofstream(p / kStagingLock).close();
    if (lock_.acquire(p / kStagingLock, store::LockKind::Exclusive)) {
      std::filesystem::remove_all(p, ec);
      continue;
    }
    path_ = p;
  }
}

StagingFolder::~StagingFolder() {
  std::error_code ec;
  // Errors from remove_all go into ec, so the destructor never throws.
  lock_.release();
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace tdx::app
