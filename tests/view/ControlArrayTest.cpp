#include <gtest/gtest.h>

#include "ControlArray.h"

namespace {

TEST(ControlArray, MembersAreNumberedFromOne) {
  int a = 0, b = 0;
  ControlArray<int> array("txtTest");
  array.append(&a);
  array.append(&b);
  EXPECT_EQ(array(1), &a);
  EXPECT_EQ(array(2), &b);
  EXPECT_EQ(array.size(), 2);
}

// Asking for a member that does not exist stops the program with its name,
// in release builds too; it must neither throw through a Qt slot nor read
// past the end.
TEST(ControlArrayDeathTest, AnIndexOutsideTheMembersStops) {
  int a = 0;
  ControlArray<int> array("lblTest");
  array.append(&a);
  for (const int k : {0, 2, -1}) {
    EXPECT_DEATH(array(k), "lblTest\\(" + std::to_string(k) + "\\) does not exist \\(members 1 to 1\\)") << k;
  }
}

}  // namespace
