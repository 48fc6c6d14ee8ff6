// Creating and showing the main window with all its controls; a restart
// does this again, so it has to stay well below a fifth of a second.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <cstdlib>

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
    for (QWidget* c : w.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) c->show();
    QCoreApplication::processEvents();
    state.PauseTiming();
    for (QLabel* cell : w.lblFragy) cell->hide();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShowAllControls)->Unit(benchmark::kMillisecond);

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
