/*
 * Turns the window program's arguments into one CommandLine result: run, help, version or a usage
 * error. Help and version are checked first, so they win over any error. A failed parse is then
 * split into options that belong to the toolkit and options that are truly unknown. Last come the
 * encoding name and the log path. UsageLine, HelpText and VersionLine give the text printed for
 * each result.
 */
#include "CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <algorithm>

#include "fragtally/version.h"

namespace {

// The options QApplication takes out of the arguments itself.
bool IsToolkitOption(const QString& name) {
  // Built once, on the first call.
  static const QStringList options = {QStringLiteral("platform"),
                                      QStringLiteral("platformpluginpath"),
                                      QStringLiteral("platformtheme"),
                                      QStringLiteral("plugin"),
                                      QStringLiteral("qwindowgeometry"),
                                      QStringLiteral("qwindowicon"),
                                      QStringLiteral("qwindowtitle"),
                                      QStringLiteral("reverse"),
                                      QStringLiteral("session"),
                                      QStringLiteral("display"),
                                      QStringLiteral("geometry"),
                                      QStringLiteral("style"),
                                      QStringLiteral("stylesheet"),
                                      QStringLiteral("widgetcount"),
                                      QStringLiteral("qmljsdebugger"),
                                      QStringLiteral("nograb"),
                                      QStringLiteral("dograb"),
                                      QStringLiteral("visual"),
                                      QStringLiteral("ncols"),
                                      QStringLiteral("cmap"),
                                      QStringLiteral("name"),
                                      QStringLiteral("title")};
  // Only the part before "=" is compared, so an unknown name like "style=fusion" still counts as
  // the toolkit's.
  return options.contains(name.section(QLatin1Char('='), 0, 0));
}

}  // namespace

QString UsageLine() { return QStringLiteral("usage: fragtally [--encoding NAME] [LOG]\n"); }

QString HelpText() {
  return UsageLine() + QStringLiteral(
                           "\n"
                           "Shows the games of a game server log one at a time: the players with their\n"
                           "kills, deaths and scores, and who killed whom.\n"
                           "\n"
                           "  LOG              a log to open at start (plain text or gzip)\n"
                           "  --encoding NAME  the character set of the names in the log, for this run\n"
                           "                   only: UTF-8 or any 8-bit code page known to iconv, as\n"
                           "                   fragtally-report takes them (WINDOWS-1250, the default;\n"
                           "                   WINDOWS-1251, KOI8-R, ISO-8859-2, CP437, ...)\n"
                           "  -h, --help       show this help and exit\n"
                           "  --version        show the version and exit\n"
                           "\n"
                           "Keys, the context menu and the settings are described in fragtally(1);\n"
                           "F1 in the window lists the keys.\n");
}

QString VersionLine() { return QStringLiteral("fragtally ") + QLatin1String(fragtally::version::kFull) + '\n'; }

CommandLine ParseCommandLine(const QStringList& args) {
  QCommandLineParser parser;
  // With this mode a single dash followed by a word, such as "-style", is read as a long option.
  // Its name then reaches unknownOptionNames whole rather than letter by letter.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption version(QStringLiteral("version"));
  const QCommandLineOption encoding(QStringLiteral("encoding"), QString(), QStringLiteral("NAME"));
  parser.addOptions({help, version, encoding});

  CommandLine result;
  // Each check below can return a usage error and its reason in one step.
  const auto fail = [&result](const QString& why) {
    result.action = CommandLine::Action::UsageError;
    result.error = why;
    return result;
  };
  // The result of parse is kept and not checked yet. That way -h or --version still wins when
  // other arguments are wrong.
  const bool parsed = parser.parse(args);
  // Help and version win over anything else given with them.
  if (parser.isSet(help)) {
    result.action = CommandLine::Action::Help;
    return result;
  }
  if (parser.isSet(version)) {
    result.action = CommandLine::Action::Version;
    return result;
  }
  if (!parsed) {
    const QStringList unknown = parser.unknownOptionNames();
    // all_of is true for an empty list, so the list must also be non-empty.
    result.toolkitOptions = !unknown.isEmpty() && std::all_of(unknown.begin(), unknown.end(), IsToolkitOption);
    // The parser names an unknown option without its dashes, which hides
    // that "-weird.log" was taken for one: name the argument as given.
    const auto named = std::find_if_not(unknown.begin(), unknown.end(), IsToolkitOption);
    // When every unknown option is the toolkit's, named is end and the loop stops at once.
    // Arguments after "--" are positional, so the search stops there too.
    for (const QString& arg : args.mid(1)) {
      if (arg == QLatin1String("--") || named == unknown.end()) break;
      const QString given = arg.section(QLatin1Char('='), 0, 0);
      // One or two leading dashes are removed before comparing. For example, "-weird.log" becomes
      // "weird.log", which matches the parser's name, so the error quotes "-weird.log".
      if (arg.size() > 1 && arg.startsWith(QLatin1Char('-')) &&
          given.mid(given.startsWith(QLatin1String("--")) ? 2 : 1) == *named) {
        return fail(QStringLiteral("Unknown option '%1'.").arg(given));
      }
    }
    // Used when no argument as given matches the unknown name.
    return fail(parser.errorText());
  }

  if (parser.isSet(encoding)) {
    const QStringList values = parser.values(encoding);
    // "--encoding A --encoding B" is rejected rather than keeping one of the two names.
    if (values.size() > 1) return fail(QStringLiteral("--encoding can be given once"));
    // Catches an empty name, as in "--encoding=".
    if (values.first().isEmpty()) return fail(QStringLiteral("--encoding needs a name"));
    // The report's check and its words: the names it takes, and UTF-8.
    QString why;
    result.encoding = NameEncodingFromName(values.first(), &why);
    // A failed lookup leaves encoding empty and writes the reason into why.
    if (!result.encoding) return fail(why);
  }
  const QStringList logs = parser.positionalArguments();
  if (logs.size() > 1) return fail(QStringLiteral("only one log file can be given"));
  if (!logs.isEmpty()) {
    // An empty argument ("") is rejected rather than taken as a path.
    if (logs.first().isEmpty()) return fail(QStringLiteral("the log file name is empty"));
    result.logPath = logs.first();
  }
  return result;
}
