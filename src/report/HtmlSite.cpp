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

#include "GameView.h"
#include "MapPictures.h"
#include "Markup.h"
#include "PlayerPages.h"
#include "SiteFile.h"
#include "SiteManifest.h"
#include "TextHelpers.h"
#include "TotalsView.h"

namespace fragtally::report {

namespace fs = std::filesystem;

namespace {

// Captions and tool tips of the window's table header, and of the columns
// the site adds.
constexpr const char* kNameHeader = "ID Name";
using Header = ColumnCaption;
constexpr Header kKillsHeader = kKillsColumn;
constexpr Header kDeathsHeader = kDeathsColumn;
constexpr Header kScoreHeader = kScoreColumn;
constexpr Header kFpmHeader = kFpmColumn;
constexpr Header kHeadshotsHeader = {"HS", "Headshots"};
constexpr Header kTeamKillsHeader = {"TK", "Team kills"};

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

// As the window shows a length, "--:--:--" where it cannot be computed.
std::string LengthText(const GameResults& game) { return DurationText(game.length); }

// A term and its description in the page's header: a caption of the
// window's and its value, escaped.
std::string InfoLine(const char* caption, const std::string& value) {
  return std::string("<dt>") + caption + "</dt><dd>" + value + "</dd>\n";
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

// The rankings sort by a column when its heading is clicked (again: the
// other way round); numbers by the cell's data-v, names by their text.
// Without scripts the table reads in score order.
constexpr std::string_view kSortScript = R"(<script>
document.querySelectorAll("table.sortable").forEach(function (table) {
  var heads = table.tHead.rows[0].cells;
  Array.prototype.forEach.call(heads, function (head, column) {
    head.tabIndex = 0;
    head.classList.add("sort");
    function sort() {
      var numeric = head.hasAttribute("data-num");
      var down = head.getAttribute("aria-sort") ? head.getAttribute("aria-sort") === "ascending" : numeric;
      Array.prototype.forEach.call(heads, function (h) { h.removeAttribute("aria-sort"); });
      head.setAttribute("aria-sort", down ? "descending" : "ascending");
      var body = table.tBodies[0];
      var rows = Array.prototype.slice.call(body.rows);
      function key(row) {
        var cell = row.cells[column];
        return numeric ? parseFloat(cell.getAttribute("data-v")) : cell.textContent.toLowerCase();
      }
      rows.sort(function (a, b) {
        var x = key(a), y = key(b);
        var order = numeric ? x - y : y > x ? -1 : x > y ? 1 : 0;
        return down ? -order : order;
      });
      rows.forEach(function (row) { body.appendChild(row); });
    }
    head.addEventListener("click", sort);
    head.addEventListener("keydown", function (e) { if (e.key === "Enter" || e.key === " ") { e.preventDefault(); sort(); } });
  });
});
</script>
)";

// The index's search box filters the games by a player's name or the map;
// without scripts the box stays hidden and every game shows.
constexpr std::string_view kFindScript = R"(<script>
(function () {
  var box = document.getElementById("find");
  if (!box) return;
  box.hidden = false;
  var rows = document.querySelectorAll("table.games tbody tr");
  box.addEventListener("input", function () {
    var text = box.value.trim().toLowerCase();
    Array.prototype.forEach.call(rows, function (row) {
      var find = row.getAttribute("data-find");
      row.hidden = text !== "" && (find === null || find.toLowerCase().indexOf(text) === -1);
    });
  });
})();
</script>
)";

class HtmlSite : public GameSink {
 public:
  HtmlSite(SiteSettings settings, const Decoder& decode)
      : settings_(std::move(settings)), decode_(decode), totals_(decode), records_(decode) {}

