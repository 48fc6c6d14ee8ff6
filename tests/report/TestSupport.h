#pragma once

// What the report's tests share beyond the project's test support: running
// the built program as a user does, files in a folder of the test's own,
// and a log that shows faults.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestLogs.h"

namespace fragtally::test {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A word for sh, whatever it holds.
inline std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a command line through sh, stdout and stderr caught in files of dir.
inline Outcome RunCommand(const std::string& command, const fs::path& dir) {
  const std::string line = command + " >" + Quote((dir / "stdout").string()) + " 2>" + Quote((dir / "stderr").string());
  Outcome run;
  const int raw = std::system(line.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile(dir / "stdout");
  run.err = ReadFile(dir / "stderr");
  return run;
}

// Whether a program is on the PATH.
inline bool HasProgram(const std::string& name) {
  return std::system(("command -v " + Quote(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// A folder for one test, emptied before and removed after it.
class TestFolder : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("fragtally_" + std::string(testing::UnitTest::GetInstance()->current_test_suite()->name()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string File(const std::string& name, const std::string& bytes) {
    WriteFile(dir_ / name, bytes);
    return (dir_ / name).string();
  }

  // fragtally-report with the given environment settings ("NAME=value")
  // before it, in the C locale.
  Outcome Report(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::string command = "env LC_ALL=C";
    for (const std::string& e : env) command += " " + Quote(e);
    command += " " + Quote(FRAGTALLY_REPORT_BIN);
    for (const std::string& a : args) command += " " + Quote(a);
    return RunCommand(command, dir_);
  }

  fs::path dir_;
};

// A log that tries to break out of every place its texts reach: markup and
// quotes in names, map, game name and type, and weapons; colour codes; a
// tab, a CR and a control character inside a name; Windows-1250 letters;
// map names that would reach outside a picture folder. (A ";" ends a
// field, so the weapon "knife&amp" is a reference without its ";".)
inline const std::string kHostileLog =
    "  0:00 InitGame: \\g_gametype\\<b>tdm\\gamename\\</title><script>alert(1)</script>\\mapname\\mp_a&b\"c'd<e>\\\n"
    "  0:01 J;g1;0;<script>alert(1)</script>\n"
    "  0:02 J;g2;1;\"><img src=x onerror=alert(1)>\n"
    "  0:03 J;g3;2;Tom & \"Jerry\", 'the cat'\n"
    "  0:04 J;g4;3;^1Dvo\xF8\xE1k^7 & co\n"
    "  0:05 J;g5;4;tab\tand\rcr\x01!\n"
    "  1:00 K;g2;1;axis;x;g1;0;allies;x;<i>rifle</i>;100;MOD_RIFLE_BULLET;head\n"
    "  1:10 K;g1;0;allies;x;g3;2;axis;x;\" onmouseover=\"alert(1);100;MOD_PISTOL_BULLET;torso\n"
    "  1:20 K;g3;2;axis;x;g2;1;allies;x;knife&amp;100;MOD_MELEE;neck\n"
    "  1:30 K;g5;4;axis;x;g4;3;axis;x;a<b>'c\";100;MOD_MELEE;neck\n"
    "  5:00 ShutdownGame:\n"
    "  5:05 InitGame: \\g_gametype\\dm\\gamename\\Second\\mapname\\../../etc/passwd\\\n"
    "  5:06 J;g1;0;<script>alert(1)</script>\n"
    "  6:00 ShutdownGame:\n"
    "  6:05 InitGame: \\g_gametype\\dm\\gamename\\Third\\mapname\\MP_Harbor\\\n"
    "  6:06 J;g2;1;\"><img src=x onerror=alert(1)>\n"
    "  7:00 ShutdownGame:\n";

}  // namespace fragtally::test
