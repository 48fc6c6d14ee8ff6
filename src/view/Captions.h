#pragma once

// Every caption the main window writes, in one place: the design's captions
// of its labels and buttons, and the ones the window changes them to as it
// goes. Texts from the log or the results are not captions.

#include "GameView.h"

namespace caption {

inline constexpr char kTitle[] = "Fragtally by Dromlin (www.dromlin.example) ver. ";  // + "0.84"

// Top band: a caption in front of each value (the captions every output
// shows, from the presentation); the values' design texts.
inline constexpr const char* kLogFile = fragtally::kLogFileCaption;
inline constexpr char kAnalysing[] = "ANALYZING:";  // while the log is read
inline constexpr const char* kGame = fragtally::kGameCaption;
inline constexpr const char* kMapname = fragtally::kMapnameCaption;
inline constexpr const char* kPlayers = fragtally::kPlayersCaption;
inline constexpr const char* kTime = fragtally::kTimeCaption;
inline constexpr char kSoubor[] = "Soubor";
inline constexpr char kGameInfo[] = "Game";
inline constexpr char kGameInfoMapname[] = "Mapname";
inline constexpr char kPocHracu[] = "PocHracu";
inline constexpr char kTimeValue[] = "Time";

// Table header; the name column's caption once a table is shown.
inline constexpr char kName[] = "Name";
inline constexpr const char* kIdName = fragtally::kIdNameCaption;
inline constexpr const char* kKills = fragtally::kKillsColumn.caption;
inline constexpr const char* kDeaths = fragtally::kDeathsColumn.caption;
inline constexpr const char* kScore = fragtally::kScoreColumn.caption;
inline constexpr const char* kFPM = fragtally::kFpmColumn.caption;
inline constexpr char kColumnNumber[] = "000";  // until the numbers 1 to 32

// Bottom band.
inline constexpr char kHra[] = "# Hra";

}  // namespace caption
