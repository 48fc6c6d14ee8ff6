// Escaping for the site and the CSV, the plain-text tables, and where the
// site finds map pictures.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MapPictures.h"
#include "Markup.h"
#include "TextLayout.h"

namespace fragtally::report {
namespace {

namespace fs = std::filesystem;

TEST(Markup, HtmlEscapesMarkupQuotesAndControls) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"RedFox", "RedFox"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"Tom & \"Jerry\", 'the cat'", "Tom &amp; &quot;Jerry&quot;, &#39;the cat&#39;"},
      {"&amp;", "&amp;amp;"},
      {"Dvořák Челси", "Dvořák Челси"},
      // HTML allows no control characters: they show as the text report shows them.
      {"a\tb\x01"
       "c\x7F",
       "a\\tb\\x01c\\x7f"},
      {"mid\rdle\r", "mid\\rdle"},
      {std::string("nul\0!", 5), "nul\\0!"},
      {"\xC2\x85"
       "c1",
       "\\u0085c1"},
      // Not UTF-8: a stray byte, a cut sequence, an overlong "/", a surrogate.
      {"a\xFF"
       "b",
       "a\uFFFDb"},
      {"a\xE2\x82", "a\uFFFD\uFFFD"},
      {"\xC0\xAF", "\uFFFD\uFFFD"},
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"\xEF\xBF\xBF", "\uFFFD"},  // U+FFFF, a noncharacter
  };
  for (const Case& c : cases) EXPECT_EQ(Html(c.in), c.out) << c.in;
}

TEST(Markup, UrlSegmentAndCsvField) {
  EXPECT_EQ(UrlSegment("mp_harbor.jpg"), "mp_harbor.jpg");
  EXPECT_EQ(UrlSegment("mp a&b\"c'd<e>#?%/:.jpg"), "mp%20a%26b%22c%27d%3Ce%3E%23%3F%25%2F%3A.jpg");
  EXPECT_EQ(UrlSegment("\xC4\x8D"), "%C4%8D");

  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"RedFox", "RedFox"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      // Control characters are shown as the text report shows them, so
      // none reaches a spreadsheet or a terminal.
      {"cr\rinside", "cr\\rinside"},
      {"lf\ninside", "lf\\ninside"},
      {"'single' ; <b> & \t", "'single' ; <b> & \\t"},
      {std::string("nul\0, esc\x1b[31m", 14), "\"nul\\0, esc\\x1b[31m\""},
      {"del\x7f\"", "\"del\\x7f\"\"\""},
      // A spreadsheet must never run a name as a formula.
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1", "'+1"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\\tx"},
      {"\rx", "'\\rx"},
      {"=a,b", "\"'=a,b\""},
      {"a=b", "a=b"},
      {"'=x", "'=x"},
      {" =x", " =x"},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvField(c.in), c.out) << c.in;
}

// Columns as wide as their widest cell (in characters, not bytes), two
// blanks apart; a last column that leans left gets no padding.
TEST(TextLayout, PaddedTableLinesUpColumns) {
  PaddedTable<3> left({Align::kRight, Align::kLeft, Align::kLeft});
  left.Add(HeaderRow<3>({"ID", "Name", "Weapon"}));
  left.Add({"1", "Dvořák", "knife"});
  left.Add({"10", "Al", ""});
  std::string text;
  left.AppendTo(text);
  EXPECT_EQ(text,
            "ID  Name    Weapon\n"
            " 1  Dvořák  knife\n"
            "10  Al      \n");

  PaddedTable<2> right({Align::kLeft, Align::kRight});
  right.Add({"mp_harbor", "6"});
  right.Add({"ctf", "10"});
  std::ostringstream out;
  right.WriteTo(out);
  EXPECT_EQ(out.str(),
            "mp_harbor   6\n"
            "ctf        10\n");
}

class Pictures : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(testing::TempDir()) / ("fragtally_pictures_" + std::to_string(::getpid()));
    fs::remove_all(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Touch(const fs::path& relative, const std::string& content = "x") {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << content;
    return root_ / relative;
  }

  fs::path root_;
};

TEST_F(Pictures, FoldersInTheWindowsOrder) {
  // An installed tree and a build tree, each with the window program, and
  // a user data folder.
  Touch("usr/bin/fragtally-report");
  Touch("usr/lib/fragtally/fragtally");
  Touch("usr/lib/fragtally/levelshots/a.jpg");
  Touch("build/src/report/fragtally-report");
  Touch("build/src/app/fragtally");
  Touch("build/src/app/levelshots/a.jpg");
  Touch("home/.local/share/fragtally/levelshots/a.jpg");
  Touch("xdg/fragtally/levelshots/a.jpg");
  const fs::path home = root_ / "home";

  struct Case {
    PicturePlaces places;
    std::vector<fs::path> folders;
  };
  const std::vector<Case> cases = {
      {{"", home.string(), root_ / "usr/bin/fragtally-report"},
       {home / ".local/share/fragtally/levelshots", root_ / "usr/lib/fragtally/levelshots"}},
      {{(root_ / "xdg").string(), home.string(), root_ / "usr/bin/fragtally-report"},
       {root_ / "xdg/fragtally/levelshots", root_ / "usr/lib/fragtally/levelshots"}},
      // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
      {{"xdg", home.string(), root_ / "build/src/report/fragtally-report"},
       {home / ".local/share/fragtally/levelshots", root_ / "build/src/app/levelshots"}},
      // No window program beside the report: only the user's folder.
      {{"", home.string(), root_ / "elsewhere/fragtally-report"}, {home / ".local/share/fragtally/levelshots"}},
      {{"", "", ""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.places.xdgDataHome + " | " + c.places.reportProgram.string());
    EXPECT_EQ(LevelshotFolders(c.places), c.folders);
  }
}

TEST_F(Pictures, ExactNameThenAnyCaseThenNextFolder) {
  const fs::path user = root_ / "user", program = root_ / "program";
  Touch("user/mp_harbor.jpg");
  Touch("user/MP_Quarry.jpg");
  Touch("user/mp_quarry.JPG.txt");
  Touch("user/ČELSI.jpg");
  Touch("program/mp_harbor.jpg");
  Touch("program/mp_citadel.jpg");
  Touch("program/mp_a&b\"c'd<e>.jpg");
  Touch("passwd.jpg");
  fs::create_directories(user / "folder.jpg");
  const std::vector<fs::path> folders = {user, program};

  struct Case {
    std::string map;
    std::optional<fs::path> file;
  };
  const std::vector<Case> cases = {
      {"mp_harbor", user / "mp_harbor.jpg"},
      {"MP_HARBOR", user / "mp_harbor.jpg"},
      {"mp_quarry", user / "MP_Quarry.jpg"},
      {"čelsi", user / "ČELSI.jpg"},
      {"mp_citadel", program / "mp_citadel.jpg"},
      {"mp_a&b\"c'd<e>", program / "mp_a&b\"c'd<e>.jpg"},
      {"mp_unknown", std::nullopt},
      {"folder", std::nullopt},
      {"", std::nullopt},
      // Names that could reach outside the folders get no picture.
      {"../passwd", std::nullopt},
      {"..\\passwd", std::nullopt},
      {"sub/mp_harbor", std::nullopt},
      {"mp..harbor", std::nullopt},
      {std::string("mp_harbor\0x", 11), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    EXPECT_EQ(FindLevelshot(folders, c.map), c.file);
  }
}

}  // namespace
}  // namespace fragtally::report
