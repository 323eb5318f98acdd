#pragma once
// The imports that replace all offers: uvparaladd (from "PARALDBF.DBF") and
// uvcsvparaladd (from the semicolon file). Both make sure first that their
// source can be read (or say why not and change nothing), warn, take the
// offers file exclusively or refuse, fill a new offers file beside it and a
// new change log, one offer per row, and at the end keep the offers file
// as the newest backup and put the new one in its place, all while still
// holding it. They close with the count of offers the offers file now
// holds and of the rows left out. The source and how a row becomes an
// offer are each import's own.

#include <cstdint>
#include <optional>
#include <string>

#include "records/catalogue.h"
#include "records/medicine_index.h"
#include "runtime/batch_procedure.h"
#include "transfer/change_log.h"
#include "transfer/new_offers_file.h"

namespace tdx::transfer {

class ReplacingImport : public rt::BatchProcedure {
 public:
  struct Texts {
    std::string name;            // "uvparaladd": the window position
    std::string warning;         // "Datoteka paralela.dat bo izbrisana! ..."
    bool opensLogCopy = false;   // opens the log's workbook at the end
  };

  ReplacingImport(rt::Context& ctx, const rt::Options& options, Texts texts);

  void begin() override;

 protected:
  // Why the source cannot be imported (see source_check.h), or nullopt.
  virtual std::optional<std::string> unusableSource() = 0;
  // The file the rows came from, named in the closing message when the
  // import had two to choose from ("PARALDBF.xlsx"); empty otherwise.
  virtual std::string fileRead() const { return {}; }
  // The warning before the offers go ("Datoteka paralela.dat bo
  // izbrisana! ..."), naming the source the import will read.
  virtual std::string warning() const { return texts_.warning; }
  // The run as both imports share it; the import adds its source file.
  rt::BatchRunDef baseDefinition();
  ChangeLog& log() { return log_; }
  // The registry's medicine of a working code (nullptr: none).
  const Zdravnet* medicine(std::string_view idzdr);
  // A row by its line (or record) number and its item code and registry
  // identifier as written (Windows-1250).
  struct RowNames {
    std::uint64_t line;
    std::string_view sifr, idzdr;
  };
  // Adds the context's offer record to the new offers file; a failure goes
  // to the stop box with the item code, and the row is left out.
  void addOffer(const RowNames& row);
  // A row that cannot be stored: the stop box with the error and the item
  // code, and the row is left out.
  void refuse(const RowNames& row, const err::Error& e);
  // The row is not imported: the log record says why (see ChangeLog) and it
  // is counted for the closing steps.
  void leaveOut(const RowNames& row, std::string_view why);

 private:
  void prepare(rt::BatchRun& run) override;
  void finish(rt::BatchRun& run) override;
  void closingSteps(std::int64_t rows);

  Texts texts_;
  std::int64_t leftOut_ = 0;
  std::int64_t added_ = 0;
  bool hadOffers_ = false;  // an offers file was there to keep as the backup
  ChangeLog log_;
  NewOffersFile newOffers_;
  MedicineIndex registry_;
};

}  // namespace tdx::transfer
