// The site in the tools a reader's side has: Debian's tidy says the pages
// are valid HTML5, and headless Chromium lays them out as tables, on a
// desktop and on a phone, in the window's colours. Each test skips, saying
// so, when its tool is not installed.

#include <gtest/gtest.h>
#include <zlib.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "HtmlSite.h"
#include "TestSupport.h"

namespace fragtally::test {
namespace {

using Json = nlohmann::json;

// A game of 32 players with long names: the widest table the window has.
std::string CrowdLog() {
  std::string log = "  0:00 InitGame: \\g_gametype\\dm\\gamename\\Crowd\\mapname\\mp_harbor\\\n";
  for (int id = 0; id < 32; ++id)
    log += "  0:01 J;g;" + std::to_string(id) + ";Player number " + std::to_string(id) + " of the crowd\n";
  for (int id = 0; id < 32; ++id)
    log += "  1:00 K;g;" + std::to_string((id + 1) % 32) + ";a;x;g;" + std::to_string(id) +
           ";b;x;rifle;100;MOD_RIFLE_BULLET;head\n";
  log += " 10:00 ShutdownGame:\n";
  return log;
}

// Measures a page laid out in a frame of a given width (a window cannot
// be narrower than 500 pixels, a phone is) and leaves the figures as JSON
// in a <pre id="probe">. Only this page of the test's has a script; the
// site has none.
constexpr const char* kProbe = R"js(
window.addEventListener('load', () => {
  const frame = document.getElementById('page');
  const d = frame.contentDocument, w = frame.contentWindow;
  const box = e => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
  const result = {
    viewport: d.documentElement.clientWidth,
    pageWidth: d.documentElement.scrollWidth,
    scripts: d.scripts.length,
    tables: [...d.querySelectorAll('table')].map(t => ({
      cls: t.className,
      rows: [...t.rows].map(r => [...r.cells].map(box)),
      scroller: (s => s ? [s.clientWidth, s.scrollWidth, box(s)] : null)(t.closest('.scroll')),
    })),
    headerColour: w.getComputedStyle(d.querySelector('thead th')).backgroundColor,
    names: [...d.querySelectorAll('table.players tbody th')].map(th => th.textContent),
  };
  const pre = document.createElement('pre');
  pre.id = 'probe';
  pre.textContent = JSON.stringify(result);
  document.body.appendChild(pre);
});
)js";

struct Image {
  int width = 0, height = 0;
  std::vector<std::array<uint8_t, 3>> pixels;  // RGB, row by row
  std::array<uint8_t, 3> at(double x, double y) const {
    return pixels[static_cast<size_t>(static_cast<int>(y) * width + static_cast<int>(x))];
  }
};

uint32_t BigEndian(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8 | static_cast<uint8_t>(s[at + 3]);
}

// The 8-bit RGB and RGBA PNG files that Chromium writes.
std::optional<Image> ReadPng(const std::string& file) {
  if (file.size() < 33 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  Image image;
  int channels = 0;
  std::string compressed;
  for (size_t at = 8; at + 8 <= file.size();) {
    const uint32_t length = BigEndian(file, at);
    const std::string type = file.substr(at + 4, 4);
    if (type == "IHDR") {
      image.width = static_cast<int>(BigEndian(file, at + 8));
      image.height = static_cast<int>(BigEndian(file, at + 12));
      const int depth = file[at + 16], colour = file[at + 17], interlace = file[at + 20];
      if (depth != 8 || interlace != 0 || (colour != 2 && colour != 6)) return std::nullopt;
      channels = colour == 2 ? 3 : 4;
    } else if (type == "IDAT") {
      compressed += file.substr(at + 8, length);
    }
    at += 12 + length;
  }
  const size_t stride = static_cast<size_t>(image.width) * static_cast<size_t>(channels);
  std::vector<uint8_t> raw((stride + 1) * static_cast<size_t>(image.height));
  uLongf rawSize = raw.size();
  if (channels == 0 ||
      uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK)
    return std::nullopt;
  std::vector<uint8_t> previous(stride, 0), line(stride);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = &raw[static_cast<size_t>(y) * (stride + 1)];
    for (size_t i = 0; i < stride; ++i) {
      const int a = i >= static_cast<size_t>(channels) ? line[i - static_cast<size_t>(channels)] : 0;
      const int b = previous[i];
      const int c = i >= static_cast<size_t>(channels) ? previous[i - static_cast<size_t>(channels)] : 0;
      int predicted = 0;
      switch (row[0]) {
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          predicted = (a + b) / 2;
          break;
        case 4: {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default:
          break;
      }
      line[i] = static_cast<uint8_t>(row[1 + i] + predicted);
    }
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = &line[static_cast<size_t>(x * channels)];
      image.pixels.push_back({p[0], p[1], p[2]});
    }
    previous = line;
  }
  return image;
}

std::string Unescaped(std::string text) {
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
      text.replace(at, from.size(), to);
  }
  return text;
}

