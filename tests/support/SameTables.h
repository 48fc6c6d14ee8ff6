#pragma once

// Tables compared in a GoogleTest assertion, naming the first difference, so
// chunking and reading tests can say "the same tables" and mean it.
// Weapons compare by name, as tables tallied in another order number them
// otherwise; TablesDifference() compares their numbers too.

#include <gtest/gtest.h>

#include "GameTables.h"
#include "TablesDifference.h"

namespace fragtally::test {

inline ::testing::AssertionResult SameTables(const GameTables& a, const GameTables& b) {
  const std::string difference = TablesDifference(a, b, WeaponsBy::Name);
  if (difference.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << difference;
}

}  // namespace fragtally::test
