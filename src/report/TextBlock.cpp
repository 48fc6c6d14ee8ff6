/*
 * Turns one game's results into the plain-text block shared by the report and the window's copy.
 * AppendGameText takes the window's texts from GameViewOf and writes the header lines. It then
 * fills TableRows from the view's rows, or, when the view shows no table, from every player
 * through PlayerRowTexts. PaddedTable aligns the player table, while the weapons lines and the
 * kill matrix are padded by hand with DisplayWidth. Every text that comes from the log goes
 * through decode and then Printable, so a control character cannot break a column.
 */
#include "TextBlock.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "TextHelpers.h"
#include "TextLayout.h"

namespace fragtally::report {

namespace {

// kColumns is the count of the columns, not a column itself; it sizes every array of a row.
enum Column { kName, kKills, kDeaths, kScore, kFpm, kTooltip, kColumns };
// The window's captions; there is room for the deaths column's whole name,
// which the window gives in its tool tip.
constexpr std::array<const char*, kColumns> kHeaders = {kIdNameCaption,     kKillsColumn.caption,
                                                        kDeathsColumn.tip,  kScoreColumn.caption,
                                                        kFpmColumn.caption, "Joined ~ Left (Played)"};
constexpr std::array<Align, kColumns> kAlign = {Align::kLeft,  Align::kRight, Align::kRight,
                                                Align::kRight, Align::kRight, Align::kLeft};

using TableRow = std::array<std::string, kColumns>;

// The last column joins the tooltip text and, when there is one, the other names played under, two
// blanks apart; the four numbers are the view's texts, taken without decoding.
TableRow FromView(const RowView& row, const DecodeFunction& decode) {
  std::string times = Printable(decode(row.tooltip));
  if (!row.also_played_as.empty()) times += "  " + Printable(decode(row.also_played_as));
  return {Printable(decode(row.name)), row.kills, row.deaths, row.score, row.fpm, std::move(times)};
}

// The window has no rows for more than 32 players; the report still lists
// them, with the texts a row of the window would have.
TableRow FromPlayer(const PlayerResult& p, const DecodeFunction& decode, char separator) {
  return FromView(PlayerRowTexts(p, separator), decode);
}

void AppendTable(std::string& text, const std::vector<TableRow>& rows) {
  PaddedTable<kColumns> table(kAlign);
  table.Add(HeaderRow(kHeaders));
  for (const TableRow& row : rows) table.Add(row);
  table.AppendTo(text);
}

// Row a, column v: how often slot a killed slot v.
void AppendMatrix(std::string& text, const std::vector<RowView>& rows) {
  const size_t n = rows.size();
  // Every matrix column is as wide as its widest cell, the digits of the player count, and at
  // least two. For example, with 12 players and no cell over 2 characters, width is 2, and the row
  // labels are 2 wide as well.
  size_t width = std::max<size_t>(2, std::to_string(n).size());
  for (size_t a = 0; a < n; ++a)
    for (size_t v = 0; v < n && v < rows[a].cells.size(); ++v) width = std::max(width, rows[a].cells[v].size());
  const size_t labelWidth = std::to_string(n).size();

  text += "Kills (row killed column):\n";
  PadLeft(text, "", labelWidth);
  for (size_t v = 1; v <= n; ++v) {
    text += ' ';
    PadLeft(text, std::to_string(v), width);
  }
  text += '\n';
  for (size_t a = 0; a < n; ++a) {
    PadLeft(text, std::to_string(a + 1), labelWidth);
    for (size_t v = 0; v < n; ++v) {
      // A row with fewer cells than players, or an empty cell, shows a dot.
      const std::string* cell = v < rows[a].cells.size() ? &rows[a].cells[v] : nullptr;
      text += ' ';
      PadLeft(text, cell && !cell->empty() ? std::string_view(*cell) : ".", width);
    }
    text += '\n';
  }
}

// One line for each player who killed: the weapons, most used first.
void AppendWeapons(std::string& text, const GameResults& game, const DecodeFunction& decode, char separator) {
  std::vector<std::pair<std::string, std::string>> lines;
  size_t width = 0;
  for (const PlayerResult& p : game.players) {
    if (p.weapons.empty()) continue;
    // The name is the one the table's row shows, so a weapons line can be matched to its row.
    std::string name = Printable(decode(PlayerRowTexts(p, separator).name));
    std::string list;
    for (const WeaponCount& w : MostUsedFirst(p.weapons)) {
      if (!list.empty()) list += ", ";
      list += Printable(decode(w.weapon));
      list += ' ';
      list += std::to_string(w.count);
    }
    width = std::max(width, DisplayWidth(name));
    lines.emplace_back(std::move(name), std::move(list));
  }
  // No heading when no player has a weapon.
  if (lines.empty()) return;
  text += "\nWeapons:\n";
  for (const auto& [name, list] : lines) {
    PadRight(text, name, width);
    text += "  ";
    text += list;
    text += '\n';
  }
}

}  // namespace

void AppendGameText(std::string& text, const GameResults& game, const DecodeFunction& decode, char separator) {
  const GameView view = GameViewOf(game, separator);
  const auto headerLine = [&text](const char* caption, const std::string& value) {
    text += caption;
    text += ' ';
    text += value;
    text += '\n';
  };
  text += "------------------------------------------------------------\n";
  text += view.games + '\n';
  text += Printable(decode(view.game_info)) + '\n';
  headerLine(kMapnameCaption, Printable(decode(view.map_name)));
  headerLine(kPlayersCaption, view.players);
  headerLine(kTimeCaption, Printable(decode(view.time)));
  if (!view.result.empty()) text += Printable(decode(view.result)) + '\n';

  std::vector<TableRow> rows;
  // Without the view's table every player gets a row built the window's way; the matrix is then
  // left out, with a line saying why.
  if (view.show_table) {
    for (const RowView& row : view.rows) rows.push_back(FromView(row, decode));
  } else {
    for (const PlayerResult& p : game.players) rows.push_back(FromPlayer(p, decode, separator));
  }
  if (!rows.empty()) {
    text += '\n';
    AppendTable(text, rows);
  }
  AppendWeapons(text, game, decode, separator);
  if (view.show_table) {
    text += '\n';
    AppendMatrix(text, view.rows);
  } else if (!rows.empty()) {
    text += "\nNo kill matrix for more than " + std::to_string(kTableRows) + " players.\n";
  }
}

std::string LogFileLine(std::string_view logFileName) {
  return std::string(kLogFileCaption) + ' ' + Printable(logFileName) + '\n';
}

// It starts from an empty string, so the text begins at the dashed line.
std::string GameTextBlock(const GameResults& game, const DecodeFunction& decode, char decimalSeparator) {
  std::string text;
  AppendGameText(text, game, decode, decimalSeparator);
  return text;
}

}  // namespace fragtally::report
