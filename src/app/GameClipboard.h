#pragma once

// What Ctrl+C and Ctrl+Shift+C put on the clipboard: the shown game as the
// text block fragtally-report prints for it and as an HTML table, and a
// picture of the window.

#include <QByteArray>
#include <QImage>
#include <QString>

#include "GameResults.h"
#include "NameEncoding.h"

// What `fragtally-report --game N` prints for the game: the "LOG FILE:" line
// of its log, then its block of the readable report, names decoded as the
// window decodes them.
QString GameText(const fragtally::GameResults& game, const NameEncoding& encoding, const QString& logFileName,
                 char decimalSeparator);

// One table that pastes into spreadsheets and forums as a table: the game
// number, the header lines as caption and value rows, then the player table
// with the kill matrix beside it (row killed column). Texts are escaped.
QString GameHtml(const fragtally::GameResults& game, const NameEncoding& encoding, const QString& logFileName,
                 char decimalSeparator);

QByteArray PngBytes(const QImage& picture);
