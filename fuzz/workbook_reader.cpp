// Damaged or hostile workbooks: opening one and reading every row ends in a
// clear error or in rows, never in a crash, a loop without end or memory
// without bound (run with -rss_limit_mb).
//
// The first input byte chooses what the rest is. Its low bit clear: the
// whole file as it stands (a damaged zip). Set: the parts of a workbook,
// separated by a 0xFF byte (the sheet's rows, the shared texts, the styles'
// formats and cell styles), wrapped in a valid package and zipped at the
// compression level of the byte's bits 1-4, so that the XML readers are
// reached and not only the zip's checks. Bit 5 repeats the shared texts as
// many thousand times as the second byte says, up to 2 MiB (a huge
// shared-text table), bit 6 nests the sheet's rows as deep as the second
// byte says, bit 7 adds a cell far beyond the sheet's last column or row.
#include <minizip/zip.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/dbf_layout.h"
#include "exchange/workbook_reader.h"
#include "fuzz_file.h"

using namespace tdx;

namespace {

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string packageOf(const std::vector<std::string>& pieces, int level, const std::string& tag) {
  auto piece = [&](std::size_t i) { return i < pieces.size() ? pieces[i] : std::string(); };
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                      "</Relationships>"},
      {"xl/workbook.xml", "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
                              "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
       "<Relationship Id=\"rId2\" Type=\"" + kRel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
       "<Relationship Id=\"rId3\" Type=\"" + kRel + "/styles\" Target=\"styles.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns=\"" + kMain + "\"><sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>NCENA</t></is></c>"
       "<c t=\"inlineStr\"><is><t>SIFR</t></is></c><c t=\"inlineStr\"><is><t>PDDV</t></is></c></row>" +
           piece(0) + tag + "</sheetData></worksheet>"},
      {"xl/sharedStrings.xml", "<sst xmlns=\"" + kMain + "\">" + piece(1) + "</sst>"},
      {"xl/styles.xml", "<styleSheet xmlns=\"" + kMain + "\"><numFmts>" + piece(2) + "</numFmts><cellXfs>" +
                            piece(3) + "</cellXfs></styleSheet>"},
  };
  auto path = fuzz::scratchFolder() / "package.zip";
  zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!z) return {};
  for (const auto& [name, bytes] : parts) {
    zipOpenNewFileInZip(z, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, level ? Z_DEFLATED : 0, level);
    zipWriteInFileInZip(z, bytes.data(), unsigned(bytes.size()));
    zipCloseFileInZip(z);
  }
  zipClose(z, nullptr);
  return path.string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t mode = data[0], amount = data[1];
  const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::filesystem::path path;
  if (!(mode & 1)) {
    path = fuzz::writeScratch("PARALDBF.xlsx", rest);
  } else {
    std::vector<std::string> pieces(1);
    for (char c : rest) {
      if (static_cast<unsigned char>(c) == 0xFF) pieces.emplace_back();
      else pieces.back() += c;
    }
    if ((mode & 0x20) && pieces.size() > 1 && !pieces[1].empty()) {
      // Up to 255,000 texts, within 2 MiB, so that a run stays quick.
      std::string many;
      for (int i = 0; i < int(amount) * 1000 && many.size() < (2u << 20); ++i) many += pieces[1];
      pieces[1] = many;
    }
    if (mode & 0x40) {
      std::string open, close;
      for (int i = 0; i < int(amount) * 4; ++i) {
        open += "<row>";
        close += "</row>";
      }
      pieces[0] = open + pieces[0] + close;
    }
    const std::string far = (mode & 0x80) ? "<row r=\"2\"><c r=\"XFE2\"><v>1</v></c></row><row r=\"99999999\"/>" : "";
    path = packageOf(pieces, ((mode >> 1) & 0x0F) % 10, far);
    if (path.empty()) return 0;
  }

  static const std::string_view required[] = {"NCENA"};
  xlsx::SheetReader reader;
  if (!reader.open(path, dbf::kParaldbf, required)) {
    if (reader.error().code == 0) __builtin_trap();  // a refusal always says why
    return 0;
  }
  const bool packed = reader.checkPacking();
  dbf::Record row(dbf::kParaldbf);
  std::uint32_t last = reader.headingRow();
  while (reader.readNext(row)) {
    // Rows come in order, below the heading, within the sheet.
    if (reader.rowNumber() <= last || reader.rowNumber() > 1048576) __builtin_trap();
    last = reader.rowNumber();
  }
  if (reader.error().code == 0) __builtin_trap();
  // A sheet that unpacks whole is never found damaged in its packing later.
  if (packed && reader.error().driverText.find("damaged (") != std::string::npos) __builtin_trap();
  reader.rewind();
  return 0;
}
