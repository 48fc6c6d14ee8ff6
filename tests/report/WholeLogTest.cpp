// A whole log larger than one chunk, read by the report on every core,
// must print exactly what the sequential pass gives, plain or compressed.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "AnalyzeLog.h"
#include "Decoder.h"
#include "GameTables.h"
#include "Report.h"
#include "Writers.h"

namespace fragtally::report {
namespace {

namespace fs = std::filesystem;

// Games of changing size, lines before the first game, players who join
// after a closing line and quits of ids that never joined: the lines whose
// booking depends on what came before, spread over several chunks.
std::string BigLog() {
  std::string log = "  0:00 J;0;1;Early\n  0:00 K;0;1;a;Early;0;2;b;Other;gun;1;MOD_RIFLE;head\n";
  const char* weapons[] = {"kar98k_mp", "mp44_mp", "bar_mp", "frag_grenade_mp", "none"};
  for (int g = 0; log.size() < (size_t{9} << 19); ++g) {
    log += "  1:00 InitGame: \\g_gametype\\tdm\\mapname\\map" + std::to_string(g % 7) + "\\\n";
    const int players = 2 + g % 30;
    for (int p = 0; p < players; p += 2)
      log += "  1:01 J;0;" + std::to_string(p) + ";Player" + std::to_string(p) + "\n";
    for (int k = 0; k < 40 + g % 300; ++k) {
      const int victim = (k * 7 + g) % players;
      const int attacker = k % 11 == 0 ? -1 : (k * 3 + g) % players;
      log += "  1:02 K;0;" + std::to_string(victim) + ";axis;V;0;" + std::to_string(attacker) + ";axis;A;" +
             weapons[(k + g) % 5] + ";50;MOD_RIFLE_BULLET;" + (k % 5 == 0 ? "head" : "neck") + "\n";
      if (k % 97 == 0) log += "  1:03 Q;0;" + std::to_string((k + 40) % 260) + ";Someone\n";
    }
    if (g % 4 != 3) log += "  1:09 ShutdownGame:\n";
    log += "  1:10 J;0;" + std::to_string(players + 1) + ";Late\n";
  }
  return log;
}

class WholeLog : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("fragtally_whole_log_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    log_ = BigLog();
    std::ofstream(dir_ / "games.log", std::ios::binary) << log_;
    gzFile gz = gzopen((dir_ / "games.log.gz").c_str(), "wb1");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, log_.data(), static_cast<unsigned>(log_.size())), static_cast<int>(log_.size()));
    ASSERT_EQ(gzclose(gz), Z_OK);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // What the writer prints for tables of the sequential pass.
  std::string Sequential(void (*writer)(std::ostream&, const ReportContext&), std::string_view name, bool tally) {
    GameTables tables;
    AnalyzeLog(tables, log_, static_cast<int64_t>(log_.size()), {}, {.tallyKills = tally});
    std::string error;
    const Decoder decode = *Decoder::Create("WINDOWS-1250", error);
    std::ostringstream out;
    writer(out, ReportContext{{{&tables, name}}, decode, '.'});
    return out.str();
  }

  std::string Run(const std::string& mode, const fs::path& path) {
    std::ostringstream out, err;
    EXPECT_EQ(RunReport({mode, path.string()}, out, err, '.'), kExitOk) << err.str();
    EXPECT_EQ(err.str(), "");
    return out.str();
  }

  fs::path dir_;
  std::string log_;
};

TEST_F(WholeLog, PrintsWhatTheSequentialPassGives) {
  ASSERT_GT(log_.size(), size_t{4} << 20);  // more than two chunks
  EXPECT_EQ(Run("--json", dir_ / "games.log"), Sequential(WriteJson, "games.log", true));
  EXPECT_EQ(Run("--json", dir_ / "games.log.gz"), Sequential(WriteJson, "games.log.gz", true));
  EXPECT_EQ(Run("--list", dir_ / "games.log"), Sequential(WriteList, "games.log", false));
}

}  // namespace
}  // namespace fragtally::report
