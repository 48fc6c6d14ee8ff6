// fragtally-genlog OUT MEGABYTES: writes a generated server log of about that size.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "LogGenerator.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fragtally-genlog OUT MEGABYTES\n");
    return 2;
  }
  // MEGABYTES becomes bytes by shifting 20 bits; text that is not a number gives 0, leaving the
  // file empty.
  const unsigned long long target = std::strtoull(argv[2], nullptr, 10) << 20;
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  fragtally::bench::LogGenerator generator;
  std::string chunk;
  unsigned long long written = 0;
  // Chunks of at least 8 MiB come from one generator, so the file ends on a game's end, possibly
  // several megabytes past the target.
  while (written < target) {
    chunk.clear();
    generator.Append(chunk, 8u << 20);
    if (std::fwrite(chunk.data(), 1, chunk.size(), out) != chunk.size()) {
      std::perror(argv[1]);
      return 1;
    }
    written += chunk.size();
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
