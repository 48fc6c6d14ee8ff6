// fragtally-report on what real servers hand it: standard input, gzip
// files, files damaged or changed while read, and live logs with --follow.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestLogs.h"

// environ is handed to posix_spawn, so every spawned report runs with the test process's own
// environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Result of one Shell run: status is the shell's exit code, or -1 when the shell did not exit
// normally; out and err are the full captured standard output and standard error.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

using fragtally::test::Gzip;

std::string ReadAll(const fs::path& path) { return fragtally::test::ReadFile(path); }

// Game n: on map<n>, from n:00 to n:09 (open when not closed), two players
// and a kill.
std::string Game(int n, bool closed = true) {
  // t serves as both the map suffix and the hour of each time stamp. For example, Game(7) yields
  // map7 with times 7:00, 7:01, 7:03 and 7:09, which the list line checked later in the follow
  // test shows.
  const std::string t = std::to_string(n);
  // An empty end leaves the game without its 'n:09 ShutdownGame:' line. The follow test later
  // appends that line itself to close game 2.
  return fragtally::test::LogBuilder().Game({.map = "map" + t,
                                             .type = "dm",
                                             .players = 2,
                                             .kills = 1,
                                             .start = t + ":00",
                                             .join = t + ":01",
                                             .kill = t + ":03",
                                             .end = closed ? t + ":09" : ""});
}

