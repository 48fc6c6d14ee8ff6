#pragma once

// What the tests share: the worked-example log, builders for log lines,
// gzip for compressed fixtures, and the table of real server logs (which
// live outside the project and may be missing).

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fragtally::test {

// The worked example of the log format: one game, two players, a rifle
// kill, a fall and a suicide, a quit and the closing line.
inline constexpr std::string_view kWorkedExample =
    "  3:07 InitGame: \\g_gametype\\tdm\\gamename\\Arena\\mapname\\harbor\\\n"
    "  3:09 J;7f3a;5;Anna\n"
    "  3:10 J;c41d;2;Bert\n"
    "  5:12 K;7f3a;5;red;Anna;c41d;2;blue;Bert;rifle;135;MOD_RIFLE;head\n"
    "  5:40 K;7f3a;5;red;Anna;;-1;world;;none;100;MOD_FALL;none\n"
    "  6:02 K;c41d;2;blue;Bert;c41d;2;blue;Bert;grenade;150;MOD_SUICIDE;none\n"
    "  7:40 Q;7f3a;5;Anna\n"
    "  9:55 ------------------------------------------------------------\n"
    "  9:55 ShutdownGame:\n";

// The shape of a whole game for LogBuilder::Game: an opening line at
// `start`, a join at `join` for each of `players` players (ids 0, 1, ...,
// named P0, P1, ...), `kills` kills at `kill` in a ring (P0 kills P1, P1
// kills P2, ..., the last kills P0 and round again), and a closing line at
// `end`, left out when `end` is empty (a log that stops inside the game).
// The times are the worked example's.
struct GameShape {
  std::string_view map = "harbor";
  std::string_view type = "tdm";
  int players = 0;
  int kills = 0;
  std::string_view start = "  3:07";
  std::string_view join = "  3:09";
  std::string_view kill = "  5:12";
  std::string_view end = "  9:55";
};

// Log lines as a stock server writes them, one call a line, for fixtures
// that show one behaviour each. Times are texts, as the log has them.
class LogBuilder {
 public:
  LogBuilder& Init(std::string_view time, std::string_view map, std::string_view type = "tdm",
                   std::string_view name = "Arena");
  LogBuilder& Join(std::string_view time, int id, std::string_view name);
  LogBuilder& Quit(std::string_view time, int id, std::string_view name = "P");
  // victim and attacker are ids; attacker -1 is a kill by the world.
  LogBuilder& Kill(std::string_view time, int victim, int attacker, std::string_view weapon = "gun",
                   std::string_view means = "MOD_RIFLE", std::string_view place = "head");
  LogBuilder& Shutdown(std::string_view time);
  LogBuilder& Line(std::string_view line);  // anything else, line feed added

  LogBuilder& Game(const GameShape& game);

  // The log so far; it passes wherever a log's text does.
  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }
  operator std::string_view() const { return text_; }

 private:
  std::string text_;
  std::map<int, std::string> names_;  // by id, as the last join line named them
};

// The bytes of a gzip file holding text.
std::string Gzip(std::string_view text, int level = 6);

std::string ReadFile(const std::filesystem::path& path);

// Logs written by real servers, kept outside the project (no licence to
// copy them).
struct RealLog {
  const char* file;
  int64_t games;
  const char* encoding;  // of the names in it
};
const std::vector<RealLog>& RealLogs();
// The folder of the real logs, or empty when it is missing here; why says
// what a skipped test should print.
std::filesystem::path RealLogsFolder(std::string* why = nullptr);

}  // namespace fragtally::test