class Browser : public TestFolder {
 protected:
  // A site of the hostile log (game 1) and of a crowd of 32 (game 2).
  fs::path MakeSite() {
    const std::string log = File("both.log", kHostileLog.substr(0, kHostileLog.find("  5:05")) + CrowdLog());
    Outcome run = Report({"--html", (dir_ / "site").string(), log});
    EXPECT_EQ(run.status, 0) << run.err;
    return dir_ / "site";
  }

  Outcome Chromium(const std::vector<std::string>& args) {
    // A fresh profile each time, and nothing fetched in the background.
    fs::create_directories(dir_ / "profile");
    std::string command =
        "timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
        " --disable-background-networking --disable-component-update --disable-sync"
        " --hide-scrollbars --force-device-scale-factor=1 --user-data-dir=" +
        Quote((dir_ / "profile").string());
    for (const std::string& a : args) command += " " + Quote(a);
    Outcome run = RunCommand(command, dir_);
    fs::remove_all(dir_ / "profile");
    return run;
  }

  // The probe's figures for a page of the site in a frame width x height.
  Json Measure(const fs::path& page, int width, int height) {
    const fs::path probe = page.parent_path() / "probe.html";
    WriteFile(probe,
              "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>probe</title></head>"
              "<body style=\"margin:0\"><iframe id=\"page\" src=\"" +
                  page.filename().string() + "\" style=\"border:0;width:" + std::to_string(width) + "px;height:" +
                  std::to_string(height) + "px\"></iframe><script>" + kProbe + "</script></body></html>\n");
    // Files may read files: the probe reads the framed page.
    Outcome run = Chromium({"--allow-file-access-from-files",
                            "--window-size=" + std::to_string(width + 100) + "," + std::to_string(height + 100),
                            "--dump-dom", "file://" + probe.string()});
    fs::remove(probe);
    const size_t start = run.out.find("<pre id=\"probe\">");
    const size_t end = run.out.find("</pre>", start);
    if (run.status != 0 || start == std::string::npos || end == std::string::npos) {
      ADD_FAILURE() << "no figures from " << page << " (status " << run.status << "):\n" << run.err.substr(0, 2000);
      return Json::object();
    }
    const size_t from = start + 16;
    return Json::parse(Unescaped(run.out.substr(from, end - from)));
  }
};

TEST_F(Browser, TidyFindsNoErrors) {
  if (!HasProgram("tidy")) GTEST_SKIP() << "tidy is not installed (Debian package tidy)";
  const fs::path site = MakeSite();
  ASSERT_EQ(Report({"--html", (dir_ / "sample").string(), FRAGTALLY_SAMPLE_LOG}).status, 0);
  for (const fs::path& folder : {site, dir_ / "sample"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() != ".html") continue;
      SCOPED_TRACE(entry.path().string());
      // 0: neither errors nor warnings.
      Outcome run = RunCommand("tidy -q -e -utf8 " + Quote(entry.path().string()), dir_);
      EXPECT_EQ(run.status, 0) << run.err;
    }
  }
}

TEST_F(Browser, ChromiumLaysOutTheTables) {
  if (!HasProgram("chromium")) GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
  const fs::path site = MakeSite();

  // The index: a row per game under the header, cells side by side.
  const Json index = Measure(site / "index.html", 1000, 800);
  ASSERT_EQ(index["tables"].size(), 1u);
  const Json& games = index["tables"][0]["rows"];
  ASSERT_EQ(games.size(), 3u);
  for (size_t r = 1; r < games.size(); ++r) {
    EXPECT_EQ(games[r].size(), 8u);
    EXPECT_GE(games[r][0][1].get<double>(), games[r - 1][0][1].get<double>() + games[r - 1][0][3].get<double>());
    for (size_t c = 1; c < games[r].size(); ++c)
      EXPECT_GT(games[r][c][0].get<double>(), games[r][c - 1][0].get<double>());
  }

  // Game 1 on a desktop: the player table, the matrix and the weapons, the
  // names exactly as written in the log, colour codes gone.
  const Json game1 = Measure(site / "game-001.html", 1000, 900);
  ASSERT_EQ(game1["tables"].size(), 3u) << game1.dump();
  EXPECT_EQ(game1["headerColour"], "rgb(128, 0, 0)");
  EXPECT_EQ(game1["scripts"], 0);
  EXPECT_EQ(game1["names"], Json({" 01 <script>alert(1)</script>", " 02 \"><img src=x onerror=alert(1)>",
                                  " 03 Tom & \"Jerry\", 'the cat'", " 04 Dvořák & co", " 05 tab\\tand\\rcr\\x01!"}));
  EXPECT_LE(game1["pageWidth"].get<double>(), game1["viewport"].get<double>());
  const Json& matrix = game1["tables"][1]["rows"];
  ASSERT_EQ(matrix.size(), 6u);
  for (size_t r = 1; r < matrix.size(); ++r) {
    ASSERT_EQ(matrix[r].size(), 6u);
    for (size_t c = 0; c < 6; ++c) {
      // Columns line up under their header, rows under each other.
      EXPECT_NEAR(matrix[r][c][0].get<double>(), matrix[r - 1][c][0].get<double>(), 0.5) << r << "," << c;
      EXPECT_GT(matrix[r][c][1].get<double>(), matrix[r - 1][c][1].get<double>()) << r << "," << c;
      EXPECT_GT(matrix[r][c][3].get<double>(), 8.0);
    }
  }

  // Thirty-two players on a phone: the matrix scrolls sideways in its
  // panel, the page does not.
  const Json crowd = Measure(site / "game-002.html", 360, 740);
  ASSERT_EQ(crowd["tables"].size(), 3u);
  EXPECT_LE(crowd["pageWidth"].get<double>(), crowd["viewport"].get<double>());
  const Json& scroller = crowd["tables"][1]["scroller"];
  EXPECT_LE(scroller[0].get<double>(), crowd["viewport"].get<double>());
  EXPECT_GT(scroller[1].get<double>(), 2 * scroller[0].get<double>());
  EXPECT_EQ(crowd["tables"][1]["rows"].size(), 33u);
  EXPECT_EQ(crowd["tables"][1]["rows"][32].size(), 33u);
}

