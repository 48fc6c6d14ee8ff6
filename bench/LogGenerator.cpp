/*
 * Builds a deterministic, pseudo-random server log as text. Append calls Game repeatedly. Each
 * Game writes one game: a separator, InitGame, joins, kills with occasional weapon and chat lines,
 * some quits and ShutdownGame. Every random choice comes from Next through Below, and Stamp
 * prefixes each line from clock_, which keeps growing across games, so one seed always yields the
 * same text.
 */
#include "LogGenerator.h"

#include <array>
#include <cstdio>

namespace fragtally::bench {

namespace {

constexpr std::array<const char*, 6> kMaps{"mp_harbor",  "mp_quarry",  "mp_citadel",
                                           "mp_foundry", "mp_cassino", "mp_depot"};
constexpr std::array<const char*, 5> kTypes{"tdm", "dm", "ctf", "sd", "dom"};
constexpr std::array<const char*, 6> kWeapons{"mp44_mp",     "thompson_mp", "kar98k_mp",
                                              "m1garand_mp", "bar_mp",      "frag_grenade_mp"};
constexpr std::array<const char*, 5> kMeans{"MOD_RIFLE_BULLET", "MOD_PISTOL_BULLET", "MOD_GRENADE_SPLASH", "MOD_MELEE",
                                            "MOD_HEAD_SHOT"};
constexpr std::array<const char*, 6> kPlaces{"torso_upper",    "torso_lower",     "head",
                                             "left_arm_upper", "right_leg_lower", "neck"};

// Picks a stem by id modulo the ten stems and appends the id, so each id keeps one name across its
// join, kill and quit lines; id 13 gives stem 3 followed by "13".
std::string PlayerName(int id) {
  static constexpr std::array<const char*, 10> kStems{"^1Red^7Fox", "Sniper", "Dvo\xF8\xE1k", "Ghost", "Lucky",
                                                      "Tank",       "Nova",   "Rook",         "Viper", "Ace"};
  return std::string(kStems[static_cast<size_t>(id) % kStems.size()]) + std::to_string(id);
}

}  // namespace

uint32_t LogGenerator::Next() {
  // xorshift64*: fast, and good enough to vary the lines.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  // Keeps the high 32 bits of the multiplied state.
  return static_cast<uint32_t>((state_ * 2685821657736338717ULL) >> 32);
}

void LogGenerator::Stamp(std::string& out) {
  char buf[24];
  // Minutes padded to three places and seconds to two, plus a trailing space: clock_ 125 gives "
  // 2:05 ".
  std::snprintf(buf, sizeof buf, "%3u:%02u ", clock_ / 60, clock_ % 60);
  out += buf;
}

void LogGenerator::Game(std::string& out) {
  const int players = 24 + static_cast<int>(Below(9));  // 24..32
  Stamp(out);
  out += "------------------------------------------------------------\n";
  Stamp(out);
  out += "InitGame: \\g_gametype\\";
  out += kTypes[Below(kTypes.size())];
  out += "\\gamename\\Call of Frags\\mapname\\";
  out += kMaps[Below(kMaps.size())];
  out += "\\protocol\\6\\shortversion\\1.3\\sv_hostname\\Fragtally test server\\sv_maxclients\\32\n";
  for (int id = 0; id < players; ++id) {
    clock_ += Below(2);
    Stamp(out);
    out += "J;0;" + std::to_string(id) + ";" + PlayerName(id) + "\n";
  }
  const int kills = 600 + static_cast<int>(Below(400));
  for (int k = 0; k < kills; ++k) {
    clock_ += Below(3);
    const int victim = static_cast<int>(Below(static_cast<uint32_t>(players)));
    int attacker = static_cast<int>(Below(static_cast<uint32_t>(players)));
    // One roll splits the kills: 0..2 are world deaths with attacker -1, 3..4 are suicides, 90..93
    // get a weapon line first, 94..99 a chat line first, and the rest are plain kills.
    const uint32_t roll = Below(100);
    if (roll < 3) attacker = -1;
    if (roll >= 3 && roll < 5) attacker = victim;
    Stamp(out);
    if (roll >= 90 && roll < 94) {
      out += "Weapon;0;" + std::to_string(victim) + ";" + PlayerName(victim) + ";" + kWeapons[Below(kWeapons.size())] +
             "\n";
      // The extra line used the stamp written above, so the kill line needs its own.
      Stamp(out);
    } else if (roll >= 94) {
      out += "say;0;" + std::to_string(victim) + ";" + PlayerName(victim) + ";gg, nice shot\n";
      Stamp(out);
    }
    out += "K;0;" + std::to_string(victim) + ";axis;" + PlayerName(victim) + ";0;" + std::to_string(attacker) + ";";
    if (attacker < 0) {
      out += "world;;none;100000;MOD_FALLING;none\n";
    } else {
      out += "allies;" + PlayerName(attacker) + ";" + kWeapons[Below(kWeapons.size())] + ";" +
             std::to_string(20 + Below(120)) + ";" +
             (attacker == victim ? "MOD_SUICIDE" : kMeans[Below(kMeans.size())]) + ";" +
             kPlaces[Below(kPlaces.size())] + "\n";
    }
  }
  // Every third player quits, starting at id 0: 24 players give ids 0, 3, ..., 21, eight lines.
  for (int id = 0; id < players; id += 3) {
    Stamp(out);
    out += "Q;0;" + std::to_string(id) + ";" + PlayerName(id) + "\n";
  }
  Stamp(out);
  out += "ShutdownGame:\n";
}

// The size is checked only between whole games, so the result can pass bytes by up to one game; a
// string already that long gets nothing.
void LogGenerator::Append(std::string& out, uint64_t bytes) {
  while (out.size() < bytes) Game(out);
}

}  // namespace fragtally::bench
