#pragma once

// Writes a realistic server log: many games of about 30 players, mostly
// kill lines, with the joins, quits, chat and weapon lines real servers write.
// Deterministic, so two runs time the same text.

#include <cstdint>
#include <string>

namespace fragtally::bench {

class LogGenerator {
 public:
  explicit LogGenerator(uint64_t seed = 20261213) : state_(seed) {}

  // Appends whole games to out until it holds at least `bytes` bytes.
  void Append(std::string& out, uint64_t bytes);

 private:
  uint32_t Next();
  uint32_t Below(uint32_t n) { return Next() % n; }
  void Stamp(std::string& out);
  void Game(std::string& out);

  uint64_t state_;
  uint32_t clock_ = 0;  // seconds since the server started
};

}  // namespace fragtally::bench