TEST_F(Browser, ScreenshotShowsTheWindowsColours) {
  if (!HasProgram("chromium")) GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
  const fs::path site = MakeSite();
  const fs::path page = site / "game-001.html";
  const Json figures = Measure(page, 1000, 900);
  const fs::path shot = dir_ / "game.png";
  Outcome run = Chromium({"--window-size=1000,900", "--screenshot=" + shot.string(), "file://" + page.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::optional<Image> image = ReadPng(ReadFile(shot));
  ASSERT_TRUE(image) << "no PNG at " << shot;
  ASSERT_EQ(image->width, 1000);

  // The player table as painted: maroon header cells, rows light grey and
  // white in turn, on the dark red panel.
  using Rgb = std::array<uint8_t, 3>;
  const Json& rows = figures["tables"][0]["rows"];
  ASSERT_EQ(rows.size(), 6u);
  const auto inside = [&](const Json& cell) { return image->at(cell[0].get<double>() + 2, cell[1].get<double>() + 2); };
  EXPECT_EQ(inside(rows[0][0]), (Rgb{128, 0, 0}));
  for (size_t r = 1; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      EXPECT_EQ(inside(rows[r][c]), r % 2 == 1 ? (Rgb{224, 224, 224}) : (Rgb{255, 255, 255})) << r << "," << c;
    }
  }
  const Json& panel = figures["tables"][0]["scroller"][2];
  EXPECT_EQ(image->at(panel[0].get<double>() - 2, panel[1].get<double>() + 2), (Rgb{64, 0, 0}));
}

class BrowserActs : public Browser {
 protected:
  // Runs act (a script body, the framed page's document as d, returning
  // what to report) once the page is laid out in a frame width wide.
  Json Act(const fs::path& page, int width, const std::string& act) {
    const fs::path probe = page.parent_path() / "act.html";
    WriteFile(probe,
              "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>act</title></head>"
              "<body style=\"margin:0\"><iframe id=\"page\" src=\"" +
                  page.filename().string() + "\" style=\"border:0;width:" + std::to_string(width) +
                  "px;height:800px\"></iframe><script>window.addEventListener('load', () => {"
                  "const d = document.getElementById('page').contentDocument;"
                  "const result = (() => {" +
                  act +
                  "})();"
                  "const pre = document.createElement('pre'); pre.id = 'probe';"
                  "pre.textContent = JSON.stringify(result); document.body.appendChild(pre); });"
                  "</script></body></html>\n");
    Outcome run = Chromium({"--allow-file-access-from-files", "--window-size=" + std::to_string(width + 100) + ",900",
                            "--dump-dom", "file://" + probe.string()});
    fs::remove(probe);
    const size_t start = run.out.find("<pre id=\"probe\">");
    const size_t end = run.out.find("</pre>", start);
    if (run.status != 0 || start == std::string::npos || end == std::string::npos) {
      ADD_FAILURE() << "nothing from " << page << " (status " << run.status << "):\n" << run.err.substr(0, 2000);
      return Json();
    }
    return Json::parse(Unescaped(run.out.substr(start + 16, end - start - 16)));
  }
};

// The rankings sort by the column whose heading is clicked, one way and
// then the other; the index's search box hides the games that do not
// match; a phone keeps the matrix's names in view and the pages in width.
TEST_F(BrowserActs, RankingsSortAndTheIndexFinds) {
  if (!HasProgram("chromium")) GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
  const std::string log = File("season.log",
                               "  0:00 InitGame: \\g_gametype\\dm\\gamename\\G\\mapname\\alpha\\\n"
                               "  0:00 J;a;1;Ann\n  0:00 J;b;2;Bob\n  0:00 J;c;3;Cy\n"
                               "  1:00 K;a;1;;Ann;b;2;;Bob;rifle;100;MOD_RIFLE_BULLET;head\n"
                               "  1:10 K;a;1;;Ann;b;2;;Bob;rifle;100;MOD_RIFLE_BULLET;head\n"
                               "  1:20 K;a;1;;Ann;c;3;;Cy;rifle;100;MOD_RIFLE_BULLET;head\n"
                               "  1:30 K;b;2;;Bob;a;1;;Ann;rifle;100;MOD_RIFLE_BULLET;head\n"
                               " 20:00 ShutdownGame:\n"
                               " 20:05 InitGame: \\g_gametype\\dm\\gamename\\G\\mapname\\beta\\\n"
                               " 20:05 J;a;1;Dee\n 21:00 ShutdownGame:\n"
                               " 21:05 InitGame: \\g_gametype\\dm\\gamename\\G\\mapname\\gamma\\\n"
                               " 22:00 ShutdownGame:\n");
  ASSERT_EQ(Report({"--html", (dir_ / "site").string(), log}).status, 0);
  const std::string names =
      "const names = () => [...d.querySelector('table.sortable').tBodies[0].rows].map(r => r.cells[0].textContent);";
  // Columns: Name, Games, Kills, Deaths, Score, ...; a kill line names the
  // victim first: kills Ann 1, Bob 2, Cy 1; deaths Ann 3, Bob 1, Cy 0.
  const Json sorted = Act(dir_ / "site/players.html", 1000,
                          names +
                              "const head = d.querySelector('table.sortable').tHead.rows[0].cells;"
                              "const order = [names()];"
                              "head[3].click(); order.push(names());"
                              "head[3].click(); order.push(names());"
                              "head[0].click(); order.push(names());"
                              "return order;");
  EXPECT_EQ(sorted, Json::parse(R"([["Bob", "Cy", "Ann"], ["Ann", "Bob", "Cy"], ["Cy", "Bob", "Ann"],
                                    ["Ann", "Bob", "Cy"]])"));

  const Json found = Act(dir_ / "site/index.html", 1000,
                         "const box = d.getElementById('find');"
                         "const shown = () => [...d.querySelectorAll('table.games tbody tr')]"
                         "  .filter(r => !r.hidden).map(r => r.cells[0].textContent);"
                         "const seen = [box.hidden, shown()];"
                         "for (const text of ['cy', 'BETA', 'nobody', '']) {"
                         "  box.value = text; box.dispatchEvent(new Event('input')); seen.push(shown()); }"
                         "return seen;");
  // Game 3 has no players: one folded row, which no search finds.
  EXPECT_EQ(found, Json::parse(R"([false, ["1", "2", "3"], ["1"], ["2"], [], ["1", "2", "3"]])"));

  // A phone, 390 pixels wide: no page is wider than the screen.
  for (const char* page : {"index.html", "players.html", "game-001.html", "player-~ann.html"}) {
    SCOPED_TRACE(page);
    const Json width =
        Act(dir_ / "site" / page, 390, "return [d.documentElement.scrollWidth, d.documentElement.clientWidth];");
    ASSERT_TRUE(width.is_array());
    EXPECT_LE(width[0].get<double>(), width[1].get<double>());
  }
}

// The names of a wide matrix stay in view while it scrolls sideways.
TEST_F(BrowserActs, MatrixNamesStayInViewOnAPhone) {
  if (!HasProgram("chromium")) GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
  const fs::path site = MakeSite();
  const Json moved = Act(site / "game-002.html", 390,
                         "const matrix = d.querySelector('table.matrix');"
                         "const scroller = matrix.closest('.scroll');"
                         "const name = matrix.tBodies[0].rows[3].cells[0];"
                         "const cell = matrix.tBodies[0].rows[3].cells[20];"
                         "const before = [name.getBoundingClientRect().left, cell.getBoundingClientRect().left];"
                         "scroller.scrollLeft = 600;"
                         "return [before, [name.getBoundingClientRect().left, cell.getBoundingClientRect().left]];");
  ASSERT_TRUE(moved.is_array());
  EXPECT_NEAR(moved[1][0].get<double>(), moved[0][0].get<double>(), 1.0);
  EXPECT_LT(moved[1][1].get<double>(), moved[0][1].get<double>() - 300);
}

}  // namespace
}  // namespace fragtally::test
