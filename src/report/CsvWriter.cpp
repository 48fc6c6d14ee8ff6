/*
 * Writes games as CSV, one record per player, with the game's own columns repeated on each of its
 * records. CsvSink writes the header once, before the first game. If no game comes, End writes it,
 * so an empty run still gives a file with its header.
 */
#include <string>

#include "Markup.h"
#include "TextHelpers.h"
#include "Writers.h"

namespace fragtally::report {

namespace {

// RFC 4180 ends every record with CR LF, also inside a file for Unix.
constexpr const char* kRecordEnd = "\r\n";

class CsvSink : public GameSink {
 public:
  CsvSink(std::ostream& out, const Decoder& decode) : out_(out), decode_(decode) {}

  void Game(const GameResults& game, std::string_view logFileName) override {
    // The flag keeps later games from repeating the header.
    if (!headerWritten_) WriteCsvHeader(out_);
    headerWritten_ = true;
    WriteCsvGame(out_, game, logFileName, decode_);
  }
  void End(int64_t) override {
    if (!headerWritten_) WriteCsvHeader(out_);
    headerWritten_ = true;
  }

 private:
  std::ostream& out_;
  const Decoder& decode_;
  bool headerWritten_ = false;
};

}  // namespace

void WriteCsvHeader(std::ostream& out) {
  out << "game,start_time,end_time,game_type,map,slot,id,name,kills,deaths,score,fpm,headshots,team_kills,log,length_"
         "seconds,play_seconds"
      << kRecordEnd;
}

void WriteCsvGame(std::ostream& out, const GameResults& game, std::string_view logFileName, const Decoder& decode) {
  // The game's own fields are the same on each of its rows.
  std::string head = std::to_string(game.number);
  // Log texts are decoded first, then quoted as CsvField needs.
  for (const std::string* field : {&game.start_time, &game.end_time, &game.game_type, &game.map}) {
    head += ',';
    head += CsvField(decode(*field));
  }
  // The log name is quoted once and shared by every record of the game.
  const std::string log = CsvField(logFileName);
  // Seconds, since a spreadsheet reads "30:10" as hours and minutes.
  const std::string length = game.length ? std::to_string(*game.length) : std::string();
  // The records are built in one string and written with one output call. A game without players
  // writes nothing.
  std::string text;
  for (const PlayerResult& p : game.players) {
    text += head;
    for (const std::string& field :
         {std::to_string(p.slot), std::to_string(p.id), CsvField(decode(p.display_name)), std::to_string(p.kills),
          std::to_string(p.deaths), std::to_string(p.score),
          p.fpm ? FormatNum(*p.fpm, NumPattern::TwoDecimals, '.') : std::string(), std::to_string(p.headshots),
          std::to_string(p.team_kills), log, length, p.play_time ? std::to_string(*p.play_time) : std::string()}) {
      text += ',';
      text += field;
    }
    text += kRecordEnd;
  }
  out << text;
}

std::unique_ptr<GameSink> MakeCsvSink(std::ostream& out, const Decoder& decode) {
  return std::make_unique<CsvSink>(out, decode);
}

}  // namespace fragtally::report
