#pragma once

// Start-up and the four commands of the main window. The shell owns the one
// main window there is at a time; a restart replaces it with a fresh one.

#include <QObject>
#include <QPointer>
#include <QString>

class frmMain;

class AppShell : public QObject {
  Q_OBJECT

 public:
  explicit AppShell(QObject* parent = nullptr);
  ~AppShell() override;

  // Creates the main window, runs Form_Load and shows it.
  void Start();
  // The current main window; null before Start and after the window was
  // closed during an analysis.
  frmMain* window() const;
  bool analysing() const { return analysing_; }

  void Form_Load();
  void CmdOpenFile_Click();
  void cmdHraPred_Click();
  void cmdHraDalsi_Click();
  void cmdRestart_Click();

  // Reads and analyses the log at path and shows its game 1, as after the
  // dialog; a dropped file takes this way.
  void OpenLog(const QString& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Stop { None, Restart, Close };

  void CreateWindow();
  void RebuildWindow();
  // A dropped file is opened only while the window waits for its one log.
  bool AcceptsLog() const;

  QPointer<frmMain> window_;
  bool analysing_ = false;
  Stop stop_ = Stop::None;
};