// Each test gets a fresh, empty folder of its own. File, Shell, Follower and Spawned all put their
// files there.
class Streams : public testing::Test {
 protected:
  void SetUp() override {
    // The test name keeps tests apart, and the process id keeps concurrent test processes apart.
    // remove_all first clears anything left by an earlier run with the same name.
    dir_ = fs::path(testing::TempDir()) /
           ("fragtally_streams_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The file is written in binary so gzip bytes pass through unchanged. The stream is a temporary,
  // so the file is flushed and closed before the path is returned.
  std::string File(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }

  // Runs a shell command line in the test's folder, the report binary as $R.
  Outcome Shell(const std::string& line) {
    // The cd makes the relative log names of each case resolve in the folder. The parenthesised
    // group sends the whole pipeline's output to the two files. For a pipeline such as 'cat x |
    // $R', the group's exit status is that of its last command, the report.
    const std::string command =
        "cd '" + dir_.string() + "' && R='" + FRAGTALLY_REPORT_BIN + "' && (" + line + ") >stdout 2>stderr";
    Outcome run;
    // std::system returns a wait status. Only a normal exit yields a code; a run ended by a signal
    // is reported as -1.
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // Both files are read after the command has ended, so they hold all of its output.
    run.out = ReadAll(dir_ / "stdout");
    run.err = ReadAll(dir_ / "stderr");
    return run;
  }

  fs::path dir_;
};

// The same three games are read from a plain file, a gzip file, a pipe of plain or gzip bytes,
// redirected standard input, and a real file named "-". Each run must produce the same JSON apart
// from the log names.
TEST_F(Streams, StandardInputAndGzipGiveTheSameReport) {
  std::string log;
  for (int g = 1; g <= 3; ++g) log += Game(g);
  File("plain.log", log);
  File("old.log.1.gz", Gzip(log));
  // A real file named "-" is reached as './-', which keeps it apart from standard input. The case
  // table still expects the log name "-" for it.
  File("-", log);
  // The plain-file report is the baseline that every case's JSON is compared with.
  const Outcome expected = Shell("$R --json plain.log");
  ASSERT_EQ(expected.status, 0) << expected.err;
  // Checks that the baseline counted all three games before it is trusted as the expected value.
  ASSERT_NE(expected.out.find("\"game_count\":3"), std::string::npos);
  struct Case {
    const char* line;
    const char* logName;
  } cases[] = {
      {"$R --json old.log.1.gz", "old.log.1.gz"},
      {"cat plain.log | $R --json -", "-"},
      {"cat old.log.1.gz | $R --json -", "-"},
      {"$R --json - < plain.log", "-"},
      {"$R --json ./-", "-"},  // a file named "-"
  };
  // Per case, the top-level "log" and each game's "log" are checked against the case's name and
  // then erased. Whatever remains must equal the baseline exactly, so any other difference between
  // input kinds fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome run = Shell(c.line);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    nlohmann::json got = nlohmann::json::parse(run.out);
    nlohmann::json want = nlohmann::json::parse(expected.out);
    EXPECT_EQ(got["log"], c.logName);
    got.erase("log");
    want.erase("log");
    // Loops over both documents' game arrays. The pointer comparison picks out got's array, so
    // only its games are checked for the log name. Both sides lose the key so the final comparison
    // ignores it.
    for (auto* games : {&got["games"], &want["games"]}) {
      for (auto& game : *games) {
        if (games == &got["games"]) {
          EXPECT_EQ(game["log"], c.logName);
        }
        game.erase("log");
      }
    }
    EXPECT_EQ(got, want);
  }
}

// 400 games ensure that three quarters of the compressed bytes still decode to many complete
// games. Exit status 3 means the results were written although the log ended early.
TEST_F(Streams, DamagedGzipReportsWhatWasReadAndExits3) {
  std::string log;
  for (int g = 1; g <= 400; ++g) log += Game(g);
  const std::string packed = Gzip(log);
  File("cut.log.gz", packed.substr(0, packed.size() * 3 / 4));
  const Outcome run = Shell("$R --list cut.log.gz");
  EXPECT_EQ(run.status, 3);
  // Only a loose bound is asserted: more than 100 of the 400 games must be listed from the part
  // that did decode.
  EXPECT_GT(std::count(run.out.begin(), run.out.end(), '\n'), 100);
  EXPECT_EQ(run.err,
            "fragtally-report: 'cut.log.gz': the compressed data ends too early; the results cover what was read\n");
}

// Starts the report with args and the given file actions, which it frees;
// the process id, or 0 when it could not start.
pid_t SpawnReport(const std::vector<std::string>& args, posix_spawn_file_actions_t& actions) {
  // argv[0] is the binary's path and is also the path passed to posix_spawn, which does no PATH
  // search.
  std::vector<std::string> all = {FRAGTALLY_REPORT_BIN};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // data() gives writable char pointers into the strings of all. Those strings stay alive until
  // the function returns, which is after posix_spawn has used them.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  // The actions are destroyed here in every case, so callers must not destroy them again.
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// A report running in the background on a live log.
class Follower {
 public:
  // Standard output and standard error go to follow.out and follow.err, truncated on open, so
  // WaitForLines sees only this run's output. Standard input is inherited from the test.
  Follower(const fs::path& dir, const std::vector<std::string>& args) : out_(dir / "follow.out") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir / "follow.err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_ = SpawnReport(args, actions);
  }
  // Kills and reaps a follower that is still running when a test fails or returns early. Nothing
  // is done after Stop, which sets pid_ to -1, or when the spawn gave 0.
  ~Follower() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Waits until the output holds `lines` lines; returns the output.
  std::string WaitForLines(size_t lines) {
    std::string out;
    for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;) {
      out = ReadAll(out_);
      if (static_cast<size_t>(std::count(out.begin(), out.end(), '\n')) >= lines) break;
      std::this_thread::sleep_for(20ms);
    }
    return out;
  }
  // Sends a signal and returns the exit status.
  int Stop(int signal) {
    kill(pid_, signal);
    int raw = 0;
    waitpid(pid_, &raw, 0);
    pid_ = -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }
  std::string Output() const { return ReadAll(out_); }

 private:
  fs::path out_;
  pid_t pid_ = -1;
};

