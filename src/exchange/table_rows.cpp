#include "exchange/table_rows.h"

#include "exchange/dbf_table.h"

namespace tdx::dbf {

bool TableRows::rewind() {
  table_->rewind();
  return true;
}

bool TableRows::readNext(Record& row) { return table_->readNext(row); }

std::uint32_t TableRows::rowNumber() const { return table_->recordNumber(); }

// Rows marked deleted are skipped but were read all the same: they count
// towards the bytes, so the progress still reaches the end.
std::uint64_t TableRows::bytesRead() const {
  return std::uint64_t(table_->recordNumber()) * table_->recordLength();
}

std::uint64_t TableRows::totalBytes() const { return table_->fileSize(); }

const err::Error& TableRows::error() const { return table_->error(); }

}  // namespace tdx::dbf
