#include "HtmlSite.h"

#include <fcntl.h>
#include <unistd.h>

#include <fragtally/version.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "MapPictures.h"
#include "Markup.h"
#include "SeasonTotals.h"
#include "SiteFile.h"
#include "SiteManifest.h"
#include "TextHelpers.h"

namespace fragtally::report {

namespace fs = std::filesystem;

namespace {

// Captions and tool tips of the window's table header.
constexpr const char* kNameHeader = "ID Name";
struct Header {
  const char* caption;
  const char* tip;
};
constexpr Header kKillsHeader = {"Kills", "Kills (without suicides and deaths by fall)"};
constexpr Header kDeathsHeader = {"Dths", "Deaths"};
constexpr Header kScoreHeader = {"Score", "Kills - Deaths"};
constexpr Header kFpmHeader = {"F/min.", "Frags per minute"};
constexpr Header kHeadshotsHeader = {"HS", "Headshots"};
constexpr Header kTeamKillsHeader = {"TK", "Team kills"};
// Shown where a length cannot be computed, as the window shows it.
constexpr const char* kUnknownLength = "--:--:--";

std::string HeaderCell(const Header& h) {
  return std::string("<th scope=\"col\" title=\"") + h.tip + "\">" + h.caption + "</th>";
}

std::string PageStart(std::string_view title, std::string_view bodyClass) {
  std::string page =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"generator\" content=\"fragtally-report ";
  page += version::kFull;
  page += "\">\n<title>";
  page += title;  // escaped by the caller
  page += "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body class=\"";
  page += bodyClass;
  page += "\">\n";
  return page;
}

std::string PageEnd() {
  return std::string("<footer>Written by fragtally-report ") + version::kFull + "</footer>\n</body>\n</html>\n";
}

std::string Link(std::string_view href, std::string_view text, std::string_view rel = {}) {
  std::string link = "<a href=\"";
  link += href;
  link += '"';
  if (!rel.empty()) {
    link += " rel=\"";
    link += rel;
    link += '"';
  }
  link += '>';
  link += text;
  link += "</a>";
  return link;
}

std::string LengthText(const GameResults& game) { return game.length ? Sec2Time(*game.length) : kUnknownLength; }

// The window shows the game's name and type after a caption of its own.
std::string_view WithoutCaption(std::string_view text, std::string_view caption) {
  return text.substr(0, caption.size()) == caption ? text.substr(caption.size()) : text;
}

// The best player of a game by score, then kills, then name.
const PlayerResult* BestPlayer(const GameResults& game) {
  const PlayerResult* best = nullptr;
  for (const PlayerResult& p : game.players) {
    if (!best || std::tie(p.score, p.kills, best->display_name) > std::tie(best->score, best->kills, p.display_name))
      best = &p;
  }
  return best;
}

class HtmlSite : public GameSink {
 public:
  HtmlSite(SiteSettings settings, const Decoder& decode)
      : settings_(std::move(settings)), decode_(decode), totals_(decode) {}

  bool Start(std::string& error) {
    std::error_code ec;
    fs::create_directories(settings_.dir, ec);
    if (ec || !fs::is_directory(settings_.dir)) {
      error =
          "cannot create the folder '" + settings_.dir.string() + "': " + (ec ? ec.message() : std::strerror(ENOTDIR));
      return false;
    }
    if (!index_.Open(settings_.dir / "index.html")) {
      error = index_.Error();
      return false;
    }
    oldFiles_ = ReadManifest(settings_.dir);
    return true;
  }

  void Game(const GameResults& game, std::string_view logFileName) override {
    if (!Failure().empty()) return;
    if (title_.empty()) StartIndex(&game);
    // The last game of a log learns whether a next one follows (in the next
    // log of a season) only when it comes, or when the season ends.
    if (held_ && !WritePage(*held_, true)) return;
    held_.reset();
    if (game.view.show_next) {
      if (!WritePage({game, std::string(logFileName)}, game.view.show_next)) return;
    } else {
      held_ = HeldGame{game, std::string(logFileName)};
    }
    AddIndexRow(game);
    totals_.Add(game);
  }

  void End(int64_t gameCount) override {
    if (!Failure().empty()) return;
    if (title_.empty()) StartIndex(nullptr);
    if (held_ && !WritePage(*held_, false)) return;
    held_.reset();
    if (rows_ == 0) {
      index_.Write("<p class=\"none\">No games in log.</p>\n");
    } else {
      index_.Write("</tbody>\n</table>\n</div>\n</section>\n");
    }
    index_.Write("<p class=\"count\">Games in log: " + std::to_string(gameCount) + "</p>\n" + PageEnd());
    std::string error;
    made_.insert("index.html");
    if (!index_.Commit()) {
      failure_ = index_.Error();
    } else if (!WriteFile("players.html", PlayersPage()) || !WriteFile("style.css", kSiteStyle)) {
      return;
    } else if (!CommitManifest(settings_.dir, oldFiles_, made_, error)) {
      failure_ = error;
    }
  }

