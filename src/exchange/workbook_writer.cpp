#include "exchange/workbook_writer.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "exchange/dbf_table.h"
#include "exchange/exchange_error.h"
#include "exchange/raw_file.h"
#include "exchange/table_rows.h"
#include "records/cp1250.h"
#include "records/platform_file.h"

namespace tdx::xlsx {

namespace {

// Wide enough for a long name to be read, not so wide that one pushes every
// other column out of sight.
constexpr double kMaxWidth = 60;
// The heading's filter button covers about two characters.
constexpr double kFilterButton = 2;
constexpr std::uint32_t kMaxSheetRows = 1048576;

std::size_t characters(std::string_view utf8) {
  return std::size_t(std::count_if(utf8.begin(), utf8.end(),
                                   [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The characters a number takes as its column shows it, counted without
// formatting it: "-12.3456" is 8, a rate's " %" 2 more.
std::size_t shownWidth(const Decimal& v, const dbf::Column& c) {
  auto units = v.toUnits(c.decimals);
  if (!units) return std::size_t(c.width);
  std::uint64_t whole = std::uint64_t(*units < 0 ? -*units : *units);
  for (int i = 0; i < c.decimals; ++i) whole /= 10;
  std::size_t n = (*units < 0 ? 1 : 0) + (c.decimals ? std::size_t(c.decimals) + 1 : 0) + 1;
  for (; whole >= 10; whole /= 10) ++n;
  return n + (c.rate ? 2 : 0);
}

std::string numberFormat(const dbf::Column& c) {
  std::string f = "0";
  if (c.decimals > 0) f += "." + std::string(std::size_t(c.decimals), '0');
  // The percent sign as a literal: the cell holds 9.5 for 9.5 %, as the
  // table does, and a "%" format would show 950 %.
  if (c.rate) f += "\" %\"";
  return f;
}

}  // namespace

struct Writer::Impl {
  lxw_workbook* book = nullptr;
  lxw_worksheet* sheet = nullptr;
  const dbf::Layout* layout = nullptr;
  std::filesystem::path path, temporary;
  std::string tmpdir;  // libxlsxwriter's own temporary files, beside the workbook
  std::vector<lxw_format*> formats;
  std::vector<std::size_t> widths;
  std::uint32_t rows = 0;
  err::Error error;

  bool fail(const std::string& why) {
    error = exchangeFailure(err::FileSystem, path.filename().string() + ": " + why);
    error.driverCode = 0;
    return false;
  }
  bool failed(lxw_error e, const char* doing) { return fail(std::string(doing) + ": " + lxw_strerror(e)); }

  bool writeRow(std::uint32_t r, const dbf::Record& row) {
    const auto& cols = layout->columns;
    for (std::size_t k = 0; k < cols.size(); ++k) {
      const auto col = lxw_col_t(k);
      if (cols[k].type == dbf::ColumnType::Character) {
        std::string_view text = cp1250::trimRight(row.text(int(k)));
        if (text.empty()) continue;
        const std::string utf8 = cp1250::toUtf8(text);
        widths[k] = std::max(widths[k], characters(utf8));
        if (auto e = worksheet_write_string(sheet, r, col, utf8.c_str(), formats[k])) return failed(e, "writing a text");
      } else {
        const Decimal& v = row.number(int(k));
        widths[k] = std::max(widths[k], shownWidth(v, cols[k]));
        if (auto e = worksheet_write_number(sheet, r, col, v.toDouble(), formats[k])) return failed(e, "writing a number");
      }
    }
    return true;
  }

  void release() {
    if (book) {
      // Closing is the only way to free it; its output goes to the
      // temporary name, which is removed.
      workbook_close(book);
      book = nullptr;
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
    }
  }
};

Writer::Writer() : impl_(std::make_unique<Impl>()) {}
Writer::~Writer() { abandon(); }

bool Writer::create(const std::filesystem::path& path, const dbf::Layout& layout) {
  abandon();
  Impl& d = *impl_;
  d = Impl{};
  d.layout = &layout;
  d.path = path;
  d.temporary = path;
  d.temporary += ".new";
  d.tmpdir = path.has_parent_path() ? path.parent_path().string() : ".";
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = d.tmpdir.data();
  d.book = workbook_new_opt(d.temporary.string().c_str(), &options);
  if (!d.book) return d.fail("cannot start a workbook");
  const std::string sheetName(layout.label);
  d.sheet = workbook_add_worksheet(d.book, sheetName.c_str());
  lxw_format* bold = workbook_add_format(d.book);
  if (!d.sheet || !bold) {
    d.release();
    return d.fail("cannot start a sheet");
  }
  format_set_bold(bold);
  std::map<std::string, lxw_format*> byCode;
  for (const auto& c : layout.columns) {
    // Text columns keep what is typed into them as text: a bar code with a
    // leading zero stays one. One format object per format: the library
    // looks a duplicate up again for every cell it is used on.
    const std::string code = c.type == dbf::ColumnType::Numeric ? numberFormat(c) : "@";
    lxw_format*& f = byCode[code];
    if (!f) {
      f = workbook_add_format(d.book);
      format_set_num_format(f, code.c_str());
    }
    d.formats.push_back(f);
    d.widths.push_back(c.name.size() + std::size_t(kFilterButton));
  }
  for (std::size_t k = 0; k < layout.columns.size(); ++k) {
    const std::string name(layout.columns[k].name);
    if (auto e = worksheet_write_string(d.sheet, 0, lxw_col_t(k), name.c_str(), bold)) {
      d.release();
      return d.failed(e, "writing the heading");
    }
  }
  return true;
}

bool Writer::append(const dbf::Record& row) {
  Impl& d = *impl_;
  if (!d.book) return d.fail("not open");
  if (&row.layout() != d.layout) throw std::logic_error("a row of another layout for the workbook");
  if (d.rows + 1 >= kMaxSheetRows) return d.fail("more rows than a sheet holds");
  if (!d.writeRow(d.rows + 1, row)) return false;
  ++d.rows;
  return true;
}

bool Writer::close() {
  Impl& d = *impl_;
  if (!d.book) return d.fail("not open");
  const auto lastColumn = lxw_col_t(d.layout->columns.size() - 1);
  for (std::size_t k = 0; k < d.widths.size(); ++k)
    worksheet_set_column(d.sheet, lxw_col_t(k), lxw_col_t(k), std::min(double(d.widths[k]) + 1, kMaxWidth),
                         d.formats[k]);
  worksheet_freeze_panes(d.sheet, 1, 0);
  worksheet_autofilter(d.sheet, 0, 0, d.rows, lastColumn);
  lxw_error e = workbook_close(d.book);
  d.book = nullptr;
  auto abandonWith = [&](const err::Error& why) {
    std::error_code ignored;
    std::filesystem::remove(d.temporary, ignored);
    d.error = why;
    return false;
  };
  if (e) return abandonWith(exchangeFailure(err::FileSystem, d.path.filename().string() + ": " + lxw_strerror(e)));
  // Durable before it takes the name, so that the name never points at a
  // workbook that a crash could leave half written.
  RawFile written;
  if (!written.open(d.temporary, RawFile::Open::Read, Share::DenyNone) || !written.sync())
    return abandonWith(written.error());
  written.close();
  std::error_code ec;
  std::filesystem::rename(d.temporary, d.path, ec);
  if (ec) return abandonWith(systemFailure(ec, d.path.filename().string()));
  // The new name itself survives a crash only once its folder is synced.
  platform::syncFolder(d.path.has_parent_path() ? d.path.parent_path() : std::filesystem::path("."));
  return true;
}

void Writer::abandon() { impl_->release(); }
std::uint32_t Writer::rows() const { return impl_->rows; }
const err::Error& Writer::error() const { return impl_->error; }

bool writeTableWorkbook(const std::filesystem::path& table, const dbf::Layout& layout,
                        const std::filesystem::path& workbook, err::Error& error) {
  error.clear();
  dbf::Table source;
  if (!source.open(table, layout, {Access::ReadOnly, Share::DenyNone})) {
    error = source.error();
    return false;
  }
  dbf::TableRows rows(source);
  Writer writer;
  if (!writer.create(workbook, layout)) {
    error = writer.error();
    return false;
  }
  dbf::Record row(layout);
  while (rows.readNext(row))
    if (!writer.append(row)) {
      error = writer.error();
      return false;
    }
  if (rows.error().code != err::EndOfFile) {
    error = rows.error();
    return false;
  }
  if (!writer.close()) {
    error = writer.error();
    return false;
  }
  return true;
}

}  // namespace tdx::xlsx
