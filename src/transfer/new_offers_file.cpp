#include "transfer/new_offers_file.h"

#include "records/pause_point.h"

namespace tdx::transfer {

namespace {
// Beside the offers file, so that the last step stays on one file system
// (or in one schema).
constexpr const char* kFillPlace = "paralela.uvoz";
}  // namespace

NewOffersFile::NewOffersFile(const RecordPlace& records)
    : records_(records), filling_(records.beside(kFillPlace)), file_(fileDef(FileId::Paralela), filling_) {}

NewOffersFile::~NewOffersFile() {
  if (file_.isOpen()) discard();
}

err::Error NewOffersFile::begin() {
  if (auto e = prepareBeside(filling_)) return e;
  if (!file_.create() || !file_.open(OpenMode::exclusive()) || !file_.suspendKeys() || !file_.stream()) {
    err::Error e = file_.error();
    discard();
    return e;
  }
  return {};
}

bool NewOffersFile::add(RecordBuffer& offer) {
  pausePoint("import.add");
  return file_.add(offer);
}

err::Error NewOffersFile::finish(RecordFile& offers, std::string_view keepAs, std::int64_t& rows) {
  rows = 0;
  if (!file_.isOpen()) return err::Error::of(err::FileNotOpen);
  // Counted from the file itself: whatever a failed write may have taken
  // with it, this is what the offers file will hold.
  std::int64_t held = 0;
  bool ok = file_.flush() && (held = file_.records(), !file_.error()) && file_.build();
  err::Error e = file_.error();
  if (!ok) {
    discard();
    return e;
  }
  if (!offers.replaceWith(file_, keepAs)) {
    e = offers.error();
    discard();
    return e;
  }
  rows = held;
  clearBeside(filling_);
  return {};
}

void NewOffersFile::discard() {
  file_.close();
  clearBeside(filling_);
}

}  // namespace tdx::transfer