// Counts newline characters only, so a final line without a newline is not counted.
size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// The whole sequence runs twice, ending once with SIGINT and once with SIGTERM.
TEST_F(Streams, FollowPrintsGamesAsTheyEndThroughTruncationAndRotation) {
  const std::string path = File("live.log", Game(1) + Game(2, false));
  auto append = [&](const std::string& bytes) { std::ofstream(path, std::ios::binary | std::ios::app) << bytes; };
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    // Rewrites live.log at the start of each round, because the previous round's rotation left it
    // holding games 8 and 9.
    File("live.log", Game(1) + Game(2, false));
    Follower follow(dir_, {"--follow", "--list", path});
    // Game 1 is closed and listed. Game 2 has no end yet, so exactly one line must appear.
    std::string out = follow.WaitForLines(1);
    ASSERT_EQ(Lines(out), 1u) << "the open game waits for its end";
    EXPECT_EQ(out.substr(0, 4), "   1");

    // Appends the end line that Game(2, false) left out, so game 2 is listed second.
    append("2:09 ShutdownGame:\n");
    out = follow.WaitForLines(2);
    ASSERT_EQ(Lines(out), 2u);
    EXPECT_NE(out.find("map2"), std::string::npos);

    // copytruncate: the log starts again in the same file.
    std::filesystem::resize_file(path, 0);
    append(Game(7));
    out = follow.WaitForLines(3);
    ASSERT_EQ(Lines(out), 3u);
    // The expected list line is: number 3 padded, start 7:00, end 7:09, type dm, map map7, and 2
    // players.
    EXPECT_NE(out.find("\n   3    7:00    7:09  dm    map7            2\n"), std::string::npos) << out;

    // Rotation by renaming: a new file of the same name.
    std::filesystem::rename(path, dir_ / "live.log.1");
    File("live.log", Game(8) + Game(9, false));
    out = follow.WaitForLines(4);
    ASSERT_EQ(Lines(out), 4u);
    EXPECT_NE(out.find("map8"), std::string::npos);

    // The signal must give exit 0 and add nothing. The open game 9 is not listed, and the output
    // ends on a complete line.
    EXPECT_EQ(follow.Stop(signal), 0);
    out = follow.Output();
    EXPECT_EQ(Lines(out), 4u);
    EXPECT_EQ(out.back(), '\n');
  }
}

// Each JSON line printed while following must carry the same keys and the same players as the
// matching game of the one-shot JSON report.
TEST_F(Streams, FollowJsonLinesMatchTheFullReport) {
  const std::string path = File("live.log", Game(1) + Game(2));
  const Outcome full = Shell("$R --json live.log");
  Follower follow(dir_, {"--follow", "--json", path});
  // Both games in live.log are closed, so two lines are expected before the report is stopped.
  const std::string out = follow.WaitForLines(2);
  EXPECT_EQ(follow.Stop(SIGINT), 0);
  std::istringstream lines(out);
  std::string line;
  size_t n = 0;
  const nlohmann::json games = nlohmann::json::parse(full.out)["games"];
  while (std::getline(lines, line)) {
    const nlohmann::json game = nlohmann::json::parse(line);
    std::vector<std::string> keys, expected;
    // nlohmann::json keeps object keys sorted by default, so these vectors compare the two key
    // sets in sorted order.
    for (const auto& [k, v] : game.items()) keys.push_back(k);
    for (const auto& [k, v] : games[n].items()) expected.push_back(k);
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(game["players"], games[n]["players"]);
    ++n;
  }
  EXPECT_EQ(n, 2u);
}

// A pipe's end finishes a follow even though game 3 never gets its end line. In each mode that
// open game is still reported when the stream ends.
TEST_F(Streams, FollowOnAPipeEndsWhenThePipeCloses) {
  File("open-end.log", Game(1) + Game(2) + Game(3, false));
  for (const char* mode : {"--list", "--json", "--text"}) {
    SCOPED_TRACE(mode);
    // Text is the default output, so the text case passes no mode flag.
    const Outcome run =
        Shell(std::string("cat open-end.log | $R --follow ") + (std::string(mode) == "--text" ? "" : mode) + " -");
    EXPECT_EQ(run.status, 0) << run.err;
    if (std::string(mode) == "--list") {
      EXPECT_EQ(Lines(run.out), 3u) << "the last game ends with the stream";
    } else if (std::string(mode) == "--json") {
      EXPECT_EQ(Lines(run.out), 3u);
    } else {
      // rfind with position 0 checks that the output starts with the header for standard input.
      EXPECT_EQ(run.out.rfind("LOG FILE: -\n", 0), 0u);
      // The game count must take in all three games, including the one left open when the pipe
      // closed.
      EXPECT_NE(run.out.find("Games in log: 3/3"), std::string::npos) << run.out;
    }
  }
}

