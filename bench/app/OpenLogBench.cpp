// The window program's timings:
//  - opening a log, from the dialog's answer to game 1 shown (reading, the
//    pass with its progress label, the window's event loop, the view), next to
//    the core alone on the same file: the pass the window runs (on every
//    core, with kill tallies), and the one fragtally-report --list runs (on
//    every core, no kill tallies);
//  - holding the Right key through every game of a log: each key press as
//    it comes (the time per shown game), and a burst of presses that arrive
//    faster than the window draws (coalesced into the latest game).
//
//   app_bench [benchmark flags] [LOG ...]
// Without a log it times a generated 32 MB one.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppShell.h"
#include "Funkce.h"
#include "LogAnalyzer.h"
#include "LogFile.h"
#include "LogGenerator.h"
#include "ParallelAnalyzer.h"
#include "Settings.h"
#include "frmMain.h"

namespace {

// CPU time of the whole process (every thread) so far, in milliseconds.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The settings of a bench run, apart from the user's.
Settings& BenchSettings() {
  static QTemporaryDir dir;
  static Settings settings(dir.filePath(QStringLiteral("fragtally.conf")));
  settings.setFollow(false);
  return settings;
}

void CorePass(benchmark::State& state, const std::string& path, bool tallyKills) {
  int64_t bytes = 0;
  double cpu = 0;
  for (auto _ : state) {
    const double cpuBefore = ProcessCpuMs();
    fragtally::LogFile file;
    std::string error;
    if (!file.Open(path, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    fragtally::GameTables tables;
    fragtally::ParallelAnalyzer pass(tables, fragtally::AnalyzerOptions{.tallyKills = tallyKills});
    pass.Analyze([&](char* buffer, size_t size) -> size_t {
      while (file.state() == fragtally::LogFile::State::Reading) {
        if (const size_t n = file.ReadInto(buffer, size)) return n;
      }
      return 0;
    });
    benchmark::DoNotOptimize(tables.GameCount);
    bytes += file.FilePosition();
    cpu += ProcessCpuMs() - cpuBefore;
  }
  state.SetBytesProcessed(bytes);
  state.counters["all_threads_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

// Runs the event loop until the log's read is over and game 1 is shown.
void WaitForRead(AppShell& shell) {
  QEventLoop loop;
  const QMetaObject::Connection shown = QObject::connect(&shell, &AppShell::gameShown, &loop, &QEventLoop::quit);
  if (shell.analysing()) loop.exec();
  QObject::disconnect(shown);
}

std::unique_ptr<AppShell> OpenedShell(const QString& path) {
  SetOpenDialogForTesting(
      [path](QWidget*, const QString&, const QString&, const QString&) { return QStringList{path}; });
  auto shell = std::make_unique<AppShell>(&BenchSettings());
  shell->Start();
  QCoreApplication::processEvents();
  return shell;
}

void WindowOpen(benchmark::State& state, const QString& path) {
  const int64_t size = QFileInfo(path).size();
  int64_t bytes = 0;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto shell = OpenedShell(path);
    state.ResumeTiming();
    const double cpuBefore = ProcessCpuMs();

    shell->CmdOpenFile_Click();
    WaitForRead(*shell);

    cpu += ProcessCpuMs() - cpuBefore;
    state.PauseTiming();
    if (shell->session().CurrentGame() != 1) state.SkipWithError("game 1 not shown");
    shell.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
    bytes += size;
  }
  state.SetBytesProcessed(bytes);
  state.counters["all_threads_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  SetOpenDialogForTesting({});
}

// Right pressed once per game from game 1 to the last; each press is
// handled and drawn (repaint included) before the next comes.
void HoldRightPaced(benchmark::State& state, const QString& path) {
  auto shell = OpenedShell(path);
  shell->CmdOpenFile_Click();
  WaitForRead(*shell);
  frmMain* w = shell->window();
  const int64_t games = shell->session().GameCount();
  int64_t shown = 0;
  QObject::connect(shell.get(), &AppShell::gameShown, [&shown](int64_t) { ++shown; });
  QElapsedTimer clock;
  qint64 nanoseconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    shell->GoToGame(1);
    QCoreApplication::processEvents();
    shown = 0;
    state.ResumeTiming();
    clock.start();
    for (int64_t g = 2; g <= games; ++g) {
      QTest::keyPress(w, Qt::Key_Right);
      QCoreApplication::processEvents();
    }
    nanoseconds += clock.nsecsElapsed();
    state.PauseTiming();
    if (shell->session().CurrentGame() != games || shown != games - 1) state.SkipWithError("not every game shown");
    state.ResumeTiming();
  }
  state.counters["games"] = static_cast<double>(games - 1);
  state.counters["ms_per_game"] =
      static_cast<double>(nanoseconds) / 1e6 / static_cast<double>(state.iterations()) / static_cast<double>(games - 1);
  SetOpenDialogForTesting({});
}

// The presses of a held key come in faster than the window draws: only the
// latest game is drawn.
void HoldRightBurst(benchmark::State& state, const QString& path) {
  auto shell = OpenedShell(path);
  shell->CmdOpenFile_Click();
  WaitForRead(*shell);
  frmMain* w = shell->window();
  const int64_t games = shell->session().GameCount();
  int64_t shown = 0;
  QObject::connect(shell.get(), &AppShell::gameShown, [&shown](int64_t) { ++shown; });
  for (auto _ : state) {
    state.PauseTiming();
    shell->GoToGame(1);
    QCoreApplication::processEvents();
    shown = 0;
    state.ResumeTiming();
    for (int64_t g = 2; g <= games; ++g) QTest::keyPress(w, Qt::Key_Right);
    QCoreApplication::processEvents();
    state.PauseTiming();
    if (shell->session().CurrentGame() != games) state.SkipWithError("the last game not reached");
    state.counters["displays"] = static_cast<double>(shown);
    state.ResumeTiming();
  }
  SetOpenDialogForTesting({});
}

// Reads the file once so every measurement starts from the page cache.
void Warm(const std::string& path) {
  fragtally::LogFile file;
  std::string error;
  if (!file.Open(path, error)) return;
  int64_t bytes = 0;
  while (file.state() == fragtally::LogFile::State::Reading) bytes += static_cast<int64_t>(file.Read().size());
  benchmark::DoNotOptimize(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  QApplication app(argc, argv);

  std::vector<std::string> logs(argv + 1, argv + argc);
  QTemporaryDir temp;
  if (logs.empty()) {
    const std::string path = temp.filePath("generated.log").toStdString();
    std::string text;
    fragtally::bench::LogGenerator().Append(text, 32u << 20);
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    logs.push_back(path);
  }
  for (const std::string& log : logs) {
    Warm(log);
    const std::string name = QFileInfo(QString::fromStdString(log)).fileName().toStdString();
    const QString path = QString::fromStdString(log);
    // One run each, three times over, interleaved: the best of three is the
    // figure, the machine's other load being what it is.
    for (int round = 0; round < 3; ++round) {
      benchmark::RegisterBenchmark(("CoreListPass/" + name).c_str(), CorePass, log, false)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1);
      benchmark::RegisterBenchmark(("CorePass/" + name).c_str(), CorePass, log, true)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1);
      benchmark::RegisterBenchmark(("WindowOpen/" + name).c_str(), WindowOpen, path)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1);
    }
    benchmark::RegisterBenchmark(("HoldRightPaced/" + name).c_str(), HoldRightPaced, path)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark(("HoldRightBurst/" + name).c_str(), HoldRightBurst, path)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
