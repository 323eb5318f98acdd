/*
 * Tests how settings text is read for a server entry in the [Store] section, and which entries are
 * refused with a line-numbered reason. Also tests tenderPlace, which takes a --db value first,
 * then the folder's tendrix.ini, and otherwise the folder's own files. A refused setting or
 * connection string is an error naming where it came from, with no fall-back to the folder.
 */
#include "app/store_setting.h"

#include <gtest/gtest.h>

#include "app/tender_place.h"
#include "support/temp_folder.h"

namespace tdx::app {
namespace {

TEST(StoreSetting, FindsTheServerEntryOfTheStoreSection) {
  struct Case {
    const char* what;
    std::string text;
    const char* server;  // nullptr: none named
  };
  // Section and key names match in any case, values lose surrounding spaces, and lines starting
  // with ';' or '#' are skipped. A Server key under another section, or under a look-alike name
  // such as [Stores], names no server.
  const Case cases[] = {
      {"no settings", "", nullptr},
      {"only window positions", "[Main]\nMaximize=Yes\nXPos=3\n", nullptr},
      {"the entry", "[Main]\nXPos=1\n\n[Store]\nServer = host=/run/pg dbname=t \n", "host=/run/pg dbname=t"},
      {"any case, CR LF, a byte-order mark and comments",
       "\xEF\xBB\xBF; settings\r\n[store]\r\n# the team's server\r\nserver=dbname=razpis options='-c search_path=x'\r\n",
       "dbname=razpis options='-c search_path=x'"},
      {"an entry of another section", "[Main]\nServer=dbname=x\n[Store]\nOther=1\n", nullptr},
      {"a section that only looks like it", "[Stores]\nServer=dbname=x\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = parseStoreSetting(c.text);
    // Text that names no server still parses as accepted; s.error is shown only when it is
    // refused.
    ASSERT_TRUE(s) << s.error;
    if (c.server) {
      ASSERT_TRUE(s.server);
      EXPECT_EQ(*s.server, c.server);
    } else {
      EXPECT_FALSE(s.server);
    }
  }
}

TEST(StoreSetting, RefusedEntriesSayTheLineAndWhy) {
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"[Store]\nServer=dbname=a\n\nServer=dbname=b\n",
       "line 4: a second Server entry in [Store] (the first is on line 2)"},
      {"[Main]\nX=1\n[Store]\nServer=  \n", "line 4: the Server entry of [Store] is empty"},
      {"[Store]\nServer=dbname=a\x01\n", "line 2: the Server entry holds a control character"},
      {"[Store]\nServer=dbname=" + std::string(kMaxSettingLine, 'a') + "\n",
       "line 2: the Server entry is longer than 4096 bytes"},
  };
  for (const auto& c : cases) {
    auto s = parseStoreSetting(c.text);
    EXPECT_FALSE(s);
    EXPECT_EQ(s.error, c.error);
    // A refused text never yields a server, even when an earlier line named one.
    EXPECT_FALSE(s.server);
  }
}

// What the program makes of a working folder: the folder itself without a
// setting; a refused setting or connection string is an error that names
// the settings file, never a silent fall-back to the folder's files.
TEST(TenderPlace, ChosenByDbThenTheSettingThenTheFolder) {
  test::TempFolder dir("tender-place");
  std::string error;
  // With no tendrix.ini and no --db value, the place is the folder itself, not a server.
  auto place = tenderPlace({dir.path(), std::nullopt, true}, error);
  ASSERT_TRUE(place) << error;
  EXPECT_FALSE(place->onServer());
  EXPECT_EQ(place->folder(), dir.path());

  test::writeFile(dir / "tendrix.ini", "[Store]\nServer=\n");
  EXPECT_FALSE(tenderPlace({dir.path(), std::nullopt, true}, error));
  EXPECT_NE(error.find("tendrix.ini line 2: the Server entry of [Store] is empty"), std::string::npos) << error;

  test::writeFile(dir / "tendrix.ini", "[Store]\nServer=host='unclosed\n");
  EXPECT_FALSE(tenderPlace({dir.path(), std::nullopt, true}, error));
  EXPECT_NE(error.find("tendrix.ini [Store] Server: not a connection string"), std::string::npos) << error;

  // The unclosed tendrix.ini from the step before is still there, yet the error names --db, so the
  // --db value is checked first.
  EXPECT_FALSE(tenderPlace({dir.path(), std::string("dbname='x"), true}, error));
  EXPECT_NE(error.find("--db: not a connection string"), std::string::npos) << error;
  // A server that is not there is reported, not passed over.
  EXPECT_FALSE(tenderPlace({dir.path(), std::string("host=" + dir.path().string() + " connect_timeout=2"), true},
                           error));
  // The host is the scratch folder, where no server listens. The connection fails within the
  // two-second timeout and is reported as an error.
  EXPECT_NE(error.find("cannot reach the tender's server (--db)"), std::string::npos) << error;
}

}  // namespace
}  // namespace tdx::app