  std::string Failure() const override { return failure_.empty() ? index_.Error() : failure_; }

 private:
  // The site's title: --title, else the server's name from the first game's
  // opening line, else the first log's file name; escaped.
  void StartIndex(const GameResults* first) {
    std::string server = first ? decode_(first->server_name) : std::string();
    title_ = settings_.title ? Html(*settings_.title) : !server.empty() ? Html(server) : Html(settings_.logFileName);
    index_.Write(PageStart(title_ + " \xE2\x80\x93 Fragtally", "index"));
    index_.Write("<header class=\"top\">\n<h1>" + title_ + "</h1>\n</header>\n<nav class=\"games\">" +
                 Link("players.html", "Players") + "</nav>\n");
  }

  // A file of the site, by its name in the site's folder.
  bool WriteFile(const std::string& name, std::string_view content) {
    std::string error;
    made_.insert(name);
    if (WriteSiteFile(settings_.dir / name, content, error)) return true;
    failure_ = error;
    return false;
  }

  // The map's picture as a link from a page ("maps/mp_harbor.jpg"), copied
  // into the site the first time a game shows it.
  std::optional<std::string> Picture(const GameResults& game) {
    const std::string map = decode_(game.map);
    if (const auto known = pictures_.find(map); known != pictures_.end()) return known->second;
    std::optional<std::string> link;
    if (const std::optional<fs::path> file = FindLevelshot(settings_.levelshotFolders, map)) {
      const std::string name = file->filename().string();
      if (copied_.count(name) != 0 || CopyPicture(*file, name)) {
        copied_.insert(name);
        link = "maps/" + UrlSegment(name);
      }
    }
    pictures_.emplace(map, link);
    return link;
  }

  // Whether the picture is in the site now. One that cannot be read is left
  // out; a site that cannot be written is a failure.
  bool CopyPicture(const fs::path& from, const std::string& name) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    std::error_code ec;
    fs::create_directory(settings_.dir / "maps", ec);
    SiteFile out;
    made_.insert("maps/" + name);
    bool written = out.Open(settings_.dir / "maps" / name);
    bool read = true;
    char buffer[1 << 16];
    while (written) {
      const ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        read = n == 0;
        break;
      }
      written = out.Write(std::string_view(buffer, static_cast<size_t>(n)));
    }
    ::close(in);
    if (written && read) written = out.Commit();
    if (!written) failure_ = out.Error();
    return written && read;
  }

  struct HeldGame {
    GameResults game;
    std::string logFileName;
  };

  bool WritePage(const HeldGame& held, bool hasNext) {
    const std::optional<std::string> picture = Picture(held.game);
    if (!failure_.empty()) return false;
    return WriteFile(GamePageName(held.game.number), GamePage(held, hasNext, picture));
  }

  std::string GamePage(const HeldGame& held, bool hasNext, const std::optional<std::string>& picture) {
    const GameResults& game = held.game;
    const std::string log = Html(held.logFileName);
    const std::string map = Html(decode_(game.map));
    const std::string number = std::to_string(game.number);
    std::string page = PageStart("Game " + number + ": " + map + " \xE2\x80\x93 " + log, "game");
    const std::string nav = Navigation(game, hasNext);
    page += nav;

    page += "<header class=\"top\">\n";
    if (picture) {
      page +=
          "<div class=\"shot\"><img src=\"" + *picture + "\" alt=\"" + map + "\" width=\"152\" height=\"82\"></div>\n";
    } else {
      page += "<div class=\"shot none\"><span>" + map + "</span></div>\n";
    }
    const GameView& view = game.view;
    page += "<dl class=\"info\">\n";
    page += "<dt>LOG FILE:</dt><dd>" + log + "</dd>\n";
    page += "<dt>GAME:</dt><dd>" + Html(decode_(WithoutCaption(view.game_info, "GAME: "))) + "</dd>\n";
    page += "<dt>MAPNAME:</dt><dd>" + Html(decode_(view.map_name)) + "</dd>\n";
    page += "<dt>PLAYERS #:</dt><dd>" + Html(view.players) + "</dd>\n";
    page += "<dt>TIME:</dt><dd>" + Html(decode_(view.time)) + "</dd>\n";
    page += "</dl>\n</header>\n";
    if (!view.result.empty()) page += "<p class=\"result\">" + Html(decode_(view.result)) + "</p>\n";
    page += "<main>\n";

    if (!game.players.empty()) {
      std::vector<RowView> rows;
      if (view.show_table) {
        rows = view.rows;
      } else {
        // The window has no rows past 32 players; the page lists them all,
        // with the texts a row of the window would have.
        for (const PlayerResult& p : game.players) rows.push_back(PlayerRowTexts(p, settings_.decimalSeparator));
      }
      const std::vector<EscapedRow> names = Escaped(rows);
      page += PlayerTable(game, rows, names);
      page += view.show_table ? KillMatrix(game, rows, names)
                              : "<section class=\"panel\"><p>No kill matrix for more than " +
                                    std::to_string(kTableRows) + " players.</p></section>\n";
      page += WeaponTable(game, names);
    }
    page += "</main>\n";
    page += nav;
    page += PageEnd();
    return page;
  }

