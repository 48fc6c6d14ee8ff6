#pragma once

// One game's block of the readable report: header, player table, weapons
// and kill matrix. The report prints it for every game; the window copies
// the block of the game it shows, so both always agree.

#include <functional>
#include <string>
#include <string_view>

#include "GameResults.h"
#include "GameView.h"

namespace fragtally::report {

// Log bytes to UTF-8.
using DecodeFunction = std::function<std::string(std::string_view)>;

// Appends the block, from its dashed line to its last line.
void AppendGameText(std::string& text, const GameResults& game, const DecodeFunction& decode, char decimalSeparator);
std::string GameTextBlock(const GameResults& game, const DecodeFunction& decode, char decimalSeparator);

// "LOG FILE: name" and its line end, the line that starts the report's
// text of a log and the window's copied text of a game.
std::string LogFileLine(std::string_view logFileName);

}  // namespace fragtally::report
