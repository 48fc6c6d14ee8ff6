// Which levelshots folders count, and where the user's own lies; the
// lookup of a map's file is tested with the site (MarkupTest) and the
// window (TestLevelshots), which both use it.

#include "LevelshotFinder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fragtally {
namespace {

namespace fs = std::filesystem;

TEST(LevelshotFinder, UserDataFolderFollowsTheXdgRules) {
  EXPECT_EQ(UserDataFolder("/data", "/home/a"), fs::path("/data"));
  EXPECT_EQ(UserDataFolder("", "/home/a"), fs::path("/home/a/.local/share"));
  EXPECT_EQ(UserDataFolder("relative", "/home/a"), fs::path("/home/a/.local/share"));
  EXPECT_EQ(UserDataFolder("", ""), fs::path());
}

// Any entry named levelshots counts, as the window has always taken it; an
// entry that is no folder then yields no picture.
TEST(LevelshotFinder, AnyEntryOfThatNameCounts) {
  const fs::path root = fs::path(testing::TempDir()) / ("fragtally_finder_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "user/fragtally/levelshots");
  std::ofstream(root / "user/fragtally/levelshots/mp_a.jpg") << "x";
  fs::create_directories(root / "file");
  std::ofstream(root / "file/levelshots") << "x";
  fs::create_directories(root / "link");
  fs::create_symlink(root / "nowhere", root / "link/levelshots");
  fs::create_directories(root / "none");

  struct Case {
    fs::path user, window;
    std::vector<fs::path> folders;
  };
  const std::vector<Case> cases = {
      {root / "user", root / "file", {root / "user/fragtally/levelshots", root / "file/levelshots"}},
      {root / "none", root / "link", {root / "link/levelshots"}},
      {fs::path(), root / "none", {}},
      {root / "user", fs::path(), {root / "user/fragtally/levelshots"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user.string() + " | " + c.window.string());
    EXPECT_EQ(LevelshotFolders(c.user, c.window), c.folders);
  }
  const std::vector<fs::path> withFile = {root / "file/levelshots", root / "user/fragtally/levelshots"};
  EXPECT_EQ(FindLevelshot(withFile, "MP_A"), root / "user/fragtally/levelshots/mp_a.jpg");
  fs::remove_all(root);
}

}  // namespace
}  // namespace fragtally
