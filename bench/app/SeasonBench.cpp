// The season's windows, on a log the window has read:
//  - opening the games list (rows made, filtered, first drawn) and the
//    players window: the first time (the season totals added up, once the
//    window's background tallies are done, as they are a while after a log
//    opens) and again (the totals of complete games are kept);
//  - one keystroke in either filter box (the list filtered again and drawn);
//  - next to the same file's lines counted (memchr, as wc -l does), the
//    reference that says how loaded the machine was in this run.
//
//   season_bench [benchmark flags] LOG ...

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppShell.h"
#include "GamesWindow.h"
#include "PlayersWindow.h"
#include "SeasonWindows.h"
#include "Session.h"
#include "Settings.h"

namespace {

Settings& BenchSettings() {
  static QTemporaryDir dir;
  static Settings settings(dir.filePath(QStringLiteral("fragtally.conf")));
  settings.setFollow(false);
  return settings;
}

// The reference: the file's lines counted, as wc -l counts them.
void CountLines(benchmark::State& state, const std::string& path) {
  std::vector<char> buffer(1 << 20);
  int64_t bytes = 0;
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      state.SkipWithError("cannot open");
      return;
    }
    int64_t lines = 0;
    ssize_t n = 0;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
      const char* const end = buffer.data() + n;
      for (const char* p = buffer.data();
           (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr; ++p) {
        ++lines;
      }
      bytes += n;
    }
    ::close(fd);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(bytes);
}

struct Opened {
  std::unique_ptr<AppShell> shell;
  SeasonWindows* season() const { return shell->current()->season(); }
};

// The log read in the window, as the user opens it, with its games.
Opened& Shell(const QString& path) {
  static std::map<QString, Opened> opened;
  Opened& o = opened[path];
  if (o.shell) return o;
  o.shell = std::make_unique<AppShell>(&BenchSettings());
  o.shell->Start();
  QEventLoop loop;
  QObject::connect(o.shell.get(), &AppShell::gameShown, &loop, &QEventLoop::quit);
  o.shell->OpenLog(path);
  if (o.shell->analysing()) loop.exec();
  // The kills the first read left out are counted in the background.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (o.shell->session().WaitingTallies() == 0) loop.quit();
  });
  poll.start(50);
  loop.exec();
  return o;
}

// Until the window has drawn what was asked of it.
void Draw(QWidget* window) {
  QCoreApplication::sendPostedEvents();
  window->repaint();
}

void GamesListOpens(benchmark::State& state, const QString& path) {
  Opened& o = Shell(path);
  for (auto _ : state) {
    o.season()->ShowGames();
    Draw(o.season()->games());
    state.PauseTiming();
    delete o.season()->games();
    state.ResumeTiming();
  }
  state.counters["games"] = static_cast<double>(o.shell->session().GameCount());
}

// A keystroke in a filter box: text typed, the list filtered and drawn.
template <typename Window>
void Keystroke(benchmark::State& state, Window* window, QLineEdit* box) {
  const QStringList texts = {QStringLiteral("a"), QStringLiteral("an")};
  int i = 0;
  for (auto _ : state) {
    box->setText(texts[i++ % 2]);
    Draw(window);
  }
  state.counters["rows_shown"] = static_cast<double>(window->view()->model()->rowCount());
  box->clear();
}

void GamesListFilters(benchmark::State& state, const QString& path) {
  Opened& o = Shell(path);
  o.season()->ShowGames();
  GamesWindow* list = o.season()->games();
  Keystroke(state, list, list->filterBox());
}

void PlayersWindowOpensFirst(benchmark::State& state, const QString& path) {
  Opened& o = Shell(path);
  for (auto _ : state) {
    o.season()->ShowPlayers();
    Draw(o.season()->players());
  }
  state.counters["players"] = static_cast<double>(o.season()->players()->model()->rowCount());
  delete o.season()->players();
}

void PlayersWindowOpens(benchmark::State& state, const QString& path) {
  Opened& o = Shell(path);
  for (auto _ : state) {
    o.season()->ShowPlayers();
    Draw(o.season()->players());
    state.PauseTiming();
    delete o.season()->players();
    state.ResumeTiming();
  }
  state.counters["players"] = 0;
  o.season()->ShowPlayers();
  state.counters["players"] = static_cast<double>(o.season()->players()->model()->rowCount());
}

void PlayersWindowFilters(benchmark::State& state, const QString& path) {
  Opened& o = Shell(path);
  o.season()->ShowPlayers();
  PlayersWindow* players = o.season()->players();
  Keystroke(state, players, players->filterBox());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  QApplication app(argc, argv);
  for (int a = 1; a < argc; ++a) {
    const std::string log = argv[a];
    const QString path = QString::fromStdString(log);
    const std::string name = QFileInfo(path).fileName().toStdString();
    const auto add = [&](const std::string& what, auto function, int iterations) {
      benchmark::RegisterBenchmark((what + "/" + name).c_str(), function, path)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(iterations);
    };
    benchmark::RegisterBenchmark(("CountLines/" + name).c_str(), CountLines, log)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    add("GamesListOpens", GamesListOpens, 5);
    add("GamesListFilters", GamesListFilters, 20);
    add("PlayersWindowOpensFirst", PlayersWindowOpensFirst, 1);
    add("PlayersWindowOpens", PlayersWindowOpens, 3);
    add("PlayersWindowFilters", PlayersWindowFilters, 20);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