  // Games are numbered across the logs of a season, so the first game of a
  // later log has a previous game too.
  std::string Navigation(const GameResults& game, bool hasNext) const {
    std::string nav = "<nav class=\"games\">";
    nav += game.number > 1 ? Link(GamePageName(game.number - 1), "\xE2\x86\x90 Previous game", "prev")
                           : std::string("<span class=\"off\">\xE2\x86\x90 Previous game</span>");
    nav += "<span class=\"here\">Game " + std::to_string(game.number) + "</span>";
    nav += Link("index.html", "All games");
    nav += hasNext ? Link(GamePageName(game.number + 1), "Next game \xE2\x86\x92", "next")
                   : std::string("<span class=\"off\">Next game \xE2\x86\x92</span>");
    nav += "</nav>\n";
    return nav;
  }

  // A page's rows with their texts decoded and escaped once: each name
  // shows in every table.
  struct EscapedRow {
    std::string name;
    std::string tooltip;
  };

  std::vector<EscapedRow> Escaped(const std::vector<RowView>& rows) const {
    std::vector<EscapedRow> escaped;
    escaped.reserve(rows.size());
    for (const RowView& row : rows)
      escaped.push_back(
          {Html(decode_(row.name)),
           Html(decode_(row.also_played_as.empty() ? row.tooltip : row.tooltip + "  " + row.also_played_as))});
    return escaped;
  }

  static void AppendNameCell(std::string& t, const EscapedRow& row) {
    t += "<th scope=\"row\" title=\"";
    t += row.tooltip;
    t += "\">";
    t += row.name;
    t += "</th>";
  }

  // "rifle 2, knife 1", escaped: most used first.
  std::string WeaponList(const std::vector<WeaponCount>& weapons) {
    std::string list;
    for (const WeaponCount& w : MostUsedFirst(weapons)) {
      if (!list.empty()) list += ", ";
      auto known = weaponHtml_.find(w.weapon);
      if (known == weaponHtml_.end()) known = weaponHtml_.emplace(w.weapon, Html(decode_(w.weapon))).first;
      list += known->second;
      list += ' ';
      list += std::to_string(w.count);
    }
    return list;
  }

  std::string PlayerTable(const GameResults& game, const std::vector<RowView>& rows,
                          const std::vector<EscapedRow>& names) const {
    std::string t =
        "<section class=\"panel\">\n<h2>Players</h2>\n<div class=\"scroll\">\n<table class=\"grid players\">\n";
    t += "<thead><tr><th scope=\"col\" class=\"name\">";
    t += kNameHeader;
    t += "</th>" + HeaderCell(kKillsHeader) + HeaderCell(kDeathsHeader) + HeaderCell(kScoreHeader) +
         HeaderCell(kFpmHeader) + HeaderCell(kHeadshotsHeader) + HeaderCell(kTeamKillsHeader) +
         "<th scope=\"col\">Joined ~ Left (Played)</th></tr></thead>\n<tbody>\n";
    for (size_t i = 0; i < rows.size(); ++i) {
      const RowView& row = rows[i];
      const PlayerResult& p = game.players[i];
      t += "<tr>";
      AppendNameCell(t, names[i]);
      t += "<td class=\"k\">" + row.kills + "</td>";
      t += "<td class=\"d\">" + row.deaths + "</td>";
      t += "<td class=\"s\" style=\"color:" + std::string(row.score_colour) + "\">" + row.score + "</td>";
      t += "<td class=\"f\">" + Html(row.fpm) + "</td>";
      t += "<td class=\"n\">" + std::to_string(p.headshots) + "</td>";
      t += "<td class=\"n\">" + std::to_string(p.team_kills) + "</td>";
      t += "<td class=\"t\">" + Html(decode_(row.tooltip));
      if (!row.also_played_as.empty()) t += " <span class=\"also\">" + Html(decode_(row.also_played_as)) + "</span>";
      t += "</td></tr>\n";
    }
    t += "</tbody>\n</table>\n</div>\n</section>\n";
    return t;
  }

