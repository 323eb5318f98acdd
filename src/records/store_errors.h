#pragma once
// Every translation of a failure below the store (SQLite, the operating
// system, a value in a file that does not fit its field) into the error
// codes of records/errors.h happens here, so one code always means one thing.

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "records/catalogue.h"
#include "records/errors.h"

namespace tdx::platform {
struct SystemError;
}

namespace tdx::store {

// What the store was doing: the same SQLite code means a foreign file on
// open but a damaged one on a later read.
enum class Phase { Open, Read, Write };

// An SQLite failure: 47 for a file that is not a database (or not one that
// can be read, on open), 40 for a duplicate unique key, 5 for a refusal of
// the file system, otherwise 90 with the engine's text and extended code.
err::Error fromSqlite(sqlite3* db, int rc, Phase phase);
// An operating-system failure on one of our own file operations: 2, 3, 5 and
// 32 where the system says so, otherwise 90 with the system's code and text.
err::Error fromSystem(const platform::SystemError& e, const std::string& what);
err::Error fromErrno(int errnoValue, const std::string& what);
// A value stored in a file that does not fit its field (an edited or
// damaged file): 90, so the message shows what and where.
err::Error mismatch(const std::string& what);

// 100 with the given text, for a misuse of the store by the program.
err::Error driverSays(const std::string& text);
// A driver command (NAME or NAME=value) given to send(): QUICKSCAN and
// RECOVER are accepted, as neither store has anything to do for them;
// any other is 100.
err::Error driverCommand(std::string_view command);
// A record buffer of another file given to this one.
err::Error notOurs(const FileDef& def, const RecordBuffer& buf);
// A key that is not one of this file's.
err::Error noSuchKey(const FileDef& def);
// A whole-file replacement asked of files that do not allow it.
err::Error notReplaceable();

}  // namespace tdx::store
