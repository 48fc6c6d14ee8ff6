#include "Report.h"

#include <fragtally/version.h>

#include "AnalyzeLog.h"
#include "Decoder.h"
#include "GameTables.h"
#include "MappedFile.h"
#include "ReportOptions.h"
#include "Writers.h"

namespace fragtally::report {

namespace {

int UsageError(std::ostream& err, const std::string& why) {
  err << "fragtally-report: " << why << '\n' << UsageLine();
  return kExitUsage;
}

}  // namespace

std::string_view FileNamePart(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

int RunReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              char decimalSeparator) {
  ParsedArguments parsed = ParseArguments(args);
  switch (parsed.action) {
    case Action::UsageError:
      return UsageError(err, parsed.error);
    case Action::Help:
      out << HelpText();
      return kExitOk;
    case Action::Version:
      out << "fragtally-report " << fragtally::version::kFull << '\n';
      return kExitOk;
    case Action::Run:
      break;
  }
  const ReportOptions& options = parsed.options;

  std::string error;
  std::optional<Decoder> decoder = Decoder::Create(options.encoding, error);
  if (!decoder) return UsageError(err, error);

  MappedFile file;
  if (!file.Open(options.logPath, error)) {
    err << "fragtally-report: cannot read '" << options.logPath << "': " << error << '\n';
    return kExitUnreadable;
  }

  GameTables tables;
  const std::string_view text = file.Text();
  AnalyzeLog(tables, text, static_cast<int64_t>(text.size()));

  const ReportContext ctx{tables, FileNamePart(options.logPath), *decoder, decimalSeparator};
  switch (options.mode) {
    case OutputMode::Text:
      WriteText(out, ctx);
      break;
    case OutputMode::List:
      WriteList(out, ctx);
      break;
    case OutputMode::Json:
      WriteJson(out, ctx);
      break;
  }
  return kExitOk;
}

}  // namespace fragtally::report
