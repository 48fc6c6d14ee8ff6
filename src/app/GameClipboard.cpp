/*
 * Builds the clipboard forms of one game: plain text from the report's own functions, an HTML
 * table from the game's view texts, and PNG bytes of a picture. Names come out of log bytes
 * through the chosen NameEncoding in both text forms. The HTML table keeps one column count for
 * every row, so header rows span what the player table and its matrix take up.
 */
#include "GameClipboard.h"

#include <QBuffer>

#include <string>
#include <vector>

#include "GameView.h"
#include "TextBlock.h"

namespace {

// The report writes control characters of names as escapes; the HTML
// cannot show them either.
QString Cell(const QString& text, const char* tag = "td", int span = 1, bool right = false) {
  // Cell("A<B", "th", 3) gives <th colspan="3">A&lt;B</th>; right adds align="right".
  QString cell = QLatin1Char('<') + QLatin1String(tag);
  if (span > 1) cell += QStringLiteral(" colspan=\"%1\"").arg(span);
  if (right) cell += QStringLiteral(" align=\"right\"");
  cell += QLatin1Char('>');
  QString escaped = text.toHtmlEscaped();
  for (QChar& c : escaped) {
    // Escaping adds no control characters, so replacing them after it sees the same characters as
    // before.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QChar(0xFFFD);
  }
  cell += escaped + QStringLiteral("</") + QLatin1String(tag) + QLatin1Char('>');
  return cell;
}

}  // namespace

QString GameText(const fragtally::GameResults& game, const NameEncoding& encoding, const QString& logFileName,
                 char decimalSeparator) {
  // The report code works on std::string, so each decoded name goes back to a UTF-8 std::string.
  const fragtally::report::DecodeFunction decode = [encoding](std::string_view bytes) {
    return FromLogBytes(bytes, encoding).toStdString();
  };
  // The "LOG FILE:" line and a newline come first, then the game's block is appended after it.
  std::string text = fragtally::report::LogFileLine(logFileName.toStdString()) + '\n';
  fragtally::report::AppendGameText(text, game, decode, decimalSeparator);
  return QString::fromStdString(text);
}

QString GameHtml(const fragtally::GameResults& game, const NameEncoding& encoding, const QString& logFileName,
                 char decimalSeparator) {
  const auto text = [encoding](std::string_view bytes) { return FromLogBytes(bytes, encoding); };
  const fragtally::GameView view = fragtally::GameViewOf(game, decimalSeparator);
  const auto& rows = view.rows;
  // With the matrix shown and 4 rows, columns is 6 + 4 = 10; without it the table has 6 columns.
  const int matrixColumns = view.show_table ? static_cast<int>(rows.size()) : 0;
  // ID, name, kills, deaths, score, frags per minute, then the matrix.
  const int columns = 6 + matrixColumns;

  // A whole document with its character set: some programs read the
  // clipboard's HTML as Latin-1 otherwise.
  QString html = QStringLiteral(
      "<html><head><meta charset=\"utf-8\"></head><body>\n"
      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n");
  // The games text spans every column, so it heads the table.
  html += QStringLiteral("<tr>") + Cell(text(view.games), "th", columns) + QStringLiteral("</tr>\n");
  // The caption takes one cell and the value spans the rest: with 10 columns, the value cell gets
  // colspan 9.
  const auto headerLine = [&](const char* caption, const QString& value) {
    html += QStringLiteral("<tr>") + Cell(QString::fromLatin1(caption), "th") + Cell(value, "td", columns - 1) +
            QStringLiteral("</tr>\n");
  };
  headerLine(fragtally::kLogFileCaption, logFileName);
  headerLine(fragtally::kGameCaption, text(fragtally::GameInfoText(game)));
  headerLine(fragtally::kMapnameCaption, text(view.map_name));
  headerLine(fragtally::kPlayersCaption, text(view.players));
  headerLine(fragtally::kTimeCaption, text(view.time));
  // A game without a result text gets no result row.
  if (!view.result.empty())
    html += QStringLiteral("<tr>") + Cell(text(view.result), "td", columns) + QStringLiteral("</tr>\n");

  // Without players there is no column heading row either; the table ends after the header lines.
  if (!game.players.empty()) {
    html += QStringLiteral("<tr>");
    // The window's captions, the deaths column's by its whole name.
    for (const char* caption : {"ID", "Name", fragtally::kKillsColumn.caption, fragtally::kDeathsColumn.tip,
                                fragtally::kScoreColumn.caption, fragtally::kFpmColumn.caption}) {
      html += Cell(QString::fromLatin1(caption), "th");
    }
    for (int v = 1; v <= matrixColumns; ++v) html += Cell(QString::number(v), "th");
    html += QStringLiteral("</tr>\n");
    // With the matrix shown, rows are indexed by slot - 1, so slot 1 reads rows[0]; otherwise each
    // player's texts are made on the spot.
    for (const fragtally::PlayerResult& p : game.players) {
      // The texts of the window's row; players beyond its 32 rows get the
      // same texts, as in the report.
      const fragtally::RowView row =
          view.show_table ? rows[static_cast<size_t>(p.slot - 1)] : fragtally::PlayerRowTexts(p, decimalSeparator);
      html += QStringLiteral("<tr>");
      html += Cell(QString::number(p.slot), "td", 1, true);
      html += Cell(text(p.display_name));
      html += Cell(QString::fromStdString(row.kills), "td", 1, true);
      html += Cell(QString::fromStdString(row.deaths), "td", 1, true);
      html += Cell(QString::fromStdString(row.score), "td", 1, true);
      html += Cell(QString::fromStdString(row.fpm), "td", 1, true);
      // Matrix column v reads cells[v - 1], matching the heading numbered v.
      for (int v = 1; v <= matrixColumns; ++v) {
        html += Cell(QString::fromStdString(row.cells[static_cast<size_t>(v - 1)]), "td", 1, true);
      }
      html += QStringLiteral("</tr>\n");
    }
  }
  html += QStringLiteral("</table>\n</body></html>\n");
  return html;
}

// Encodes into a QBuffer over the byte array, so the PNG stays in memory.
QByteArray PngBytes(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes;
}
