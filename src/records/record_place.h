#pragma once
// Where a tender's record files are kept: a folder of SQLite files (the
// embedded default) or one schema of a PostgreSQL server, where each record
// file is a table named by its disk name ("podatki.dat", "paralela.bak").
//
// The program names the place once (the working folder, or --db) and hands
// it on; the procedures pass it to the store and never ask which kind it is.
// Everything that is not a record file (the dBase tables, the semicolon
// file, the change log, the settings, the documents) stays in the working
// folder either way.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "records/catalogue.h"
#include "records/errors.h"

namespace tdx {

namespace store {
class ServerTender;
}

class RecordPlace {
 public:
  // The record files of a folder. Implicit on purpose: wherever the program
  // names a folder for record files, it names this place.
  RecordPlace(std::filesystem::path folder);  // NOLINT(google-explicit-constructor)
  RecordPlace(const char* folder) : RecordPlace(std::filesystem::path(folder)) {}  // NOLINT
  RecordPlace(const std::string& folder) : RecordPlace(std::filesystem::path(folder)) {}  // NOLINT
  // The record files of a tender's schema on a server.
  static RecordPlace onServer(std::shared_ptr<store::ServerTender> tender);

  bool onServer() const { return tender_ != nullptr; }
  // The folder of the files; empty on a server.
  const std::filesystem::path& folder() const { return folder_; }
  store::ServerTender* tender() const { return tender_.get(); }
  const std::shared_ptr<store::ServerTender>& sharedTender() const { return tender_; }
  // The name of a file of this place on its server: the prefix of a place
  // beside the tender's own, then the disk name.
  std::string tableName(std::string_view diskName) const;

  // A place beside this one, for files that are built first and then take
  // the place of its own: the subfolder `name`, or on a server the tables
  // whose names begin with "name/".
  RecordPlace beside(std::string_view name) const;
  // For messages: the folder, or the schema and its server.
  std::string describe() const;

 private:
  RecordPlace() = default;
  std::filesystem::path folder_;
  std::shared_ptr<store::ServerTender> tender_;
  std::string prefix_;
};

// Record files kept under names of their own beside the file they copy:
// the two backups of the offers that the imports replacing them make. They
// move with a tender between a folder and a server.
struct KeptCopy {
  FileId file;
  std::string_view name;
};
inline constexpr KeptCopy kKeptCopies[] = {{FileId::Paralela, "paralela.bak"}, {FileId::Paralela, "paralela.ba1"}};

// Does a record file exist in a place (by its disk name, in a folder in
// any case)?
bool recordFileExists(const FileDef& def, const RecordPlace& place);

// Renames the record file `from` of a place to `to` (disk names), replacing
// one of that name. In a folder a file takes its rollback journal along, so
// it never loses the half of a transaction it still needs, nor gains
// another file's; on a server the table takes its keys along. 2 when there
// is no `from`.
err::Error renameRecordFile(const RecordPlace& place, std::string_view from, std::string_view to);

// Makes a place beside another ready for new files (its folder made), and
// clears it away with whatever it holds.
err::Error prepareBeside(const RecordPlace& beside);
void clearBeside(const RecordPlace& beside);

// Puts the closed record file `def` of `from` (a place beside `to`, on the
// same server or file system) in the place of the one in `to`, in one step:
// whoever looks finds either the old file or the new one, whole.
err::Error replaceRecordFile(const FileDef& def, const RecordPlace& from, const RecordPlace& to);

}  // namespace tdx
