#pragma once
// A batch run's source that is the offers table read in file order (the
// dBase table or the workbook, see offer_table.h): each row lands in the
// source's own record, and progress is the bytes of the file behind it
// against the size of the file.

#include <cstdint>

#include "exchange/dbf_record.h"
#include "runtime/batch_run.h"
#include "transfer/offer_table.h"

namespace tdx::transfer {

class TableSource : public rt::BatchSource {
 public:
  explicit TableSource(OfferTable& file) : file_(&file), row_(dbf::kParaldbf) {}

  // The row last read, and its number as the file's own program shows it
  // (a table's record number, deleted rows counted; a sheet's row).
  const dbf::Record& row() const { return row_; }
  std::uint32_t recordNumber() const { return lastRow_; }

  std::int64_t total() override;
  bool open() override;
  bool next(std::int64_t& progress) override;
  const err::Error& error() const override { return error_; }
  void send(std::string_view command) override { file_->send(command); }

 private:
  OfferTable* file_;
  dbf::Record row_;
  std::uint32_t lastRow_ = 0;
  std::uint64_t lastBytes_ = 0;
  err::Error error_;
};

}  // namespace tdx::transfer
