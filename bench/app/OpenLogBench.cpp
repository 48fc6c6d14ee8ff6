// Opening a log in the window, from the dialog's answer to game 1 shown
// (reading, the pass with its progress label and event processing, the
// view), next to the core alone (reading and the pass) on the same file.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AnalyzeLog.h"
#include "AppShell.h"
#include "Funkce.h"
#include "LogGenerator.h"
#include "MappedFile.h"
#include "frmMain.h"

namespace {

void CoreOnly(benchmark::State& state, const std::string& path) {
  int64_t bytes = 0;
  for (auto _ : state) {
    fragtally::MappedFile file;
    std::string error;
    if (!file.Open(path, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    fragtally::GameTables tables;
    fragtally::AnalyzeLog(tables, file.Text(), static_cast<int64_t>(file.Text().size()));
    benchmark::DoNotOptimize(tables.GameCount);
    bytes += static_cast<int64_t>(file.Text().size());
  }
  state.SetBytesProcessed(bytes);
}

void WindowOpen(benchmark::State& state, const QString& path) {
  SetOpenDialogForTesting([path](QWidget*, const QString&, const QString&, const QString&) { return path; });
  const int64_t size = QFileInfo(path).size();
  int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto shell = std::make_unique<AppShell>();
    shell->Start();
    QCoreApplication::processEvents();
    state.ResumeTiming();

    shell->CmdOpenFile_Click();

    state.PauseTiming();
    if (shell->window()->tables.CurrentGame != 1) state.SkipWithError("game 1 not shown");
    shell.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
    bytes += size;
  }
  state.SetBytesProcessed(bytes);
  SetOpenDialogForTesting({});
}

// Reads the file once so both measurements start from the page cache.
void Warm(const std::string& path) {
  fragtally::MappedFile file;
  std::string error;
  if (!file.Open(path, error)) return;
  unsigned sum = 0;
  for (size_t i = 0; i < file.Text().size(); i += 4096) sum += static_cast<unsigned char>(file.Text()[i]);
  benchmark::DoNotOptimize(sum);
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
    benchmark::RegisterBenchmark(("CoreOnly/" + name).c_str(), CoreOnly, log)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark(("WindowOpen/" + name).c_str(), WindowOpen, QString::fromStdString(log))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
