#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace fragtally::report {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUnreadable = 1;
inline constexpr int kExitUsage = 2;

// Everything fragtally-report does after start-up: parse the arguments
// (without the program name), read and analyse the log, write the chosen
// output. Returns the exit status.
int RunReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              char decimalSeparator);

// The file-name part of a path as given ("logs/games_mp.log" -> "games_mp.log").
std::string_view FileNamePart(std::string_view path);

}  // namespace fragtally::report
