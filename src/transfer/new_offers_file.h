#pragma once
// The new offers file of an import that replaces all offers.
//
// It is filled beside the offers file (a folder of its own beside the
// files, or tables of their own beside a server tender's), without its keys
// and in one transaction, so the rows go in at the speed of a bare table
// load; at the end its keys are built in one pass and it takes the place of
// the offers file, which the import holds all the while
// (RecordFile::replaceWith). Whatever ends the import before that (a
// killed process, a full disk, a source that fails) leaves the offers file
// as it was. What a killed import left beside it is replaced by the next
// one, which alone can hold the offers file.

#include <cstdint>
#include <memory>
#include <string_view>

#include "records/catalogue.h"
#include "records/errors.h"
#include "records/store.h"

namespace tdx::transfer {

class NewOffersFile {
 public:
  // `records`: where the tender's record files are.
  explicit NewOffersFile(const RecordPlace& records);
  ~NewOffersFile();

  // Creates it empty, held exclusively, ready for adding.
  err::Error begin();
  bool isOpen() const { return file_.isOpen(); }
  // Adds an offer record; false with error().
  bool add(RecordBuffer& offer);
  const err::Error& error() const { return file_.error(); }

  // Builds the keys and puts the file in place of `offers`, which the
  // caller holds exclusively (and which is closed afterwards), keeping the
  // old file as `keepAs` when given. `rows` is what the offers file then
  // holds. On failure the offers file is left as it was and the new file is
  // removed.
  err::Error finish(RecordFile& offers, std::string_view keepAs, std::int64_t& rows);
  // Gives the new file up.
  void discard();

  // Where it is filled (for tests).
  const RecordPlace& place() const { return filling_; }

 private:
  RecordPlace records_, filling_;
  RecordFile file_;
};

}  // namespace tdx::transfer
