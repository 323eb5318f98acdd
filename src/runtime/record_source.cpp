/*
 * Reads one file's records into its context buffer and, when joined, finds each record's partner
 * in a second file through the join key. joinTo() must come before open(), which sets the read
 * order and, for a walking join, readies the partner file for a forward merge. next() reads a
 * record, has the prime callback fill a probe with the partner's key, then either walks the
 * partner file forward or falls back to a keyed get. Errors go to error_ and make the call return
 * false.
 */
#include "runtime/record_source.h"

#include <algorithm>

#include "runtime/context.h"

namespace tdx::rt {

namespace {

// Only these types can be compared by compareKeys as 64-bit integers, so only they allow the
// walking join.
bool numeric(const FieldDef& f) {
  return f.type == FieldType::Short || f.type == FieldType::Long || f.type == FieldType::Decimal;
}

}  // namespace

RecordSource::RecordSource(Context& ctx, FileId file, std::optional<Key> order, ProgressUnit unit)
    : ctx_(&ctx), file_(file), order_(order), unit_(unit) {}

void RecordSource::joinTo(Key key, Prime prime, bool inKeyOrder) {
  joinKey_ = key;
  prime_ = std::move(prime);
  const FileDef& partner = fileDef(fileOf(key));
  walk_ = inKeyOrder;
  // Walking needs the caller's promise of key order and every key component numeric; one text
  // component turns every lookup into a keyed get.
  for (int c : keyDef(key).components) walk_ = walk_ && numeric(partner.fields[std::size_t(c)]);
  probe_.emplace(partner);
}

bool RecordSource::fail(const err::Error& e) {
  error_ = e;
  return false;
}

std::int64_t RecordSource::total() {
  RecordFile& f = ctx_->file(file_);
  if (unit_ == ProgressUnit::Bytes) return std::max<std::int64_t>(f.bytes(), 0);
  std::int64_t n = f.records();
  return n > 0 ? n : 0;
}

bool RecordSource::open() {
  error_.clear();
  RecordFile& f = ctx_->file(file_);
  // With no order the file is read in file order.
  if (!(order_ ? f.setKey(*order_) : f.setFileOrder())) return fail(f.error());
  if (walk_) {
    RecordFile& pf = ctx_->file(fileOf(*joinKey_));
    if (!pf.setKey(*joinKey_)) return fail(pf.error());
    // ahead_ holds the partner record the walk has reached; open() restarts the walk with no
    // record ahead and the partner not ended.
    ahead_.emplace(pf.def());
    lastProbe_.reset();
    aheadValid_ = partnerEnded_ = false;
  }
  return true;
}

// Both buffers are taken to share a's record layout; the first component that differs decides, so
// keys order component by component.
int RecordSource::compareKeys(const RecordBuffer& a, const RecordBuffer& b) const {
  const FileDef& def = a.def();
  for (int c : keyDef(*joinKey_).components) {
    const FieldDef& f = def.fields[std::size_t(c)];
    std::int64_t x = f.type == FieldType::Decimal ? field::getUnits(a, f) : field::getInt(a, f);
    std::int64_t y = f.type == FieldType::Decimal ? field::getUnits(b, f) : field::getInt(b, f);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Reads the partner file forward until its record is no longer below the probe. With partner keys
// 1, 3, 5, probe 3 stops on 3 and is found; probe 4 then reads 5 and is not found, and 5 stays
// ahead for the next probe.
bool RecordSource::walkTo(const RecordBuffer& probe, bool& found) {
  RecordFile& pf = ctx_->file(fileOf(*joinKey_));
  while (!partnerEnded_ && (!aheadValid_ || compareKeys(*ahead_, probe) < 0)) {
    if (pf.next(*ahead_)) {
      aheadValid_ = true;
      continue;
    }
    aheadValid_ = false;
    partnerEnded_ = true;
    // Running off the partner's end is a normal stop; any other read error fails the call.
    if (pf.error().code != err::EndOfFile) return fail(pf.error());
  }
  found = aheadValid_ && compareKeys(*ahead_, probe) == 0;
  return true;
}

bool RecordSource::next(std::int64_t& progress) {
  error_.clear();
  RecordFile& f = ctx_->file(file_);
  RecordBuffer& buf = ctx_->buf(file_);
  if (!f.next(buf)) return fail(f.error());
  // Progress counts one record, or its size in bytes, matching the unit of total().
  progress = unit_ == ProgressUnit::Bytes ? f.def().recordSize : 1;
  if (!joinKey_) return true;

  FileId other = fileOf(*joinKey_);
  RecordBuffer& partner = ctx_->buf(other);
  RecordFile& pf = ctx_->file(other);
  probe_->clear();
  prime_(buf, *probe_);

  // The walk only moves forward, so a probe below the last walked probe is looked up by key
  // instead; equal probes reuse the record ahead.
  if (walk_ && (!lastProbe_ || compareKeys(*probe_, *lastProbe_) >= 0)) {
    bool found = false;
    if (!walkTo(*probe_, found)) return false;
    lastProbe_ = *probe_;
    partnerFound_ = found;
    if (found) partner = *ahead_;
    else partner.clear();
    return true;
  }

  // The probe seeds the partner buffer with the key get() looks up.
  partner = *probe_;
  partnerFound_ = pf.get(*joinKey_, partner);
  if (partnerFound_) return true;
  partner.clear();
  // A partner that could not be read is a failed read, not a missing
  // partner: its record would go out blank.
  if (pf.error().code != err::RecordNotFound) return fail(pf.error());
  return true;
}

void RecordSource::send(std::string_view command) {
  ctx_->file(file_).send(command);
  if (joinKey_) ctx_->file(fileOf(*joinKey_)).send(command);
}

}  // namespace tdx::rt