  bool Start(std::string& error) {
    std::error_code ec;
    fs::create_directories(settings_.dir, ec);
    if (ec || !fs::is_directory(settings_.dir)) {
      error =
          "cannot create the folder '" + settings_.dir.string() + "': " + (ec ? ec.message() : std::strerror(ENOTDIR));
      return false;
    }
    if (!settings_.live && !index_.Open(settings_.dir / "index.html")) {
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
    for (const PlayerResult& p : game.players) changedPlayers_.insert(decode_(p.last_name));
    if (settings_.live && published_) {
      // Followed: the page is written now, and again with its next link
      // when the next game ends.
      if (!WritePage({game, std::string(logFileName)}, false)) return;
      held_ = HeldGame{game, std::string(logFileName), true};
    } else if ((game.number_in_log < game.games_in_log)) {
      if (!WritePage({game, std::string(logFileName)}, (game.number_in_log < game.games_in_log))) return;
    } else {
      held_ = HeldGame{game, std::string(logFileName)};
    }
    AddIndexRow(game, logFileName);
    totals_.Add(game);
    records_.Add(game);
  }

  void End(int64_t gameCount) override {
    if (!Failure().empty()) return;
    if (title_.empty()) StartIndex(nullptr);
    if (settings_.live) {
      Update();
      return;
    }
    if (held_ && !WritePage(*held_, false)) return;
    held_.reset();
    Index(IndexTail(gameCount));
    std::string error;
    made_.insert("index.html");
    if (!index_.Commit()) {
      failure_ = index_.Error();
      return;
    }
    if (!WriteFile("players.html", PlayersPage()) || !WriteFile("style.css", kSiteStyle) || !WritePlayerPages()) return;
    if (!CommitManifest(settings_.dir, oldFiles_, made_, error)) {
      failure_ = error;
    }
  }

  std::string Failure() const override { return failure_.empty() ? index_.Error() : failure_; }

  // Followed: rewrites what the games handed over since the last update
  // change: the index, the rankings and the pages of their players (every
  // player's page the first time). Game pages were written as they came.
  void Update() override {
    if (!settings_.live || !Failure().empty()) return;
    if (title_.empty()) StartIndex(nullptr);
    const bool first = !published_;
    if (held_ && !held_->written) {
      if (!WritePage(*held_, false)) return;
      held_->written = true;
    }
    if (!WriteFile("index.html", indexHead_ + indexBody_ + IndexTail(rows_)) ||
        !WriteFile("players.html", PlayersPage()) || (first && !WriteFile("style.css", kSiteStyle)) ||
        !WritePlayerPages(first ? nullptr : &changedPlayers_))
      return;
    changedPlayers_.clear();
    // The list is written again only when the site has a file more.
    if (first || made_.size() != listed_) {
      std::string error;
      if (!CommitManifest(settings_.dir, first ? oldFiles_ : std::set<std::string>(), made_, error)) {
        failure_ = error;
        return;
      }
      listed_ = made_.size();
    }
    published_ = true;
  }

 private:
  // The site's title: --title, else the server's name from the first game's
  // opening line, else the first log's file name; escaped.
  void StartIndex(const GameResults* first) {
    std::string server = first ? decode_(first->server_name) : std::string();
    title_ = settings_.title ? Html(*settings_.title) : !server.empty() ? Html(server) : Html(settings_.logFileName);
    std::string head = PageStart(title_ + " \xE2\x80\x93 Fragtally", "index") + "<header class=\"top\">\n<h1>" +
                       title_ + "</h1>\n</header>\n<nav class=\"games\">" + Link("players.html", "Players") +
                       "</nav>\n";
    if (settings_.live) {
      indexHead_ = std::move(head);
    } else {
      index_.Write(head);
    }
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
    bool written = false;  // without its next link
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
    const GameView view = GameViewOf(game, settings_.decimalSeparator);
    const std::string nav = Navigation(game, hasNext);
    page += nav;

    page += "<header class=\"top\">\n";
    if (picture) {
      page +=
          "<div class=\"shot\"><img src=\"" + *picture + "\" alt=\"" + map + "\" width=\"152\" height=\"82\"></div>\n";
    } else {
      page += "<div class=\"shot none\"><span>" + map + "</span></div>\n";
    }
    page += "<dl class=\"info\">\n";
    page += InfoLine(kLogFileCaption, log);
    page += InfoLine(kGameCaption, Html(decode_(GameInfoText(game))));
    page += InfoLine(kMapnameCaption, Html(decode_(view.map_name)));
    page += InfoLine(kPlayersCaption, Html(view.players));
    page += InfoLine(kTimeCaption, Html(decode_(view.time)));
    page += "</dl>\n</header>\n";
    if (!view.result.empty()) page += "<p class=\"result\">" + Html(decode_(view.result)) + "</p>\n";
    page += "<main>\n";
    // An empty main is an error to HTML checkers.
    if (game.players.empty()) page += "<p class=\"none\">No players in this game.</p>\n";

    if (!game.players.empty()) {
      std::vector<RowView> rows;
      if (view.show_table) {
        rows = view.rows;
      } else {
        // The window has no rows past 32 players; the page lists them all,
        // with the texts a row of the window would have.
        for (const PlayerResult& p : game.players) rows.push_back(PlayerRowTexts(p, settings_.decimalSeparator));
      }
      const std::vector<EscapedRow> names = Escaped(game, rows);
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
    std::string page;  // the player's page, by the name the season counts
  };

  std::vector<EscapedRow> Escaped(const GameResults& game, const std::vector<RowView>& rows) const {
    std::vector<EscapedRow> escaped;
    escaped.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const RowView& row = rows[i];
      escaped.push_back(
          {Html(decode_(row.name)),
           Html(decode_(row.also_played_as.empty() ? row.tooltip : row.tooltip + "  " + row.also_played_as)),
           PlayerPageName(decode_(game.players[i].last_name))});
    }
    return escaped;
  }

  static void AppendNameCell(std::string& t, const EscapedRow& row) {
    t += "<th scope=\"row\" title=\"";
    t += row.tooltip;
    t += "\"><a href=\"";
    t += row.page;
    t += "\">";
    t += row.name;
    t += "</a></th>";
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

  // The index: a table of games per log of a season (one table for one
  // log), runs of games without players folded into one row each.
  void AddIndexRow(const GameResults& game, std::string_view logFileName) {
    if (settings_.logCount > 1 && logFileName != indexLog_) {
      CloseIndexTable();
      indexLog_ = std::string(logFileName);
    }
    if (!tableOpen_) {
      tableOpen_ = true;
      if (rows_ == 0)
        Index(
            "<p class=\"find\"><input type=\"search\" id=\"find\" hidden placeholder=\"Player or map\" "
            "aria-label=\"Find games by player or map\"></p>\n");
      Index("<section class=\"panel\">\n<h2>" + (settings_.logCount > 1 ? Html(indexLog_) : "Games") +
            "</h2>\n<div class=\"scroll\">\n<table class=\"grid games\">\n"
            "<thead><tr><th scope=\"col\">Game</th><th scope=\"col\">Start ~ End</th><th "
            "scope=\"col\">Length</th>"
            "<th scope=\"col\">Game type</th><th scope=\"col\">Map</th><th scope=\"col\">Players</th>"
            "<th scope=\"col\">Best player</th><th scope=\"col\">Score</th></tr></thead>\n<tbody>\n");
    }
    ++rows_;
    if (game.player_count == 0) {
      if (emptyFirst_ == 0) emptyFirst_ = game.number;
      emptyLast_ = game.number;
      return;
    }
    WriteEmptyRun();
    // An unknown game type shows its code.
    const std::string type = game.game_type_name.empty() ? decode_(game.game_type) : game.game_type_name;
    // What the search box looks in: the map and every name, in any case.
    std::string find = decode_(game.map);
    for (const PlayerResult& p : game.players) find += "\n" + decode_(p.display_name);
    std::string row = "<tr data-find=\"" + Html(find) + "\"><td class=\"n\">" +
                      Link(GamePageName(game.number), std::to_string(game.number)) + "</td>";
    row += "<td class=\"n\">" + Html(decode_(TimeStampText(game.start_time))) + " ~ " +
           Html(decode_(TimeStampText(game.end_time))) + "</td>";
    row += "<td class=\"n\">" + LengthText(game) + "</td>";
    row += "<td>" + Html(type) + "</td>";
    row += "<td>" + Html(decode_(game.map)) + "</td>";
    row += "<td class=\"n\">" + std::to_string(game.player_count) + "</td>";
    if (const PlayerResult* best = BestPlayer(game)) {
      const RowView texts = PlayerRowTexts(*best, settings_.decimalSeparator);
      row += "<td>" + Link(PlayerPageName(decode_(best->last_name)), Html(decode_(best->display_name))) + "</td>";
      row += "<td class=\"s\" style=\"color:" + std::string(texts.score_colour) + "\">" + texts.score + "</td>";
    } else {
      row += "<td></td><td></td>";
    }
    row += "</tr>\n";
    Index(row);
  }

  // Followed, the index is written whole at each update; else as it goes.
  void Index(std::string_view text) {
    if (settings_.live) {
      indexBody_ += text;
    } else {
      index_.Write(text);
    }
  }

  // The end of the index after the rows so far, which stay open for more.
  std::string IndexTail(int64_t gameCount) const {
    std::string tail = EmptyRunRow();
    if (tableOpen_) tail += "</tbody>\n</table>\n</div>\n</section>\n";
    if (rows_ == 0) tail += "<p class=\"none\">No games in log.</p>\n";
    tail += std::string("<p class=\"count\">") + kGamesInLogCaption + " " + std::to_string(gameCount) + "</p>\n";
    if (rows_ > 0) tail += kFindScript;
    return tail + PageEnd();
  }

  void WriteEmptyRun() {
    Index(EmptyRunRow());
    emptyFirst_ = emptyLast_ = 0;
  }

  // "Games 44–49: no players", each number a link to its page.
  std::string EmptyRunRow() const {
    if (emptyFirst_ == 0) return {};
    std::string row = "<tr class=\"empty\"><td class=\"n\">" +
                      Link(GamePageName(emptyFirst_), std::to_string(emptyFirst_)) + "</td><td colspan=\"7\">";
    if (emptyLast_ == emptyFirst_) {
      row += "Game " + Link(GamePageName(emptyFirst_), std::to_string(emptyFirst_)) + ": no players";
    } else {
      row += "Games " + Link(GamePageName(emptyFirst_), std::to_string(emptyFirst_)) + "\xE2\x80\x93" +
             Link(GamePageName(emptyLast_), std::to_string(emptyLast_)) + ": no players";
    }
    return row + "</td></tr>\n";
  }

  void CloseIndexTable() {
    if (!tableOpen_) return;
    WriteEmptyRun();
    Index("</tbody>\n</table>\n</div>\n</section>\n");
    tableOpen_ = false;
  }

  // A share as a percentage with the user's separator; "—" without a whole.
  std::string Share(int64_t part, int64_t whole) const {
    if (whole <= 0) return kNoValue;
    return FormatNum(100.0 * static_cast<double>(part) / static_cast<double>(whole), NumPattern::TwoDecimals,
                     settings_.decimalSeparator) +
           "%";
  }

  // A numeric cell: its text, and the number the rankings sort it by.
  static std::string NumberCell(const char* cls, std::string_view text, double value, const char* colour = nullptr) {
    std::string cell = "<td class=\"";
    cell += cls;
    cell += "\" data-v=\"" + FormatNum(value, NumPattern::TwoDecimals, '.') + "\"";
    if (colour) cell += std::string(" style=\"color:") + colour + "\"";
    cell += ">";
    cell += text;
    cell += "</td>";
    return cell;
  }

  // One row of the rankings; rates only for a player who played long enough.
  std::string RankingRow(const PlayerTotals& p, bool rated) const {
    const TotalsTexts texts = TextsOf(p, settings_.decimalSeparator);
    constexpr double kNone = -1;  // sorts below every rate
    std::string row = "<tr><th scope=\"row\">" + Link(PlayerPageName(p.name), Html(p.name)) + "</th>";
    row += NumberCell("n", std::to_string(p.games), static_cast<double>(p.games));
    row += NumberCell("k", std::to_string(p.kills), static_cast<double>(p.kills));
    row += NumberCell("d", std::to_string(p.deaths), static_cast<double>(p.deaths));
    row += NumberCell("s", texts.score, static_cast<double>(p.score), texts.score_colour);
    row += NumberCell("n", rated ? Html(texts.kills_per_death) : kNoValue,
                      rated && p.kills_per_death ? *p.kills_per_death : kNone);
    row += NumberCell("n", Html(texts.play_time), static_cast<double>(p.play_time));
    row += NumberCell("f", rated ? Html(texts.fpm) : kNoValue, rated && p.fpm ? *p.fpm : kNone);
    row += NumberCell("n", rated ? Share(p.headshots, p.kills) : kNoValue,
                      rated && p.kills > 0 ? static_cast<double>(p.headshots) / static_cast<double>(p.kills) : kNone);
    row += NumberCell("n", rated ? Share(p.wins, p.games) : kNoValue,
                      rated && p.games > 0 ? static_cast<double>(p.wins) / static_cast<double>(p.games) : kNone);
    row += NumberCell("n", std::to_string(p.headshots), static_cast<double>(p.headshots));
    row += NumberCell("n", std::to_string(p.team_kills), static_cast<double>(p.team_kills));
    row += NumberCell("n", std::to_string(p.wins), static_cast<double>(p.wins));
    row += NumberCell("n", std::to_string(p.losses), static_cast<double>(p.losses));
    row += "<td class=\"w\">" + Html(texts.favourite_weapon) + "</td></tr>\n";
    return row;
  }

  static std::string RankingHead() {
    auto sortable = [](const char* caption, const char* tip = nullptr) {
      std::string th = "<th scope=\"col\" data-num=\"1\"";
      if (tip) th += std::string(" title=\"") + tip + "\"";
      return th + ">" + caption + "</th>";
    };
    return std::string("<thead><tr><th scope=\"col\" class=\"name\">Name</th>") + sortable("Games") +
           sortable(kKillsHeader.caption, kKillsHeader.tip) + sortable(kDeathsHeader.caption, kDeathsHeader.tip) +
           sortable(kScoreHeader.caption, kScoreHeader.tip) + sortable("K/D", "Kills per death") +
           sortable("Play time") + sortable(kFpmHeader.caption, kFpmHeader.tip) +
           sortable("HS %", "Headshots per kill") + sortable("Win %", "Games won") +
           sortable(kHeadshotsHeader.caption, kHeadshotsHeader.tip) +
           sortable(kTeamKillsHeader.caption, kTeamKillsHeader.tip) + sortable("Wins") + sortable("Losses") +
           "<th scope=\"col\">Favourite weapon</th></tr></thead>\n<tbody>\n";
  }

  // The rankings: the season's table in score order, sortable by any column
  // with a click (a small script in the page); rates count only players who
  // played the minimum time, the others listed below.
  std::string PlayersPage() const {
    const std::string& log = title_;
    std::string page = PageStart("Players \xE2\x80\x93 " + log, "players");
    page += "<header class=\"top\">\n<h1>Players of " + log + "</h1>\n</header>\n<nav class=\"games\">" +
            Link("index.html", "All games") + "</nav>\n";
    const std::vector<PlayerTotals> players = totals_.Sorted();
    if (players.empty()) {
      page += "<p class=\"none\">No players in log.</p>\n";
    } else {
      const std::string minutes = std::to_string(settings_.minPlaySeconds / 60);
      std::string rated, others;
      for (const PlayerTotals& p : players) {
        if (p.play_time >= settings_.minPlaySeconds) {
          rated += RankingRow(p, true);
        } else {
          others += RankingRow(p, false);
        }
      }
      if (!rated.empty()) {
        page +=
            "<section class=\"panel\">\n<h2>Season totals</h2>\n<div class=\"scroll\">\n"
            "<table class=\"grid totals sortable\">\n" +
            RankingHead() + rated + "</tbody>\n</table>\n</div>\n</section>\n";
      }
      if (!others.empty()) {
        page += "<section class=\"panel short\">\n<h2>Played less than " + minutes +
                " minutes (no rates)</h2>\n<div class=\"scroll\">\n<table class=\"grid totals sortable\">\n" +
                RankingHead() + others + "</tbody>\n</table>\n</div>\n</section>\n";
      }
      page += kSortScript;
    }
    page += PageEnd();
    return page;
  }

  // A small table of counts: "what", "count", most first, at most `most` rows.
  static std::string CountTable(const char* heading, const char* what,
                                const std::vector<std::pair<std::string, int64_t>>& counts, bool names, size_t most) {
    std::string t = "<section class=\"panel\">\n<h2>" + std::string(heading) + "</h2>\n";
    if (counts.empty()) return t + "<p>None.</p>\n</section>\n";
    t += "<div class=\"scroll\">\n<table class=\"grid\">\n<thead><tr><th scope=\"col\" class=\"name\">" +
         std::string(what) + "</th><th scope=\"col\">Count</th></tr></thead>\n<tbody>\n";
    for (size_t i = 0; i < counts.size() && i < most; ++i) {
      const std::string text = Html(counts[i].first);
      t += "<tr><th scope=\"row\">" + (names ? Link(PlayerPageName(counts[i].first), text) : text) +
           "</th><td class=\"n\">" + std::to_string(counts[i].second) + "</td></tr>\n";
    }
    return t + "</tbody>\n</table>\n</div>\n</section>\n";
  }

  std::string PlayerPage(const PlayerTotals& p, const PlayerRecord* record) const {
    const std::string name = Html(p.name);
    const TotalsTexts texts = TextsOf(p, settings_.decimalSeparator);
    std::string page = PageStart(name + " \xE2\x80\x93 " + title_, "player");
    page += "<header class=\"top\">\n<h1>" + name + "</h1>\n</header>\n<nav class=\"games\">" +
            Link("index.html", "All games") + Link("players.html", "Rankings") + "</nav>\n";
    page += "<section class=\"panel\">\n<h2>Season totals</h2>\n<dl class=\"info totals\">\n";
    auto item = [&page](const char* term, const std::string& value) {
      page += std::string("<dt>") + term + "</dt><dd>" + value + "</dd>\n";
    };
    item("Games:", std::to_string(p.games));
    item("Kills:", std::to_string(p.kills));
    item("Deaths:", std::to_string(p.deaths));
    item("Score:", texts.score);
    item("Kills per death:", Html(texts.kills_per_death));
    item("Play time:", Html(texts.play_time));
    item("Frags per minute:", Html(texts.fpm));
    item("Headshots:", std::to_string(p.headshots) + " (" + Share(p.headshots, p.kills) + ")");
    item("Team kills:", std::to_string(p.team_kills));
    item("Wins ~ losses:", std::to_string(p.wins) + " ~ " + std::to_string(p.losses));
    page += "</dl>\n</section>\n";
    if (record && !record->games.empty()) {
      // The best game: by score, then kills; the first of equals.
      const PlayerGame* best = &record->games.front();
      for (const PlayerGame& g : record->games)
        if (std::tie(g.score, g.kills) > std::tie(best->score, best->kills)) best = &g;
      page += "<p class=\"result\">Best game: " + Link(GamePageName(best->game), "Game " + std::to_string(best->game)) +
              ", score " + std::to_string(best->score) + ", " + std::to_string(best->kills) + " kills</p>\n";
      page +=
          "<section class=\"panel\">\n<h2>Games</h2>\n<div class=\"scroll\">\n<table class=\"grid\">\n"
          "<thead><tr><th scope=\"col\">Game</th>" +
          HeaderCell(kKillsHeader) + HeaderCell(kDeathsHeader) + HeaderCell(kScoreHeader) +
          "<th scope=\"col\">Result</th></tr></thead>\n<tbody>\n";
      for (const PlayerGame& g : record->games) {
        page += "<tr><td class=\"n\">" + Link(GamePageName(g.game), std::to_string(g.game)) + "</td><td class=\"k\">" +
                std::to_string(g.kills) + "</td><td class=\"d\">" + std::to_string(g.deaths) + "</td><td class=\"s\">" +
                std::to_string(g.score) + "</td><td>" +
                (g.result == 'W'   ? "Won"
                 : g.result == 'L' ? "Lost"
                                   : "") +
                "</td></tr>\n";
      }
      page += "</tbody>\n</table>\n</div>\n</section>\n";
      constexpr size_t kAll = static_cast<size_t>(-1);
      page += CountTable("Kills with", "Weapon", MostFirst(record->weapons), false, kAll);
      page += CountTable("Killed by weapon", "Weapon", MostFirst(record->killedBy), false, kAll);
      page += CountTable("Killed most", "Player", MostFirst(record->victims), true, 10);
      page += CountTable("Killed most by", "Player", MostFirst(record->killers), true, 10);
    }
    page += PageEnd();
    return page;
  }

  // Every player's page, or only those of the names in `only`.
  bool WritePlayerPages(const std::set<std::string>* only = nullptr) {
    const std::map<std::string, PlayerRecord>& records = records_.byName();
    for (const PlayerTotals& p : totals_.Sorted()) {
      if (only && only->count(p.name) == 0) continue;
      const auto record = records.find(p.name);
      if (!WriteFile(PlayerPageName(p.name), PlayerPage(p, record == records.end() ? nullptr : &record->second)))
        return false;
    }
    return true;
  }

  const SiteSettings settings_;
  const Decoder& decode_;
  SeasonTotals totals_;
  SiteFile index_;
  int64_t rows_ = 0;  // games in the index
  bool tableOpen_ = false;
  std::string indexLog_;                    // the log whose games the open table lists
  int64_t emptyFirst_ = 0, emptyLast_ = 0;  // a run of games without players
  PlayerRecords records_;
  std::string failure_;
  std::optional<HeldGame> held_;
  // Followed: the index's parts, the players of the games since the last
  // update, whether the site was written once, and the files its list has.
  std::string indexHead_, indexBody_;
  std::set<std::string> changedPlayers_;
  bool published_ = false;
  size_t listed_ = 0;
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
