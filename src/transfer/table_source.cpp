/*
 * Feeds a batch run from the offers table. open fails when the file is not open or cannot rewind,
 * and resets the row and byte marks; each next reads one row into the record.
 */
#include "transfer/table_source.h"

#include "exchange/exchange_error.h"

namespace tdx::transfer {

std::int64_t TableSource::total() { return file_->isOpen() ? std::int64_t(file_->rows().totalBytes()) : 0; }

bool TableSource::open() {
  error_.clear();
  if (!file_->isOpen()) {
    error_ = exchangeFailure(err::FileNotOpen, file_->messageName() + " is not open");
    return false;
  }
  if (!file_->rows().rewind()) {
    error_ = file_->rows().error();
    return false;
  }
  lastRow_ = 0;
  lastBytes_ = 0;
  return true;
}

bool TableSource::next(std::int64_t& progress) {
  error_.clear();
  dbf::RowReader& rows = file_->rows();
  if (!rows.readNext(row_)) {
    error_ = rows.error();
    return false;
  }
  lastRow_ = rows.rowNumber();
  const std::uint64_t bytes = rows.bytesRead();
  // Progress is the bytes read since the previous row: 300 then 420 bytes read gives 120.
  progress = std::int64_t(bytes - lastBytes_);
  lastBytes_ = bytes;
  return true;
}

}  // namespace tdx::transfer