// The report on descriptors the test sets up: standard input and output
// as given (-1: none, the files of the test's folder), waited for with a
// limit that tells a run that ends from one that hangs.
class Spawned {
 public:
  // A descriptor of 0 or more is duplicated onto the child's standard input or output. When in is
  // negative, standard input is inherited; when out is negative, standard output goes to
  // spawned.out. Standard error always goes to spawned.err.
  Spawned(const fs::path& dir, const std::vector<std::string>& args, int in, int out) : dir_(dir) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 does not carry the close-on-exec flag to the new descriptor. Pipe ends made with
    // O_CLOEXEC therefore reach the report as descriptor 0 or 1, while the original numbers close
    // at exec.
    if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    if (out >= 0) {
      posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir / "spawned.out").c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir / "spawned.err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_ = SpawnReport(args, actions);
  }
  ~Spawned() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit status, or -1 when the run is still going after limit.
  int Wait(std::chrono::milliseconds limit = 10s) {
    for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }
  void Signal(int signal) const { kill(pid_, signal); }
  std::string Err() const { return ReadAll(dir_ / "spawned.err"); }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
};

// Descriptors that close themselves.
struct Pipe {
  Pipe() { EXPECT_EQ(pipe2(fd, O_CLOEXEC), 0); }
  // The comma operator runs both closes.
  ~Pipe() { CloseRead(), CloseWrite(); }
  void CloseRead() {
    if (fd[0] >= 0) close(fd[0]);
    fd[0] = -1;
  }
  void CloseWrite() {
    if (fd[1] >= 0) close(fd[1]);
    fd[1] = -1;
  }
  int fd[2] = {-1, -1};
};

// The report's standard output fails in three ways, across four output modes. In each run, the
// first failed write must end the report with status 1 and one exact message, even though the log
// stays open.
TEST_F(Streams, FollowStopsAtTheFirstWriteThatFails) {
  const std::string path = File("live.log", Game(1) + Game(2) + Game(3, false));
  // As a shell with `trap '' PIPE` starts it: a reader that has gone is an
  // error of the write, not a signal.
  struct sigaction ignore {
  }, before{};
  // SIGPIPE is ignored in the test process. An ignored signal stays ignored across exec, so the
  // report gets EPIPE from a write instead of being killed. The old handling is restored at the
  // end of the test.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  struct Case {
    const char* what;
    std::function<int()> open;  // standard output; -1: closed
    const char* reason;
  } cases[] = {
      {"a full disk", [] { return open("/dev/full", O_WRONLY | O_CLOEXEC); }, "No space left on device"},
      {"a pipe without a reader",
       [] {
         int fd[2] = {-1, -1};
         EXPECT_EQ(pipe2(fd, O_CLOEXEC), 0);
         // The read end is closed before the spawn, so the pipe has no reader from the start.
         close(fd[0]);
         return fd[1];
       },
       "Broken pipe"},
      {"a closed descriptor", [] { return -1; }, "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    // The empty mode gives the default text output. Each mode is copied into a std::string so that
    // empty() and string concatenation work.
    for (const std::string mode : {"--list", "--json", "--csv", ""}) {
      SCOPED_TRACE(std::string(c.what) + " " + mode);
      const std::string expected = std::string("fragtally-report: cannot write the output: ") + c.reason + "\n";
      // A fresh descriptor is opened for every mode, because each run gets its own and the test
      // closes it afterwards.
      const int out = c.open();
      if (out < 0) {
        // The follow never ends by itself: the time limit tells a hang.
        const Outcome closed = Shell("timeout 20 $R --follow " + mode + " live.log >&-");
        EXPECT_EQ(closed.status, 1) << "ends by itself, though the log stays open";
        EXPECT_EQ(closed.err, expected);
        continue;
      }
      std::vector<std::string> args = {"--follow", path};
      // The mode goes between --follow and the path; text runs pass none.
      if (!mode.empty()) args.insert(args.begin() + 1, mode);
      Spawned run(dir_, args, -1, out);
      // The test's copy is closed after the spawn. In the pipe case this leaves the report holding
      // the only write end.
      close(out);
      EXPECT_EQ(run.Wait(), 1) << "ends by itself, though the log stays open";
      EXPECT_EQ(run.Err(), expected);
    }
  }
  sigaction(SIGPIPE, &before, nullptr);
}

