#pragma once
// A small tender for the bid check's tests: a clean one, in which there is
// nothing to find, that a test then spoils on purpose.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/catalogue.h"
#include "records/layouts.h"

namespace tdx::reports::test {

RecordBuffer medicine(const char* code, const char* price, std::int16_t units);

struct OfferInputs {
  std::int16_t group = 28, subgroup = 1, lot = 1;
  std::int32_t code = 100;
  std::string idzdr = "ABC123";
  const char* packPrice = "10";
  const char* vat = "9.5";
  const char* discount = "0";
  std::int32_t units = 20;
  std::int16_t sort = 0;
};

// An offer with its prices derived as the offer form derives them.
RecordBuffer priced(const OfferInputs& in);

struct Tender {
  std::optional<RecordBuffer> bidder;  // none: the file holds no record
  std::optional<RecordBuffer> buyer;   // none: there is no buyer file at all
  bool registryFile = true;
  std::vector<RecordBuffer> registry, items, offers, subgroups;
  Ponudnik& pon() { return bidder->as<Ponudnik>(); }
  Kupec& kup() { return buyer->as<Kupec>(); }
};

// Nothing in it to find: every offer valid, at or below the registry
// price, in the allowed rates, and the cases that look like slips but are
// not (another group or a special subgroup without the registry, a tie
// told apart by the order value, a withdrawn offer, an offer of no item, a
// code registered in another letter case). Items 100 and 101 in subgroup 1
// of group 28, 200 in its subgroup 28, 300 in subgroup 1 of group 30.
Tender cleanTender();

// Every file of the tender written anew into `folder` (the registry and
// the buyer's file left out where the tender has none). The buyer's file
// is sealed, which takes its time: it is rewritten only when it changes.
void writeTender(const std::filesystem::path& folder, const Tender& t);

}  // namespace tdx::reports::test
