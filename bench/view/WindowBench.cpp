// Creating and showing the main window with all its controls; a restart
// does this again, so it has to stay well below a fifth of a second.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <cstdlib>

#include "AnalyzeLog.h"
#include "LogGenerator.h"
#include "frmMain.h"

static void BM_CreateAndShowMainWindow(benchmark::State& state) {
  for (auto _ : state) {
    auto* w = new frmMain;
    w->show();
    QCoreApplication::processEvents();  // first paint
    benchmark::DoNotOptimize(w->lblFragy(1024));
    state.PauseTiming();
    delete w;
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateAndShowMainWindow)->Unit(benchmark::kMillisecond);

static void BM_ShowAllControls(benchmark::State& state) {
  // The worst display: every row and cell visible and repainted.
  frmMain w;
  w.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    for (QWidget* c : w.findChildren<QWidget*>()) c->show();
    QCoreApplication::processEvents();
    state.PauseTiming();
    for (QLabel* cell : w.lblFragy) cell->hide();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShowAllControls)->Unit(benchmark::kMillisecond);

// A generated log of games with 24 to 32 players, analysed once.
static const std::string& GeneratedLog() {
  static const std::string log = [] {
    std::string text;
    fragtally::bench::LogGenerator().Append(text, 24u << 20);
    return text;
  }();
  return log;
}

// Two games of 32 players with many kills, and one without players.
static std::string FullGames() {
  std::string game = "  0:00 InitGame: \\g_gametype\\dm\\mapname\\mp_harbor\\\n";
  for (int id = 0; id < 32; ++id) game += "  0:01 J;0;" + std::to_string(id) + ";Player" + std::to_string(id) + "\n";
  for (int k = 0; k < 2000; ++k) {
    game += "  1:00 K;0;" + std::to_string(k % 32) + ";a;V;0;" + std::to_string((k * 7) % 32) +
            ";b;A;gun;10;MOD_RIFLE;head\n";
  }
  game += "  20:00 ShutdownGame:\n";
  return game + game + "  21:00 InitGame: \\g_gametype\\dm\\mapname\\mp_harbor\\\n  22:00 ShutdownGame:\n";
}

// One display of a 32-player game after another one: arg 0 times the call
// alone, arg 1 the call and the repaint it causes.
static void BM_VysledkyHry32Players(benchmark::State& state) {
  const std::string log = FullGames();
  frmMain w;
  w.DefaultLevelshot = w.imgLevelshot->picture();
  fragtally::GameTables tables;
  fragtally::AnalyzeLog(tables, log, static_cast<int64_t>(log.size()));
  ShownGame shown;
  shown.tables = &tables;
  shown.CurrentGame = 1;
  w.show();
  w.VysledkyHry(shown);
  QCoreApplication::processEvents();
  for (auto _ : state) {
    shown.CurrentGame = shown.CurrentGame % 2 + 1;
    w.VysledkyHry(shown);
    if (state.range(0) == 1) QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
}
BENCHMARK(BM_VysledkyHry32Players)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The most a display changes: from a game without players to a full table
// and back, so all 1,200 table controls switch visibility each time.
static void BM_VysledkyHryTableAppears(benchmark::State& state) {
  const std::string log = FullGames();
  frmMain w;
  w.DefaultLevelshot = w.imgLevelshot->picture();
  fragtally::GameTables tables;
  fragtally::AnalyzeLog(tables, log, static_cast<int64_t>(log.size()));
  ShownGame shown;
  shown.tables = &tables;
  shown.CurrentGame = 1;
  w.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    shown.CurrentGame = shown.CurrentGame == 1 ? 3 : 1;
    w.VysledkyHry(shown);
    if (state.range(0) == 1) QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
}
BENCHMARK(BM_VysledkyHryTableAppears)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Stepping through 1,000 games one by one, as the next button does.
static void BM_StepThrough1000Games(benchmark::State& state) {
  frmMain w;
  w.DefaultLevelshot = w.imgLevelshot->picture();
  const std::string& log = GeneratedLog();
  fragtally::GameTables tables;
  fragtally::AnalyzeLog(tables, log, static_cast<int64_t>(log.size()));
  ShownGame shown;
  shown.tables = &tables;
  shown.CurrentGame = 1;
  w.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      shown.CurrentGame = i % tables.GameCount + 1;
      w.VysledkyHry(shown);
      QCoreApplication::processEvents();
    }
  }
}
BENCHMARK(BM_StepThrough1000Games)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