// A signal must end a follow with status 0 wherever it blocks: opening a FIFO that has no writer,
// or writing to a pipe nobody reads.
TEST_F(Streams, FollowEndsOnASignalWhileBlocked) {
  std::string log;
  // 3000 games make far more JSON than a pipe buffer can hold.
  for (int g = 1; g <= 3000; ++g) log += Game(g);
  File("big.log", log);
  // The FIFO is made once and reused by both signal rounds. The test never opens it, so it never
  // has a writer.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  for (const int signal : {SIGINT, SIGTERM}) {
    {
      SCOPED_TRACE("opening a FIFO that has no writer, signal " + std::to_string(signal));
      Spawned run(dir_, {"--follow", "--list", (dir_ / "fifo").string()}, -1, -1);
      // Still running after 300 ms shows the report is waiting, not failing or ending.
      EXPECT_EQ(run.Wait(300ms), -1) << "waits for a writer";
      run.Signal(signal);
      EXPECT_EQ(run.Wait(), 0);
      EXPECT_EQ(run.Err(), "");
    }
    {
      SCOPED_TRACE("writing to a reader that does not read, signal " + std::to_string(signal));
      // The read end stays open but is never read. The report's writes fill the pipe and block,
      // instead of failing with EPIPE.
      Pipe stalled;
      Spawned run(dir_, {"--follow", "--json", (dir_ / "big.log").string()}, -1, stalled.fd[1]);
      // Closes the test's write end; the report keeps its duplicate.
      stalled.CloseWrite();
      // Far more than a pipe holds: the report blocks in a write.
      EXPECT_EQ(run.Wait(300ms), -1);
      run.Signal(signal);
      EXPECT_EQ(run.Wait(), 0);
    }
  }
}

// O_NONBLOCK is set on the pipe's open file description, which the report's duplicated standard
// input shares. Reads there find no data at first, and the report must keep waiting instead of
// treating that as an error or an end.
TEST_F(Streams, NonBlockingStandardInputIsWaitedFor) {
  const std::string log = Game(1) + Game(2);
  for (const bool follow : {false, true}) {
    SCOPED_TRACE(follow ? "--follow" : "once");
    Pipe input;
    ASSERT_EQ(fcntl(input.fd[0], F_SETFL, fcntl(input.fd[0], F_GETFL) | O_NONBLOCK), 0);
    std::vector<std::string> args = {"--list", "-"};
    if (follow) args.insert(args.begin(), "--follow");
    Spawned run(dir_, args, input.fd[0], -1);
    // The test's read end is closed so that only the report reads. The write end stays with the
    // test.
    input.CloseRead();
    // Nothing to read for a while: the report must wait, not fail.
    EXPECT_EQ(run.Wait(300ms), -1);
    // The whole two-game log goes into the pipe in one write call.
    ASSERT_EQ(write(input.fd[1], log.data(), log.size()), static_cast<ssize_t>(log.size()));
    // Closing the only remaining write end gives end of file, which ends both the one-shot and the
    // follow run.
    input.CloseWrite();
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    EXPECT_EQ(run.Err(), "");
    // The two closed games give two list lines.
    EXPECT_EQ(Lines(ReadAll(dir_ / "spawned.out")), 2u);
  }
}

