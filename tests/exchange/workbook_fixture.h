#pragma once
// Workbooks made by hand for the reader's tests: any parts, zipped as a
// spreadsheet program zips them, so that a test can damage exactly the
// part it is about.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tdx::xlsx::test {

using Parts = std::vector<std::pair<std::string, std::string>>;

// The parts deflated into a zip at `path`.
void writeZip(const std::filesystem::path& path, const Parts& parts);

// A workbook of one sheet: `sheetData` goes inside <sheetData>, `strings`
// inside <sst> (the <si> elements), `cellXfs` inside <cellXfs> and
// `numFmts` inside <numFmts> of the styles.
Parts workbook(const std::string& sheetData, const std::string& strings = {}, const std::string& cellXfs = {},
               const std::string& numFmts = {});

// The part of that name in `parts`, to change it.
std::string& part(Parts& parts, const std::string& name);

}  // namespace tdx::xlsx::test
