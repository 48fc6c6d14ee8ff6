/*
 * Builds server-log text in the stock line format for test fixtures, turns text into gzip bytes,
 * reads whole files and lists the real server logs kept outside the project. LogBuilder appends
 * each line to text_ and returns itself, so calls chain. Join records each id's name in names_,
 * and Kill reads it back, so a kill names players only as they joined before it. Game composes
 * Init, Join, Kill and Shutdown from a GameShape. Gzip drives zlib through one deflate call into a
 * buffer sized beforehand.
 */
#include "TestLogs.h"

#include <zlib.h>

#include <fstream>
#include <sstream>

namespace fragtally::test {

namespace {

// Writes the id in decimal; negative ids keep their sign, so a world attacker of -1 is written as
// "-1".
std::string Ids(int id) { return std::to_string(id); }

}  // namespace

LogBuilder& LogBuilder::Init(std::string_view time, std::string_view map, std::string_view type,
                             std::string_view name) {
  // The backslashes in the literal are doubled, so the line carries single backslashes between
  // keys and values and one closing backslash before the line feed, as the worked example has it.
  text_ += std::string(time) + " InitGame: \\g_gametype\\" + std::string(type) + "\\gamename\\" + std::string(name) +
           "\\mapname\\" + std::string(map) + "\\\n";
  return *this;
}

LogBuilder& LogBuilder::Join(std::string_view time, int id, std::string_view name) {
  // The second field is always 0 here, where the worked example has a value such as 7f3a; the id
  // follows as the third field.
  text_ += std::string(time) + " J;0;" + Ids(id) + ";" + std::string(name) + "\n";
  // A later join with the same id overwrites the name, so kills written after it use the newer
  // name.
  names_[id] = name;
  return *this;
}

LogBuilder& LogBuilder::Quit(std::string_view time, int id, std::string_view name) {
  // names_ is left as it is, so a kill after a quit still names the player by the last join.
  text_ += std::string(time) + " Q;0;" + Ids(id) + ";" + std::string(name) + "\n";
  return *this;
}

LogBuilder& LogBuilder::Kill(std::string_view time, int victim, int attacker, std::string_view weapon,
                             std::string_view means, std::string_view place) {
  // A server writes the names of the moment: those of the join lines.
  auto nameOf = [this](int id, const char* unknown) {
    // An id that never joined falls back to the fixed text passed in, V for a victim and A for an
    // attacker; an attacker of -1 therefore reads A unless some join used -1.
    const auto known = names_.find(id);
    return known != names_.end() ? known->second : std::string(unknown);
  };
  // The victim is always on axis and the attacker on allies, with a fixed 30 after the weapon;
  // after joins of P0 and P1, Kill("5:12", 1, 0) gives "5:12
  // K;0;1;axis;P1;0;0;allies;P0;gun;30;MOD_RIFLE;head".
  text_ += std::string(time) + " K;0;" + Ids(victim) + ";axis;" + nameOf(victim, "V") + ";0;" + Ids(attacker) +
           ";allies;" + nameOf(attacker, "A") + ";" + std::string(weapon) + ";30;" + std::string(means) + ";" +
           std::string(place) + "\n";
  return *this;
}

LogBuilder& LogBuilder::Shutdown(std::string_view time) {
  text_ += std::string(time) + " ShutdownGame:\n";
  return *this;
}

LogBuilder& LogBuilder::Line(std::string_view line) {
  text_ += line;
  text_ += '\n';
  return *this;
}

LogBuilder& LogBuilder::Game(const GameShape& game) {
  Init(game.start, game.map, game.type);
  for (int id = 0; id < game.players; ++id) Join(game.join, id, "P" + std::to_string(id));
  // Kill k has attacker k mod players and victim (k + 1) mod players; with 3 players and 4 kills
  // the pairs are 0→1, 1→2, 2→0, 0→1. With fewer than two players no kill is written, which also
  // keeps the modulo away from zero.
  for (int k = 0; k < game.kills && game.players > 1; ++k) Kill(game.kill, (k + 1) % game.players, k % game.players);
  if (!game.end.empty()) Shutdown(game.end);
  return *this;
}

std::string Gzip(std::string_view text, int level) {
  z_stream z{};
  // 16 + MAX_WBITS asks zlib for a gzip header and trailer instead of a bare zlib stream; 8 is
  // zlib's default memory level.
  deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the largest output this input can take, plus 64 spare bytes, so a single
  // Z_FINISH call can complete the stream.
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  // total_out counts the bytes written, so the buffer shrinks to exactly the gzip file.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // Binary mode and copying the stream buffer keep every byte, CRLF line ends included.
  s << in.rdbuf();
  return s.str();
}

const std::vector<RealLog>& RealLogs() {
  // Built on the first call and shared after that; games is how many games each log holds.
  static const std::vector<RealLog> kLogs = {
      {"lan-event-warmup-tdm-dom-modded.log", 13, "WINDOWS-1250"},
      {"lan-test2-tdm-ctf-dom-modded.log", 9, "WINDOWS-1250"},
      {"lan-test1-tdm-ends-mid-game-modded.log", 2, "WINDOWS-1250"},
      {"lan-event-tdm-stock-crlf.log", 2, "WINDOWS-1250"},
      {"public-server-509-games-crlf-cp1251.log", 509, "WINDOWS-1251"},
      {"one-tdm-game-5digit-minutes.log", 1, "WINDOWS-1250"},
  };
  return kLogs;
}

std::filesystem::path RealLogsFolder(std::string* why) {
  const std::filesystem::path folder = FRAGTALLY_REAL_LOGS;
  if (std::filesystem::is_directory(folder)) return folder;
  if (why) {
    *why = "no real server logs at " + folder.string() +
           " (set the CMake cache path FRAGTALLY_REAL_LOGS to their folder to run this test)";
  }
  // The empty path is the signal to skip; why is only written when the caller passes somewhere to
  // put it.
  return {};
}

}  // namespace fragtally::test