// far.log holds three lines with out-of-range ids among two good games. Every output mode must
// print one summary per log with the count 3, not one message per line.
TEST_F(Streams, IdsOutOfRangeAreToldOncePerLog) {
  File("far.log", Game(1) + "1:05 J;0;256;Far\n" + Game(2) + "2:05 K;0;300;a;V;0;1;b;A;gun;10;MOD_RIFLE;head\n" +
                      "2:06 K;0;1;a;V;0;7000;b;A;gun;10;MOD_RIFLE;head\n");
  const std::string told =
      "fragtally-report: 'far.log': 3 kill or join lines named ids outside 0\u2013255 and were not counted\n";
  // The last case reads far.log and then standard input, which also carries far.log. It must give
  // two summaries, each naming its own log.
  for (const char* line : {"$R --list far.log", "$R far.log", "$R --json far.log", "$R --csv far.log",
                           "$R --players far.log", "cat far.log | $R --follow --list far.log -"}) {
    SCOPED_TRACE(line);
    const Outcome run = Shell(line);
    if (std::string(line).find("--follow") != std::string::npos) {
      // A season: each log told of on its own.
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, told +
                             "fragtally-report: '-': 3 kill or join lines named ids outside 0\u2013255 and were not "
                             "counted\n");
      continue;
    }
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, told);
  }
  // With standard input alone, the single summary names '-'.
  const Outcome piped = Shell("cat far.log | $R --follow --list -");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err,
            "fragtally-report: '-': 3 kill or join lines named ids outside 0\u2013255 and were not counted\n");
  // A log with no bad ids leaves standard error empty.
  EXPECT_EQ(Shell("$R --list " + File("near.log", Game(1))).err, "");
}

// The number and the log of each line of a season's list.
std::vector<std::pair<int, std::string>> ListedGames(const std::string& list) {
  std::vector<std::pair<int, std::string>> games;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    const size_t last = line.find_last_of(' ');
    games.emplace_back(std::stoi(line), line.substr(last + 1));
  }
  return games;
}

// a.log holds 2 games, b.log.gz 3, empty.log none. cut.log.gz is three quarters of a gzip-packed
// 400-game log, as in the damaged-gzip test.
class Season : public Streams {
 protected:
  void SetUp() override {
    Streams::SetUp();
    File("a.log", Game(1) + Game(2));
    File("b.log.gz", Gzip(Game(3) + Game(4) + Game(5)));
    File("empty.log", "");
    std::string many;
    for (int g = 1; g <= 400; ++g) many += Game(g);
    const std::string packed = Gzip(many);
    File("cut.log.gz", packed.substr(0, packed.size() * 3 / 4));
  }
};

