#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace fragtally::report {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUnreadable = 1;
inline constexpr int kExitUsage = 2;
// The log changed while it was read, or its compressed data is damaged:
// the output covers what was read.
inline constexpr int kExitPartial = 3;

// Everything fragtally-report does after start-up: parse the arguments
// (without the program name), read and analyse the log, write the chosen
// output. Returns the exit status. stopRequested, when given, is asked
// while a followed log is waited for; true ends the report cleanly.
int RunReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, char decimalSeparator,
              const std::function<bool()>& stopRequested = {});

// The file-name part of a path as given ("logs/games_mp.log" -> "games_mp.log").
std::string_view FileNamePart(std::string_view path);

}  // namespace fragtally::report
