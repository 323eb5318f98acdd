/*
 * Builds small spreadsheet packages in memory and zips them for the workbook reader's tests.
 * workbook assembles the seven XML parts of a one-sheet workbook as name and text pairs, splicing
 * the caller's sheet rows, shared strings, cell formats and number formats into fixed wrappers.
 * part hands back a writable reference to one of those texts so a test can change it before
 * zipping. writeZip then deflates the pairs into a new archive, in the order of the vector. The
 * Parts vector is the only thing passed between them.
 */
#include "workbook_fixture.h"

#include <minizip/zip.h>

#include <stdexcept>

namespace tdx::xlsx::test {

// Throws std::runtime_error at the first part that fails to open, write or close, naming that
// part.
void writeZip(const std::filesystem::path& path, const Parts& parts) {
  // APPEND_STATUS_CREATE starts a new archive at the path instead of adding to one.
  zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!z) throw std::runtime_error("cannot create " + path.string());
  for (const auto& [name, bytes] : parts) {
    // The byte count is cast to unsigned, the type the minizip write call takes.
    if (zipOpenNewFileInZip(z, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION) != ZIP_OK ||
        zipWriteInFileInZip(z, bytes.data(), unsigned(bytes.size())) != ZIP_OK || zipCloseFileInZip(z) != ZIP_OK)
      throw std::runtime_error("cannot write " + name);
  }
  // The archive's central directory is written here; the null argument gives it no global comment.
  zipClose(z, nullptr);
}

// Empty arguments still give well-formed parts, with an empty sheetData, sst, numFmts and cellXfs.
Parts workbook(const std::string& sheetData, const std::string& strings, const std::string& cellXfs,
               const std::string& numFmts) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // workbook.xml names its one sheet through rId1, and the workbook relationships map rId1 to the
  // sheet, rId2 to the shared strings and rId3 to the styles, the last by an absolute target.
  Parts parts = {
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>)"},
      {"_rels/.rels", R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type=")" +
                          rel + R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
      {"xl/workbook.xml", R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns=")" + main + R"(" xmlns:r=")" +
                              rel + R"("><sheets><sheet name="Ponudbe" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type=")" +
           rel + R"(/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type=")" + rel +
           R"(/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type=")" + rel +
           R"(/styles" Target="/xl/styles.xml"/></Relationships>)"},
      {"xl/worksheets/sheet1.xml", R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns=")" + main +
                                       R"("><sheetData>)" + sheetData + "</sheetData></worksheet>"},
      {"xl/sharedStrings.xml", R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns=")" + main + R"(">)" + strings + "</sst>"},
      {"xl/styles.xml", R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns=")" + main + R"("><numFmts>)" +
                            numFmts + "</numFmts><cellXfs>" + cellXfs + "</cellXfs></styleSheet>"},
  };
  return parts;
}

// Linear search in which the first part of a name wins. The reference stays valid only while parts
// is not resized.
std::string& part(Parts& parts, const std::string& name) {
  for (auto& [n, bytes] : parts)
    if (n == name) return bytes;
  // A name not in parts throws std::logic_error instead of adding an entry.
  throw std::logic_error("no part " + name);
}

}  // namespace tdx::xlsx::test