TEST_F(Season, LogsAreReadInOrderWithGamesNumberedAcross) {
  using Games = std::vector<std::pair<int, std::string>>;
  const Games ab = {{1, "a.log"}, {2, "a.log"}, {3, "b.log.gz"}, {4, "b.log.gz"}, {5, "b.log.gz"}};
  const Games ba = {{1, "b.log.gz"}, {2, "b.log.gz"}, {3, "b.log.gz"}, {4, "a.log"}, {5, "a.log"}};
  const Games bStdin = {{1, "b.log.gz"}, {2, "b.log.gz"}, {3, "b.log.gz"}, {4, "-"}, {5, "-"}};
  struct Case {
    std::string line;
    int status;
    // In the status-3 case the numbers are not compared; only the log names at the end of the list
    // are.
    Games games;      // with status 3: the games after the failed log
    std::string err;  // the start of stderr
  };
  // Logs are read in command-line order and numbered across them. The empty log adds no games but
  // does not break the run.
  const std::vector<Case> cases = {
      {"$R --list a.log b.log.gz", 0, ab, ""},
      {"$R --list b.log.gz empty.log a.log", 0, ba, ""},
      {"cat a.log | $R --list b.log.gz -", 0, bStdin, ""},
      // Only the last log is followed; a pipe's end ends the run.
      {"cat a.log | $R --follow --list b.log.gz -", 0, bStdin, ""},
      // Nothing is written when any log cannot be opened.
      {"$R --list a.log missing.log b.log.gz", 1, {}, "fragtally-report: cannot read 'missing.log': "},
      {"$R --json missing.log a.log", 1, {}, "fragtally-report: cannot read 'missing.log': "},
      // A log that fails while read is said, and the next log is read.
      {"$R --list cut.log.gz a.log", 3, {{0, "a.log"}, {0, "a.log"}}, "fragtally-report: 'cut.log.gz': "},
      {"$R --list a.log - - ", 2, {}, "fragtally-report: standard input ('-') can be given only once\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome run = Shell(c.line);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    // After the cut log, exactly the two games of a.log must close the list. The line before them
    // must still come from the cut log.
    if (c.status == 3) {
      const Games listed = ListedGames(run.out);
      ASSERT_GT(listed.size(), 100u);
      EXPECT_EQ(listed[listed.size() - 2].second, "a.log");
      EXPECT_EQ(listed.back().second, "a.log");
      EXPECT_NE(listed[listed.size() - 3].second, "a.log");
    } else if (c.status == 0) {
      EXPECT_EQ(ListedGames(run.out), c.games) << run.out;
    } else {
      EXPECT_EQ(run.out, "");
    }
  }
}

TEST_F(Season, EveryOutputNamesEachGamesLog) {
  const Outcome text = Shell("$R a.log empty.log b.log.gz");
  ASSERT_EQ(text.status, 0) << text.err;
  // Each log's games under its own name; numbers go on across the logs.
  const size_t a = text.out.find("LOG FILE: a.log\n"), empty = text.out.find("LOG FILE: empty.log\nNo games in log.\n"),
               b = text.out.find("LOG FILE: b.log.gz\n");
  EXPECT_EQ(a, 0u) << text.out;
  ASSERT_NE(empty, std::string::npos) << text.out;
  ASSERT_NE(b, std::string::npos) << text.out;
  EXPECT_LT(text.out.find("MAPNAME: map2"), empty);
  EXPECT_GT(text.out.find("MAPNAME: map3"), b);

  const Outcome json = Shell("$R --json a.log empty.log b.log.gz");
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json j = nlohmann::json::parse(json.out);
  EXPECT_EQ(j["game_count"], 5);
  // The "logs" array keeps command-line order and includes the empty log.
  EXPECT_EQ(j["logs"], nlohmann::json::parse(R"(["a.log", "empty.log", "b.log.gz"])"));
  std::vector<std::string> logs;
  for (const auto& game : j["games"]) logs.push_back(game["log"]);
  EXPECT_EQ(logs, (std::vector<std::string>{"a.log", "a.log", "b.log.gz", "b.log.gz", "b.log.gz"}));
  // The third game overall is numbered 3, although it is the first game of b.log.gz.
  EXPECT_EQ(j["games"][2]["number"], 3);

  const Outcome csv = Shell("$R --csv a.log b.log.gz");
  ASSERT_EQ(csv.status, 0) << csv.err;
  // CSV rows end in CRLF, and the log column comes just before the two durations. For game 2, 9
  // matches the 2:00 start to the 2:09 end, and 8 matches the 2:01 join to that end.
  EXPECT_NE(csv.out.find(",log,length_seconds,play_seconds\r\n"), std::string::npos);
  EXPECT_NE(csv.out.find("\r\n2,2:00,2:09,dm,map2,"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find(",a.log,9,8\r\n3,3:00,"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find(",b.log.gz,9,"), std::string::npos) << csv.out;

  // A game's page names its own log; the last game of a log links to the
  // first of the next, which links back.
  const Outcome site = Shell("$R --html site a.log b.log.gz");
  ASSERT_EQ(site.status, 0) << site.err;
  const std::string page2 = ReadAll(dir_ / "site" / "game-002.html");
  const std::string page3 = ReadAll(dir_ / "site" / "game-003.html");
  EXPECT_NE(page2.find("<dd>a.log</dd>"), std::string::npos);
  EXPECT_NE(page2.find("href=\"game-003.html\""), std::string::npos);
  EXPECT_NE(page3.find("<dd>b.log.gz</dd>"), std::string::npos);
  EXPECT_NE(page3.find("href=\"game-002.html\""), std::string::npos);
  EXPECT_EQ(ReadAll(dir_ / "site" / "game-005.html").find("href=\"game-006.html\""), std::string::npos);
}

// The inode of each file of a folder: a file replaced by renaming gets a
// new one.
std::map<std::string, ino_t> Inodes(const fs::path& dir) {
  std::map<std::string, ino_t> inodes;
  for (const auto& entry : fs::directory_iterator(dir)) {
    struct stat st {};
    if (::stat(entry.path().c_str(), &st) == 0) inodes[entry.path().filename().string()] = st.st_ino;
  }
  return inodes;
}

// A followed site is written once, then, as each game ends, only the pages
// that change: the new game's, the one before it (its next link), the
// index, the rankings and the pages of that game's players.
TEST_F(Streams, FollowedSiteRewritesOnlyThePagesThatChange) {
  // Game 1 has Ann and Bob and one kill, game 2 only Cy, so the first write gives two game pages
  // and three player pages.
  const std::string head =
      "  1:00 InitGame: \\g_gametype\\dm\\gamename\\G\\mapname\\map1\\\n"
      "  1:01 J;a;0;Ann\n  1:02 J;b;1;Bob\n"
      "  1:03 K;a;0;;Ann;b;1;;Bob;rifle;100;MOD_RIFLE_BULLET;head\n  1:09 ShutdownGame:\n"
      "  2:00 InitGame: \\g_gametype\\dm\\gamename\\G\\mapname\\map2\\\n"
      "  2:01 J;c;0;Cy\n  2:09 ShutdownGame:\n";
  const std::string path = File("live.log", head);
  const fs::path site = dir_ / "site";
  Follower follow(dir_, {"--follow", "--html", site.string(), path});
  // Polls the site's file list for a name for up to 20 s. Because the list is written last,
  // finding a name there means the write that added it has finished.
  auto waitFor = [&](const std::string& listed) {
    for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;) {
      // The list of the site's files is written last.
      if (ReadAll(site / ".fragtally-site").find(listed) != std::string::npos) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  };
  // Cy's page in the list marks the end of the first full write of the site.
  ASSERT_TRUE(waitFor("player-~cy.html"));
  const std::map<std::string, ino_t> before = Inodes(site);
  // Two games, three players, the index, the rankings, the style and the list.
  EXPECT_EQ(before.size(), 9u);
  // Game 3 has only Cy, so of the player pages only Cy's should be written again.
  std::ofstream(path, std::ios::binary | std::ios::app)
      << "  3:00 InitGame: \\g_gametype\\dm\\gamename\\G\\mapname\\map3\\\n  3:01 J;c;0;Cy\n  3:09 ShutdownGame:\n";
  ASSERT_TRUE(waitFor("game-003.html"));
  // The pause lets any later writes of this update land before the inodes are taken. A change
  // counts only when a file has a new inode.
  std::this_thread::sleep_for(100ms);
  const std::map<std::string, ino_t> after = Inodes(site);
  std::set<std::string> changed;
  for (const auto& [name, inode] : after) {
    const auto old = before.find(name);
    // A file that did not exist before, such as game-003.html, counts as changed.
    if (old == before.end() || old->second != inode) changed.insert(name);
  }
  // game-001.html, Ann's and Bob's pages and the style file must keep their inodes.
  EXPECT_EQ(changed, (std::set<std::string>{"game-003.html", "game-002.html", "index.html", "players.html",
                                            "player-~cy.html", ".fragtally-site"}));
  EXPECT_NE(ReadAll(site / "game-002.html").find("href=\"game-003.html\""), std::string::npos);
  EXPECT_NE(ReadAll(site / "index.html").find("map3"), std::string::npos);
  // Ending with SIGTERM must still give exit status 0.
  EXPECT_EQ(follow.Stop(SIGTERM), 0);
}

}  // namespace