  // Row killed column; a cell's tool tip names the weapons.
  std::string KillMatrix(const GameResults& game, const std::vector<RowView>& rows,
                         const std::vector<EscapedRow>& names) {
    const size_t n = rows.size();
    std::string t =
        "<section class=\"panel\">\n<h2>Kills (row killed column)</h2>\n<div class=\"scroll\">\n"
        "<table class=\"grid matrix\">\n<thead><tr><td class=\"corner\"></td>";
    for (const EscapedRow& name : names) {
      t += "<th scope=\"col\" class=\"v\"><span>";
      t += name.name;
      t += "</span></th>";
    }
    t += "</tr></thead>\n<tbody>\n";
    // The cells' weapons come sorted by attacker, then victim: row by row.
    auto next = game.frag_weapons.begin();
    const auto end = game.frag_weapons.end();
    std::vector<WeaponCount> weapons;
    for (size_t a = 0; a < n; ++a) {
      const int attacker = static_cast<int>(a + 1);
      t += "<tr>";
      AppendNameCell(t, names[a]);
      for (size_t v = 0; v < n; ++v) {
        const int victim = static_cast<int>(v + 1);
        while (next != end && std::tie(next->attacker, next->victim) < std::tie(attacker, victim)) ++next;
        weapons.clear();
        for (; next != end && next->attacker == attacker && next->victim == victim; ++next)
          weapons.push_back({next->weapon, next->count});
        const std::string& count = rows[a].cells[v];
        if (count.empty()) {
          t += "<td></td>";
        } else if (weapons.empty()) {
          t += "<td>" + count + "</td>";
        } else {
          t += "<td title=\"";
          t += WeaponList(weapons);
          t += "\">";
          t += count;
          t += "</td>";
        }
      }
      t += "</tr>\n";
    }
    t += "</tbody>\n</table>\n</div>\n</section>\n";
    return t;
  }

  std::string WeaponTable(const GameResults& game, const std::vector<EscapedRow>& names) {
    std::string body;
    for (size_t i = 0; i < names.size(); ++i) {
      const PlayerResult& p = game.players[i];
      if (p.weapons.empty() && p.killed_by.empty()) continue;
      body += "<tr>";
      AppendNameCell(body, names[i]);
      body += "<td class=\"w\">" + WeaponList(p.weapons) + "</td><td class=\"w\">" + WeaponList(p.killed_by) +
              "</td></tr>\n";
    }
    if (body.empty()) return {};
    return "<section class=\"panel\">\n<h2>Weapons</h2>\n<div class=\"scroll\">\n<table class=\"grid weapons\">\n"
           "<thead><tr><th scope=\"col\" class=\"name\">" +
           std::string(kNameHeader) +
           "</th><th scope=\"col\">Kills with</th><th scope=\"col\">Killed by</th></tr></thead>\n<tbody>\n" + body +
           "</tbody>\n</table>\n</div>\n</section>\n";
  }

  void AddIndexRow(const GameResults& game) {
    if (rows_++ == 0) {
      index_.Write(
          "<section class=\"panel\">\n<h2>Games</h2>\n<div class=\"scroll\">\n<table class=\"grid games\">\n"
          "<thead><tr><th scope=\"col\">Game</th><th scope=\"col\">Start ~ End</th><th scope=\"col\">Length</th>"
          "<th scope=\"col\">Game type</th><th scope=\"col\">Map</th><th scope=\"col\">Players</th>"
          "<th scope=\"col\">Best player</th><th scope=\"col\">Score</th></tr></thead>\n<tbody>\n");
    }
    // An unknown game type shows its code.
    const std::string type = game.game_type_name.empty() ? decode_(game.game_type) : game.game_type_name;
    std::string row = "<tr><td class=\"n\">" + Link(GamePageName(game.number), std::to_string(game.number)) + "</td>";
    row += "<td class=\"n\">" + Html(decode_(TimeStampText(game.start_time))) + " ~ " +
           Html(decode_(TimeStampText(game.end_time))) + "</td>";
    row += "<td class=\"n\">" + LengthText(game) + "</td>";
    row += "<td>" + Html(type) + "</td>";
    row += "<td>" + Html(decode_(game.map)) + "</td>";
    row += "<td class=\"n\">" + std::to_string(game.player_count) + "</td>";
    if (const PlayerResult* best = BestPlayer(game)) {
      const RowView texts = PlayerRowTexts(*best, settings_.decimalSeparator);
      row += "<td>" + Html(decode_(best->display_name)) + "</td>";
      row += "<td class=\"s\" style=\"color:" + std::string(texts.score_colour) + "\">" + texts.score + "</td>";
    } else {
      row += "<td></td><td></td>";
    }
    row += "</tr>\n";
    index_.Write(row);
  }

