#include "LogSession.h"

#include "LogFile.h"

namespace fragtally {

// A first cut: the interface, with nothing read yet.
struct LogSession::Log {
  std::string path;
  LogFile file;
  GameTables tables;
};
class LogSession::TallyWorker {};
struct LogSession::State {};

LogSession::LogSession(SessionOptions options) : options_(options), state_(std::make_unique<State>()) {}
LogSession::~LogSession() = default;

Expected<void> LogSession::Open(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    auto log = std::make_unique<Log>();
    log->path = path;
    std::string error;
    if (!log->file.Open(path, error)) return Unexpected{"cannot read '" + path + "': " + error};
    logs_.push_back(std::move(log));
  }
  return {};
}

LogSession::Step LogSession::Advance(Clock::time_point) { return Step::Finished; }
LogSession::Step LogSession::AdvanceAll() { return Advance(Clock::time_point::max()); }
bool LogSession::FirstReadDone() const { return true; }
double LogSession::Fraction() const { return 1.0; }
void LogSession::SetFollowing(bool follow) { options_.follow = follow; }
int64_t LogSession::GameCount() const { return 0; }
GameLocation LogSession::Locate(int64_t) const { return {}; }
size_t LogSession::LogCount() const { return logs_.size(); }
const GameTables& LogSession::Tables(size_t log) const { return logs_.at(log)->tables; }
const std::string& LogSession::LogPath(size_t log) const { return logs_.at(log)->path; }
std::string_view LogSession::LogFileName(size_t log) const { return logs_.at(log)->path; }
bool LogSession::Tallied(int64_t) const { return true; }
bool LogSession::Tally(int64_t) { return true; }
int64_t LogSession::WaitingTallies() const { return 0; }
GameResults LogSession::Results(int64_t g, char decimalSeparator) {
  return ComputeGameResults(Tables(0), g, LogFileName(0), decimalSeparator);
}
LogFile& LogSession::FileForTesting(size_t log) { return logs_.at(log)->file; }

}  // namespace fragtally
