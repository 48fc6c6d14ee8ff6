// fragtally-report --html run as a user runs it: the site's files, its
// links, and every text of a hostile log escaped wherever it lands.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "HtmlSite.h"
#include "PlayerPages.h"
#include "SiteManifest.h"
#include "TestSupport.h"

namespace fragtally::test {
namespace {

using Json = nlohmann::json;

struct Tag {
  std::string name;  // "a", "/a", "!doctype"
  std::map<std::string, std::string> attributes;
};

// The tags of a page as a browser would cut them: every "<" starts a tag,
// so markup that came from the log unescaped shows up here as a tag or an
// attribute of its own.
std::vector<Tag> TagsOf(const std::string& page) {
  std::vector<Tag> tags;
  size_t i = 0;
  while ((i = page.find('<', i)) != std::string::npos) {
    Tag tag;
    size_t j = ++i;
    while (j < page.size() && (std::isalnum(static_cast<unsigned char>(page[j])) || page[j] == '/' || page[j] == '!'))
      ++j;
    tag.name = page.substr(i, j - i);
    for (char& c : tag.name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (j < page.size() && page[j] != '>') {
      if (std::isspace(static_cast<unsigned char>(page[j]))) {
        ++j;
        continue;
      }
      size_t k = j;
      while (k < page.size() && page[k] != '=' && page[k] != '>' && !std::isspace(static_cast<unsigned char>(page[k])))
        ++k;
      std::string name = page.substr(j, k - j), value;
      if (k < page.size() && page[k] == '=') {
        ++k;
        if (k < page.size() && page[k] == '"') {
          const size_t end = page.find('"', k + 1);
          value = page.substr(k + 1, end == std::string::npos ? std::string::npos : end - k - 1);
          k = end == std::string::npos ? page.size() : end + 1;
        } else {
          while (k < page.size() && page[k] != '>' && !std::isspace(static_cast<unsigned char>(page[k])))
            value += page[k++];
        }
      }
      if (!name.empty()) tag.attributes[name] = value;
      j = std::max(k, j + 1);
    }
    tags.push_back(std::move(tag));
    i = j;
  }
  return tags;
}

// "color:#RRGGBB", upper-case hex digits: the one style the site writes.
// (Checked by hand: GCC 12's <regex> gives false may-be-uninitialized
// warnings under AddressSanitizer, GCC bug 105616.)
bool IsColourStyle(std::string_view style) {
  constexpr std::string_view kPrefix = "color:#";
  if (style.size() != kPrefix.size() + 6 || style.substr(0, kPrefix.size()) != kPrefix) return false;
  for (const char c : style.substr(kPrefix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

std::string Unescape(std::string text) {
  const std::vector<std::pair<std::string, std::string>> references = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : references) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
      text.replace(at, from.size(), to);
  }
  return text;
}

std::string PercentDecoded(const std::string& url) {
  std::string out;
  for (size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size()) {
      out += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += url[i];
    }
  }
  return out;
}

class Site : public TestFolder {
 protected:
  // The hostile log's site, with map pictures in a user data folder.
  Outcome MakeSite(const std::vector<std::string>& extra = {}) {
    const std::string log = File("hostile.log", kHostileLog);
    fs::create_directories(dir_ / "data/fragtally/levelshots");
    WriteFile(dir_ / "data/fragtally/levelshots/mp_a&b\"c'd<e>.jpg", "picture of a hostile map");
    WriteFile(dir_ / "data/fragtally/levelshots/mp_harbor.jpg", "picture of the harbor");
    WriteFile(dir_ / "etc/passwd.jpg", "not a picture");
    std::vector<std::string> args = {"--html", (dir_ / "site").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(log);
    return Report(args, {"XDG_DATA_HOME=" + (dir_ / "data").string(), "HOME=" + dir_.string()});
  }

  std::map<std::string, std::string> Pages() {
    std::map<std::string, std::string> pages;
    for (const auto& entry : fs::directory_iterator(dir_ / "site")) {
      if (entry.path().extension() == ".html") pages[entry.path().filename().string()] = ReadFile(entry.path());
    }
    return pages;
  }
};

// The pages of two hostile names: only letters, digits, "-", "~" and "_".
const char* const kScriptPlayerPage = "player-_3cscript_3ealert_281_29_3c_2fscript_3e.html";
const char* const kImgPlayerPage = "player-_22_3e_3cimg_20src_3dx_20onerror_3dalert_281_29_3e.html";

TEST_F(Site, FilesAndLinks) {
  Outcome run = MakeSite();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");

  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "site"))
    files.insert(fs::relative(entry.path(), dir_ / "site").string());
  EXPECT_EQ(files,
            (std::set<std::string>{"index.html", "game-001.html", "game-002.html", "game-003.html", "players.html",
                                   "style.css", "maps", "maps/mp_a&b\"c'd<e>.jpg", "maps/mp_harbor.jpg",
                                   ".fragtally-site", "player-x.html", kScriptPlayerPage, kImgPlayerPage}));
  EXPECT_EQ(ReadFile(dir_ / "site/maps/mp_harbor.jpg"), "picture of the harbor");

  // Every link is relative and reaches a file of the site: nothing is
  // fetched from elsewhere.
  std::map<std::string, std::map<std::string, std::string>> relLinks;  // page -> rel -> target
  std::map<std::string, std::set<std::string>> targets;
  for (const auto& [name, page] : Pages()) {
    SCOPED_TRACE(name);
    for (const Tag& tag : TagsOf(page)) {
      for (const char* attribute : {"href", "src"}) {
        const auto it = tag.attributes.find(attribute);
        if (it == tag.attributes.end()) continue;
        const std::string target = PercentDecoded(Unescape(it->second));
        EXPECT_EQ(it->second.find(':'), std::string::npos) << it->second;
        EXPECT_NE(target.rfind('/', 0), 0u) << target;
        EXPECT_TRUE(fs::is_regular_file(dir_ / "site" / target)) << target;
        targets[name].insert(target);
        if (tag.attributes.count("rel")) relLinks[name][tag.attributes.at("rel")] = target;
      }
    }
    // Only the index and the rankings have a script, of their own.
    if (name != "index.html" && name != "players.html") {
      EXPECT_EQ(page.find("<script"), std::string::npos);
    }
  }
  const std::string style = ReadFile(dir_ / "site/style.css");
  EXPECT_EQ(style.find("url("), std::string::npos);
  EXPECT_EQ(style.find("@import"), std::string::npos);

  EXPECT_EQ(targets["index.html"],
            (std::set<std::string>{"style.css", "players.html", "game-001.html", "game-002.html", "game-003.html",
                                   "player-x.html", kScriptPlayerPage, kImgPlayerPage}));
  EXPECT_EQ(relLinks["game-001.html"],
            (std::map<std::string, std::string>{{"stylesheet", "style.css"}, {"next", "game-002.html"}}));
  EXPECT_EQ(relLinks["game-002.html"],
            (std::map<std::string, std::string>{
                {"stylesheet", "style.css"}, {"prev", "game-001.html"}, {"next", "game-003.html"}}));
  // The last game is never closed; its page is written when the log ends.
  EXPECT_EQ(relLinks["game-003.html"],
            (std::map<std::string, std::string>{{"stylesheet", "style.css"}, {"prev", "game-002.html"}}));
  EXPECT_TRUE(targets["game-001.html"].count("maps/mp_a&b\"c'd<e>.jpg"));
  EXPECT_TRUE(targets["game-003.html"].count("maps/mp_harbor.jpg"));  // MP_Harbor, any case
  // "../../etc/passwd" gets no picture, only its name.
  EXPECT_EQ(targets["game-002.html"],
            (std::set<std::string>{"style.css", "index.html", "game-001.html", "game-003.html", kScriptPlayerPage}));
  EXPECT_NE(Pages()["game-002.html"].find("<div class=\"shot none\"><span>../../etc/passwd</span></div>"),
            std::string::npos);

  // A site of one game would replace the season's: refused, nothing written.
  fs::remove_all(dir_ / "site");
  Outcome one = MakeSite({"--game", "2"});
  EXPECT_EQ(one.status, 2);
  EXPECT_NE(one.err.find("--game and --html exclude each other"), std::string::npos) << one.err;
  EXPECT_FALSE(fs::exists(dir_ / "site"));
}

TEST_F(Site, LogTextsAreEscapedEverywhere) {
  Outcome run = MakeSite();
  ASSERT_EQ(run.status, 0) << run.err;
  const std::set<std::string> allowedTags = {
      "!doctype", "html",  "head",  "meta",  "title", "link", "body", "nav",     "a",     "span",
      "header",   "div",   "img",   "dl",    "dt",    "dd",   "main", "section", "h1",    "h2",
      "p",        "table", "thead", "tbody", "tr",    "th",   "td",   "footer",  "input", "script"};
  const std::set<std::string> allowedAttributes = {
      "lang",   "charset",     "name",       "content",   "rel",    "href",     "class",  "title",
      "src",    "alt",         "width",      "height",    "scope",  "style",    "type",   "id",
      "hidden", "placeholder", "aria-label", "data-find", "data-v", "data-num", "colspan"};
  for (const auto& [name, page] : Pages()) {
    SCOPED_TRACE(name);
    for (const Tag& tag : TagsOf(page)) {
      const std::string element = tag.name[0] == '/' ? tag.name.substr(1) : tag.name;
      EXPECT_TRUE(allowedTags.count(element)) << "<" << tag.name << ">";
      if (element == "!doctype") continue;
      // The site's own small scripts, in the page: none loaded, none with log text.
      if (element == "script") {
        EXPECT_TRUE(name == "index.html" || name == "players.html");
        EXPECT_TRUE(tag.attributes.empty());
      }
      for (const auto& [attribute, value] : tag.attributes) {
        EXPECT_TRUE(allowedAttributes.count(attribute)) << "<" << tag.name << " " << attribute << ">";
        if (attribute == "style") {
          EXPECT_TRUE(IsColourStyle(value)) << value;
        }
      }
    }
  }

  // Each text from the log, as it reads on the page: names (colour codes
  // gone, Windows-1250 decoded, controls shown), weapons in the matrix's
  // tool tips and the weapon table, the map in the image's alt text, the
  // game's name in the title.
  const std::string game1 = Pages()["game-001.html"];
  for (const char* text : {
           // The kill lines name every player x.
           "<th scope=\"row\" title=\"0:01 ~ 5:00 (00:04:59)  Also played as: x\"><a href=\"player-x.html\"> 01 "
           "&lt;script&gt;alert(1)&lt;/script&gt;</a></th>",
           "02 &quot;&gt;&lt;img src=x onerror=alert(1)&gt;</a></th>",
           "03 Tom &amp; &quot;Jerry&quot;, &#39;the cat&#39;</a></th>",
           "04 Dvořák &amp; co</a></th>",
           "05 tab\\tand\\rcr\\x01!</a></th>",
           "<td title=\"&lt;i&gt;rifle&lt;/i&gt; 1\">1</td>",
           "<td title=\"&quot; onmouseover=&quot;alert(1) 1\">1</td>",
           "<td class=\"w\">a&lt;b&gt;&#39;c&quot; 1</td>",
           "<td class=\"w\">knife&amp;amp 1</td>",
           "alt=\"mp_a&amp;b&quot;c&#39;d&lt;e&gt;\"",
           "src=\"maps/mp_a%26b%22c%27d%3Ce%3E.jpg\"",
           "<title>Game 1: mp_a&amp;b&quot;c&#39;d&lt;e&gt; \xE2\x80\x93 hostile.log</title>",
           "<dt>GAME:</dt><dd>&lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt; ()</dd>",
       }) {
    EXPECT_NE(game1.find(text), std::string::npos) << text;
  }
  const std::string index = Pages()["index.html"];
  EXPECT_NE(index.find("<td>&lt;b&gt;tdm</td><td>mp_a&amp;b&quot;c&#39;d&lt;e&gt;</td>"), std::string::npos) << index;
  const std::string players = Pages()["players.html"];
  // Game 1's slot used the name x last; game 2's counts under the join name.
  EXPECT_NE(players.find("<th scope=\"row\"><a href=\"player-_3cscript_3ealert_281_29_3c_2fscript_3e.html\">&lt;"
                         "script&gt;alert(1)&lt;/script&gt;</a></th><td class=\"n\" data-v=\"1.00\">1</td>"),
            std::string::npos)
      << players;
}

// The numbers of each game page are those of the JSON report.
TEST_F(Site, PagesShowTheResults) {
  ASSERT_EQ(Report({"--html", (dir_ / "site").string(), FRAGTALLY_SAMPLE_LOG}).status, 0);
  const Json json = Json::parse(Report({"--json", FRAGTALLY_SAMPLE_LOG}).out);
  for (const Json& game : json["games"]) {
    const std::string page = ReadFile(dir_ / "site" / report::GamePageName(game["number"].get<int64_t>()));
    SCOPED_TRACE(game["number"].dump());
    for (size_t r = 0; r < game["view"]["rows"].size(); ++r) {
      const Json& row = game["view"]["rows"][r];
      const Json& player = game["players"][r];
      const std::string cells = "<td class=\"k\">" + row["kills"].get<std::string>() + "</td><td class=\"d\">" +
                                row["deaths"].get<std::string>() +
                                "</td><td class=\"s\" style=\"color:" + row["score_colour"].get<std::string>() + "\">" +
                                row["score"].get<std::string>() + "</td><td class=\"f\">" +
                                row["fpm"].get<std::string>() + "</td><td class=\"n\">" + player["headshots"].dump() +
                                "</td><td class=\"n\">" + player["team_kills"].dump() + "</td>";
      EXPECT_NE(page.find(cells), std::string::npos) << cells;
    }
  }
}

// A log of a later server: time stamps in seconds, the opening line twice,
// a UTF-8 name, a rename and the game's result, in every output.
TEST_F(Site, LaterServersInEveryOutput) {
  const std::string log = File("later.log",
                               "1708940115 InitGame: \\g_gametype\\tdm\\mapname\\mp_harbor\\\n"
                               "1708940115 InitGame: \\g_gametype\\tdm\\gamename\\Arena\\mapname\\mp_harbor\\\n"
                               "1708940116 J;0;1;Sergy\n"
                               "1708940117 J;0;2;Dvo\xC5\x99\xC3\xA1k\n"
                               "1708940130 K;0;2;axis;Dvo\xC5\x99\xC3\xA1k;0;1;allies;Vandal;rifle;30;MOD_RIFLE;head\n"
                               "1708940500 W;allies;1;Vandal\n"
                               "1708940500 L;axis;2;Dvo\xC5\x99\xC3\xA1k\n"
                               "1708940500 ShutdownGame:\n");
  for (const auto& [tz, start] :
       {std::pair{"TZ=UTC", "2024-02-26 09:35:15"}, std::pair{"TZ=Asia/Kolkata", "2024-02-26 15:05:15"}}) {
    SCOPED_TRACE(tz);
    const Outcome text = Report({log}, {tz});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find(std::string("TIME: 00:06:25 (") + start + "~"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(")\nWinner: allies (Vandal)\n\n ID Name"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("(00:06:24)  Also played as: Vandal\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(" 02 Dvořák"), std::string::npos) << text.out;
    const Outcome list = Report({"--list", log}, {tz});
    EXPECT_NE(list.out.find(std::string("1  ") + start + "  "), std::string::npos) << list.out;
    fs::remove_all(dir_ / "site");
    ASSERT_EQ(Report({"--html", (dir_ / "site").string(), log}, {tz}).status, 0);
    const std::string page = ReadFile(dir_ / "site/game-001.html");
    EXPECT_NE(page.find("<p class=\"result\">Winner: allies (Vandal)</p>"), std::string::npos) << page;
    EXPECT_NE(page.find(std::string("<dt>TIME:</dt><dd>00:06:25 (") + start), std::string::npos);
    EXPECT_NE(ReadFile(dir_ / "site/index.html").find(start), std::string::npos);
    EXPECT_NE(ReadFile(dir_ / "site/players.html").find(">Vandal</a></th>"), std::string::npos);
  }
  const Json json = Json::parse(Report({"--json", log}, {"TZ=Asia/Kolkata"}).out);
  ASSERT_EQ(json["game_count"], 1);
  const Json& game = json["games"][0];
  EXPECT_EQ(game["game_name"], "Arena");
  EXPECT_EQ(game["start_time"], "1708940115");  // raw in the JSON
  EXPECT_EQ(game["length"], 385);
  EXPECT_EQ(game["players"][0]["names"], Json::parse(R"(["Sergy", "Vandal"])"));
  EXPECT_EQ(game["players"][1]["name"], "Dvořák");
  EXPECT_EQ(game["winners"], Json::parse(R"([{"team": "allies", "name": "Vandal"}])"));
  EXPECT_EQ(game["losers"], Json::parse(R"([{"team": "axis", "name": "Dvořák"}])"));
}

// The map pictures beside the window program in a build tree, as after an
// install beside the installed one: the sample's four maps.
TEST_F(Site, PicturesOfTheWindowProgram) {
#ifndef FRAGTALLY_WINDOW_LEVELSHOTS
  GTEST_SKIP() << "the window program is not built";
#else
  ASSERT_TRUE(fs::is_directory(FRAGTALLY_WINDOW_LEVELSHOTS));
  // No user data folder.
  Outcome run = Report({"--html", (dir_ / "site").string(), FRAGTALLY_SAMPLE_LOG},
                       {"XDG_DATA_HOME=" + (dir_ / "none").string(), "HOME=" + (dir_ / "none").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* map : {"mp_harbor", "mp_quarry", "mp_citadel", "mp_foundry"}) {
    const std::string file = std::string(map) + ".jpg";
    EXPECT_EQ(ReadFile(dir_ / "site/maps" / file), ReadFile(fs::path(FRAGTALLY_EXAMPLE_LEVELSHOTS) / file)) << map;
  }
#endif
}

TEST_F(Site, WritingProblems) {
  const std::string log = File("hostile.log", kHostileLog);
  // A file where the folder should be.
  const std::string blocked = File("blocked", "a file");
  Outcome run = Report({"--html", blocked, log});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("fragtally-report: cannot create the folder '" + blocked + "': ", 0), 0u) << run.err;

  // A link where a page goes is replaced, not written through; files that
  // are not the site's stay.
  fs::create_directories(dir_ / "site");
  const std::string outside = File("outside.txt", "keep me");
  fs::create_symlink(outside, dir_ / "site/index.html");
  WriteFile(dir_ / "site/notes.txt", "mine");
  run = Report({"--html", (dir_ / "site").string(), log});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(outside), "keep me");
  EXPECT_FALSE(fs::is_symlink(dir_ / "site/index.html"));
  EXPECT_EQ(ReadFile(dir_ / "site/notes.txt"), "mine");
  for (const auto& entry : fs::directory_iterator(dir_ / "site")) EXPECT_NE(entry.path().extension(), ".tmp");

  // A page that cannot be written: a folder in its place.
  fs::remove(dir_ / "site/game-002.html");
  fs::create_directories(dir_ / "site/game-002.html/x");
  run = Report({"--html", (dir_ / "site").string(), log});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("fragtally-report: cannot write '" + (dir_ / "site/game-002.html").string() + "': ", 0), 0u)
      << run.err;
}

TEST_F(Site, RealLogs) {
  std::string why;
  const fs::path folder = RealLogsFolder(&why);
  if (folder.empty()) GTEST_SKIP() << why;
  for (const RealLog& log : RealLogs()) {
    SCOPED_TRACE(log.file);
    ASSERT_TRUE(fs::exists(folder / log.file));
    fs::remove_all(dir_ / "site");
    Outcome run =
        Report({"--html", (dir_ / "site").string(), "--encoding", log.encoding, (folder / log.file).string()});
    ASSERT_EQ(run.status, 0) << run.err;
    int64_t pages = 0;
    for (const auto& entry : fs::directory_iterator(dir_ / "site"))
      pages += entry.path().filename().string().rfind("game-", 0) == 0;
    EXPECT_EQ(pages, log.games);
    const std::string index = ReadFile(dir_ / "site/index.html");
    EXPECT_NE(index.find("Games in log: " + std::to_string(log.games) + "<"), std::string::npos);
    EXPECT_NE(index.find(report::GamePageName(log.games)), std::string::npos);
  }
}

// The title: --title, else the server's name of the first game (colour
// codes removed), else the first log's file name; escaped like any text.
TEST_F(Site, TitleOfTheSite) {
  const std::string named = File("named.log",
                                 "  0:00 InitGame: \\g_gametype\\dm\\gamename\\G\\mapname\\m\\sv_hostname\\^1Red "
                                 "^7<Server>\\\n  0:01 J;a;1;Ann\n  1:00 ShutdownGame:\n");
  const std::string plain = File("plain.log", "  0:00 InitGame: \\g_gametype\\dm\\gamename\\G\\mapname\\m\\\n");
  struct Case {
    std::vector<std::string> args;
    std::string title;
  };
  const std::vector<Case> cases = {
      {{named}, "Red &lt;Server&gt;"},
      {{plain, named}, "plain.log"},
      {{named, "--title", "League <b>&</b>"}, "League &lt;b&gt;&amp;&lt;/b&gt;"},
      {{File("empty.log", "")}, "empty.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<std::string> args = {"--html", (dir_ / "site").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = Report(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadFile(dir_ / "site/index.html").find("<h1>" + c.title + "</h1>"), std::string::npos);
    EXPECT_NE(ReadFile(dir_ / "site/players.html").find("<h1>Players of " + c.title + "</h1>"), std::string::npos);
  }
}

TEST(SiteManifest, NamesASiteCanHaveMade) {
  for (const char* name : {"index.html", "game-001.html", "maps/mp_a&b\"c'd<e>.jpg", "maps/..x", ".hidden"})
    EXPECT_TRUE(report::IsSiteFileName(name)) << name;
  for (const char* name :
       {"", ".", "..", "../x", "/etc/passwd", "maps/", "maps/../../x", "a/b/c", "maps//x", "x\r", ".fragtally-site"})
    EXPECT_FALSE(report::IsSiteFileName(name)) << name;
}

// Writing into the folder of an earlier site leaves exactly the new site:
// the old site's files it does not write again go, files it never made
// stay, whatever its list says.
TEST_F(Site, RerunRemovesTheOldSitesFilesOnly) {
  const fs::path site = dir_ / "site";
  Outcome first = MakeSite();  // three games, two pictures
  ASSERT_EQ(first.status, 0) << first.err;
  fs::create_directories(dir_ / "outside");
  WriteFile(dir_ / "outside/keep.txt", "the user's");
  WriteFile(site / "notes.txt", "the user's");
  WriteFile(site / "game-999.html", "the user's");
  // A list that names files outside the site, or through a link out of it.
  fs::create_directory_symlink(dir_ / "outside", site / "linked");
  std::ofstream(site / ".fragtally-site", std::ios::app)
      << "../outside/keep.txt\n"
      << (dir_ / "outside/keep.txt").string() << "\nlinked/keep.txt\nnotes.txt/\n";

  const std::string one = File("one.log", "  0:00 InitGame: \\g_gametype\\dm\\gamename\\G\\mapname\\m\\\n");
  const Outcome again = Report({"--html", site.string(), one});
  ASSERT_EQ(again.status, 0) << again.err;
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(site))
    files.insert(entry.path().lexically_relative(site).string());
  EXPECT_EQ(files, (std::set<std::string>{"index.html", "game-001.html", "players.html", "style.css", ".fragtally-site",
                                          "notes.txt", "game-999.html", "maps", "linked"}));
  EXPECT_EQ(ReadFile(dir_ / "outside/keep.txt"), "the user's");
  EXPECT_EQ(ReadFile(site / ".fragtally-site"), "game-001.html\nindex.html\nplayers.html\nstyle.css\n");
}

// Player pages: any name gets a page of its own, named by safe characters
// only, the same in every run; names that escape alike or differ only in
// case keep apart.
TEST(PlayerPages, SafeStableNamesThatNeverCollide) {
  struct Case {
    std::string name, page;
  };
  const std::vector<Case> cases = {
      {"redfox-1", "player-redfox-1.html"},
      {"RedFox", "player-~red~fox.html"},
      {"", "player-.html"},
      {".", "player-_2e.html"},
      {"..", "player-_2e_2e.html"},
      {"../../etc/passwd", "player-_2e_2e_2f_2e_2e_2fetc_2fpasswd.html"},
      {"a b_c", "player-a_20b_5fc.html"},
      {"a_20b", "player-a_5f20b.html"},
      {"~x", "player-_7ex.html"},
      {"Dvo\xC5\x99\xC3\xA1k", "player-~dvo_c5_99_c3_a1k.html"},
      {"<script>", "player-_3cscript_3e.html"},
  };
  std::set<std::string> pages;
  for (const Case& c : cases) {
    EXPECT_EQ(report::PlayerPageName(c.name), c.page) << c.name;
    pages.insert(report::PlayerPageName(c.name));
  }
  EXPECT_EQ(pages.size(), cases.size());
  // Pages that differ only in case would be one file on some systems.
  EXPECT_NE(report::PlayerPageName("ann"), report::PlayerPageName("Ann"));
  // Long names keep a prefix and a hash of the whole name, under 255 bytes.
  const std::string longName(300, 'x');
  const std::string a = report::PlayerPageName(longName + "a"), b = report::PlayerPageName(longName + "b");
  EXPECT_NE(a, b);
  EXPECT_LE(a.size(), 210u);
  EXPECT_EQ(a, report::PlayerPageName(longName + "a"));
  EXPECT_NE(a.find("_x"), std::string::npos);
  for (const std::string& page : {a, report::PlayerPageName(std::string(100, '\xFF'))})
    EXPECT_EQ(page.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-~_."), std::string::npos) << page;
}

// A player's page: totals, every game with its result, weapons, who they
// killed and who killed them, the best game; linked from the rankings.
TEST_F(Site, PlayerPageShowsTheSeasonOfOnePlayer) {
  const std::string log = File("p.log",
                               "  0:00 InitGame: \\g_gametype\\dm\\gamename\\G\\mapname\\m\\\n"
                               "  0:00 J;a;1;Ann\n  0:00 J;b;2;Bob\n"
                               "  1:00 K;a;1;;Ann;b;2;;Bob;rifle;100;MOD_RIFLE_BULLET;head\n"
                               "  1:10 K;a;1;;Ann;b;2;;Bob;knife;100;MOD_MELEE;head\n"
                               "  1:20 K;b;2;;Bob;a;1;;Ann;rifle;100;MOD_RIFLE_BULLET;head\n"
                               "  1:30 W;;b;Bob\n  1:30 L;;a;Ann\n"
                               " 20:00 ShutdownGame:\n"
                               " 20:05 InitGame: \\g_gametype\\dm\\gamename\\G\\mapname\\m\\\n"
                               " 20:05 J;b;2;Bob\n 20:06 J;c;3;Cy\n"
                               " 21:00 K;c;3;;Cy;b;2;;Bob;rifle;100;MOD_RIFLE_BULLET;head\n"
                               " 21:05 ShutdownGame:\n");
  ASSERT_EQ(Report({"--html", (dir_ / "site").string(), log}).status, 0);
  const std::string bob = ReadFile(dir_ / "site/player-~bob.html");
  for (const char* text : {
           "<h1>Bob</h1>",
           "<dt>Games:</dt><dd>2</dd>",
           "<dt>Kills:</dt><dd>3</dd>",
           "Best game: <a href=\"game-001.html\">Game 1</a>, score 1, 2 kills",
           "<td class=\"n\"><a href=\"game-001.html\">1</a></td><td class=\"k\">2</td><td class=\"d\">1</td><td "
           "class=\"s\">1</td><td>Won</td>",
           "<td class=\"n\"><a href=\"game-002.html\">2</a></td><td class=\"k\">1</td>",
           "<th scope=\"row\">rifle</th><td class=\"n\">2</td>",
           "<h2>Killed most</h2>",
           "<th scope=\"row\"><a href=\"player-~ann.html\">Ann</a></th><td class=\"n\">2</td>",
           "<th scope=\"row\"><a href=\"player-~cy.html\">Cy</a></th><td class=\"n\">1</td>",
       }) {
    EXPECT_NE(bob.find(text), std::string::npos) << text << "\n" << bob;
  }
  EXPECT_NE(ReadFile(dir_ / "site/player-~ann.html").find("<td>Lost</td>"), std::string::npos);
  EXPECT_NE(ReadFile(dir_ / "site/players.html").find("<a href=\"player-~bob.html\">Bob</a>"), std::string::npos);
}

}  // namespace
}  // namespace fragtally::test
