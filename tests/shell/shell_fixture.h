/*
 * Fixtures that fill a temporary folder with records and run the shell on a headless UI. Records
 * opens or creates one record file and adds records through a single buffer. Each ShellTest helper
 * builds a fresh Records for its one record, so every helper call opens the file anew. ShellTest
 * connects the session to the program and registers the shell's procedures in its constructor;
 * lines() gives what the headless UI wrote and files() the folder's file names.
 */
#pragma once
// A working folder with a small tender, the headless runtime and a program
// holding the shell's procedures, for the tests of the frame and its
// windows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "records/cp1250.h"
#include "records/layouts.h"
#include "records/store.h"
#include "runtime/context.h"
#include "runtime/headless/headless_ui.h"
#include "runtime/procedure.h"
#include "shell/register.h"
#include "support/temp_folder.h"

namespace tdx::shell::test {

using tdx::test::TempFolder;

// Adds records to a record file of a folder, creating it when missing.
class Records {
 public:
  // A missing file is created with its definition's owner password. A file with an owner password
  // is then opened exclusively with it, any other shared. The open is skipped when create already
  // left the file open.
  Records(FileId id, const std::filesystem::path& folder) : file_(fileDef(id), folder), buf_(id) {
    if (!recordFileExists(fileDef(id), folder)) {
      EXPECT_TRUE(file_.create(fileDef(id).ownerPassword));
    }
    // The sealed buyer file is written only by its exclusive owner.
    OpenMode mode = fileDef(id).ownerPassword.empty() ? OpenMode::shared() : OpenMode::exclusive();
    if (!file_.isOpen()) {
      EXPECT_TRUE(file_.open(mode, fileDef(id).ownerPassword)) << file_.error().describe();
    }
  }
  // Clears the single buffer and returns it viewed as T, so each call starts a new record; add()
  // must come before the next call or the fields set so far are lost.
  template <class T>
  T& next() {
    buf_.clear();
    return buf_.as<T>();
  }
  void add() { EXPECT_TRUE(file_.add(buf_)) << file_.error().describe(); }
  RecordFile& file() { return file_; }

 private:
  RecordFile file_;
  RecordBuffer buf_;
};

// Converts UTF-8 test text to CP1250 for the text fields of the records; the tax numbers and the
// code are set unconverted.
inline std::string cp(std::string_view utf8) { return cp1250::fromUtf8(utf8).value(); }

class ShellTest : public ::testing::Test {
 protected:
  TempFolder dir{"shell"};
  rt::HeadlessUi ui;
  rt::Session session{ui, dir.path()};
  rt::Program program{session};
  rt::HeadlessWindowHost& host = ui.windowHost();

  ShellTest() {
    session.setProgram(&program);
    registerProcedures(program);
  }

  // One item in `group`, subgroup 1, with the given code (1 when omitted) and tax number, under a
  // fixed product name.
  void addItem(std::int16_t group, std::string_view taxNumber, std::int32_t code = 1) {
    Records r(FileId::Podatki, dir.path());
    auto& p = r.next<Podatki>();
    p.skup = group;
    p.posk = 1;
    p.sifr = code;
    p.nazi.set(cp("Paracetamol 500 mg"));
    p.doba.set(taxNumber);
    r.add();
  }
  void addApplicant(std::string_view tax, std::string_view utf8Name) {
    Records r(FileId::Verant, dir.path());
    auto& v = r.next<Verant>();
    v.davcna.set(tax);
    v.naziv.set(cp(utf8Name));
    r.add();
  }
  void addBidder(std::string_view utf8Name) {
    Records r(FileId::Ponudnik, dir.path());
    auto& b = r.next<Ponudnik>();
    b.naziv.set(cp(utf8Name));
    b.naslov.set(cp("Cesta 1"));
    b.posta.set(cp("1000 Ljubljana"));
    b.davcna.set("12345678");
    r.add();
  }
  void addBuyer(std::string_view line1, std::string_view line2) {
    Records r(FileId::Kupec, dir.path());
    auto& k = r.next<Kupec>();
    k.naz01.set(cp(line1));
    k.naz02.set(cp(line2));
    r.add();
  }
  // The working folder's file names, sorted so a test can compare them with an expected list.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  const std::vector<std::string>& lines() const { return ui.transcript(); }
};

}  // namespace tdx::shell::test