  std::string PlayersPage() const {
    const std::string& log = title_;
    std::string page = PageStart("Players \xE2\x80\x93 " + log, "players");
    page += "<header class=\"top\">\n<h1>Players of " + log + "</h1>\n</header>\n<nav class=\"games\">" +
            Link("index.html", "All games") + "</nav>\n";
    const std::vector<PlayerTotals> players = totals_.Sorted();
    if (players.empty()) {
      page += "<p class=\"none\">No players in log.</p>\n";
    } else {
      page +=
          "<section class=\"panel\">\n<h2>Season totals</h2>\n<div class=\"scroll\">\n"
          "<table class=\"grid totals\">\n<thead><tr><th scope=\"col\" class=\"name\">Name</th>"
          "<th scope=\"col\">Games</th>" +
          HeaderCell(kKillsHeader) + HeaderCell(kDeathsHeader) + HeaderCell(kScoreHeader) +
          "<th scope=\"col\" title=\"Kills per death\">K/D</th><th scope=\"col\">Play time</th>" +
          HeaderCell(kFpmHeader) + HeaderCell(kHeadshotsHeader) + HeaderCell(kTeamKillsHeader) +
          "<th scope=\"col\">Wins</th><th scope=\"col\">Losses</th>"
          "<th scope=\"col\">Favourite weapon</th></tr></thead>\n<tbody>\n";
      for (const PlayerTotals& p : players) {
        const TotalsTexts texts = TextsOf(p, settings_.decimalSeparator);
        page += "<tr><th scope=\"row\">" + Html(p.name) + "</th>";
        page += "<td class=\"n\">" + std::to_string(p.games) + "</td>";
        page += "<td class=\"k\">" + std::to_string(p.kills) + "</td>";
        page += "<td class=\"d\">" + std::to_string(p.deaths) + "</td>";
        page += "<td class=\"s\" style=\"color:" + std::string(texts.score_colour) + "\">" + texts.score + "</td>";
        page += "<td class=\"n\">" + Html(texts.kills_per_death) + "</td>";
        page += "<td class=\"n\">" + Html(texts.play_time) + "</td>";
        page += "<td class=\"f\">" + Html(texts.fpm) + "</td>";
        page += "<td class=\"n\">" + std::to_string(p.headshots) + "</td>";
        page += "<td class=\"n\">" + std::to_string(p.team_kills) + "</td>";
        page += "<td class=\"n\">" + std::to_string(p.wins) + "</td>";
        page += "<td class=\"n\">" + std::to_string(p.losses) + "</td>";
        page += "<td class=\"w\">" + Html(texts.favourite_weapon) + "</td></tr>\n";
      }
      page += "</tbody>\n</table>\n</div>\n</section>\n";
    }
    page += PageEnd();
    return page;
  }

  const SiteSettings settings_;
  const Decoder& decode_;
  SeasonTotals totals_;
  SiteFile index_;
  int64_t rows_ = 0;
  std::string failure_;
  std::optional<HeldGame> held_;
  std::string title_;  // escaped; empty until the index is started
  // The files of the site before this run (its list), and those written now.
  std::set<std::string> oldFiles_;
  std::set<std::string> made_;
  // Map name -> link of its picture, or none; pictures copied, by file name.
  std::map<std::string, std::optional<std::string>> pictures_;
  std::set<std::string> copied_;
  // Weapon bytes -> decoded and escaped; a log uses a few dozen weapons.
  std::unordered_map<std::string, std::string> weaponHtml_;
};

}  // namespace

std::string GamePageName(int64_t g) {
  std::string digits = std::to_string(g);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return "game-" + digits + ".html";
}

std::unique_ptr<GameSink> MakeHtmlSite(const SiteSettings& settings, const Decoder& decode, std::string& error) {
  auto site = std::make_unique<HtmlSite>(settings, decode);
  if (!site->Start(error)) return nullptr;
  return site;
}

}  // namespace fragtally::report
