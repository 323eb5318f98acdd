#pragma once
// Records to the server's rows and back, at the boundary where
// Windows-1250 meets the UTF-8 of the database: the same columns, the same
// checks and the same messages as the SQLite files (store_codec.h).

#include <cstdint>
#include <string>

#include "records/catalogue.h"
#include "records/errors.h"
#include "records/pg_conn.h"
#include "records/store_codec.h"
#include "records/store_schema.h"

namespace tdx::store {

// The record's fields, then its derived columns, appended to `p`. Fails
// when a text holds a byte that has no character in Windows-1250 or a memo
// exceeds its length.
err::Error recordParams(const Schema& schema, const RecordBuffer& buf, pg::Params& p);
// The record as one tuple of the binary COPY format, in the table's column
// order: id, fields, revision, derived columns.
err::Error recordTuple(const Schema& schema, const RecordBuffer& buf, std::int64_t id, std::int64_t rev,
                       std::string& out);
// Fills the buffer from row `row` of a binary result whose columns are
// "_id", "_rev", then the fields. Every field is written over; a value that
// does not fit its field is reported, never cut.
err::Error readRecordFrom(const PGresult* r, int row, const Schema& schema, RecordBuffer& buf);
// The key value from result columns starting at `firstColumn`.
void readKeyFrom(const PGresult* r, int row, const KeyPlan& key, int firstColumn, KeyValues& out);
void keyParam(pg::Params& p, const KeyValue& v);

}  // namespace tdx::store
