#pragma once
// The one setting that says where a tender's record files are: the entry
// "Server" of the section "[Store]" in the working folder's settings file
// (tendrix.ini, the file that also keeps the window positions), a libpq
// connection string:
//
//   [Store]
//   Server=host=db.example dbname=razpisi options='-c search_path=bolnisnica_2025'
//
// Without it the record files are the SQLite files of the working folder.
// The settings file is otherwise free-form (other sections, comments after
// ';' or '#', blank lines); section and entry names ignore case.

#include <optional>
#include <string>
#include <string_view>

namespace tdx::app {

struct StoreSetting {
  std::optional<std::string> server;  // the connection string, when set
  std::string error;                  // "line 4: ...": the entry is refused
  explicit operator bool() const { return error.empty(); }
};

// Reads the setting from the text of a settings file. A refused entry
// (given twice, empty, holding a control character, longer than a line
// may be) says where and why; nothing else in the file is judged.
StoreSetting parseStoreSetting(std::string_view iniText);

// The longest line read, in bytes: a settings file is small and written
// by hand.
inline constexpr std::size_t kMaxSettingLine = 4096;

}  // namespace tdx::app
