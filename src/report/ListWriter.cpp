#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "TextHelpers.h"
#include "TextLayout.h"
#include "Writers.h"

namespace fragtally::report {

namespace {

enum Column { kNumber, kStart, kEnd, kType, kMap, kPlayers, kLog, kColumns };
// Numbers and times line up on the right, words on the left.
constexpr std::array<Align, kColumns> kAlign = {Align::kRight, Align::kRight, Align::kRight, Align::kLeft,
                                                Align::kLeft,  Align::kRight, Align::kLeft};

// An empty field would leave a hole that shifts the columns for anyone
// reading the list with a tool that splits on blanks.
std::string Field(std::string text) { return text.empty() ? "-" : Printable(text); }

using Line = std::array<std::string, kColumns>;

Line LineOf(const ReportContext& ctx, int64_t g) {
  const ReportContext::Where at = ctx.Locate(g);
  const Game& game = ctx.logs[at.log].tables->game(at.game);
  return {std::to_string(g),
          Field(ctx.decode(TimeStampText(game.StartTime))),
          Field(ctx.decode(TimeStampText(game.EndTime))),
          Field(ctx.decode(game.GameType)),
          Field(ctx.decode(game.MapName)),
          std::to_string(game.PlayerCount()),
          Field(std::string(ctx.logs[at.log].fileName))};
}

// The first N columns of a line: a season's list names each game's log at
// the end; one log's list leaves that column out.
template <size_t N>
std::array<std::string, N> FirstColumns(Line line) {
  std::array<std::string, N> columns;
  for (size_t c = 0; c < N; ++c) columns[c] = std::move(line[c]);
  return columns;
}

template <size_t N>
std::array<Align, N> FirstAligns() {
  std::array<Align, N> aligns;
  for (size_t c = 0; c < N; ++c) aligns[c] = kAlign[c];
  return aligns;
}

}  // namespace

// The columns are as wide as their widest entry, so no line can be written
// before the last game is known. Only each line's short texts are kept, and
// once they pass a mebibyte they go to a temporary file (unlinked at once),
// so the list of any number of games takes the same memory. Without a
// temporary folder they stay in memory. The list shows only what the log
// says of each game, so it reads the tables and leaves the players'
// results uncomputed.
struct ListLines::Table {
  static constexpr size_t kKeptBytes = size_t{1} << 20;

  std::array<size_t, kColumns> widths{};
  // A season's list names each game's log in a last column; one log's list
  // leaves it out.
  size_t columns = kColumns - 1;
  // Lines not yet in the file: cells split by tabs, which Field() never
  // leaves in a cell, and ended by line feeds.
  std::string pending;
  int fd = -1;
  bool spillFailed = false;
  int64_t spilled = 0;  // bytes in the file

  ~Table() {
    if (fd >= 0) ::close(fd);
  }

  void Spill() {
    if (fd < 0 && !spillFailed) {
      std::error_code error;
      std::string name = (std::filesystem::temp_directory_path(error) / "fragtally-list-XXXXXX").string();
      fd = error ? -1 : ::mkstemp(name.data());
      if (fd >= 0) ::unlink(name.c_str());
      spillFailed = fd < 0;
    }
    if (fd < 0) return;
    size_t done = 0;
    while (done < pending.size()) {
      const ssize_t n = ::write(fd, pending.data() + done, pending.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A full disk: what did not fit stays in memory, and so does the rest.
        spillFailed = true;
        break;
      }
      done += static_cast<size_t>(n);
      spilled += n;
    }
    // After a failed write the file keeps what it took, and is read back.
    pending.erase(0, done);
  }

  void WriteLine(std::ostream& out, std::string_view line, std::string& padded) const {
    padded.clear();
    for (size_t c = 0; c < columns; ++c) {
      const size_t tab = line.find('\t');
      const std::string_view cell = line.substr(0, tab);
      line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
      if (c > 0) padded += "  ";
      if (kAlign[c] == Align::kRight) {
        PadLeft(padded, cell, widths[c]);
      } else if (c + 1 < columns) {
        PadRight(padded, cell, widths[c]);
      } else {
        padded += cell;
      }
    }
    padded += '\n';
    out << padded;
  }

  // Lines of text up to its last line feed; returns what was used.
  size_t WriteLines(std::ostream& out, std::string_view text, std::string& padded) const {
    size_t used = 0;
    for (size_t end; (end = text.find('\n', used)) != std::string_view::npos; used = end + 1) {
      WriteLine(out, text.substr(used, end - used), padded);
    }
    return used;
  }
};

ListLines::ListLines() : table_(std::make_unique<Table>()) {}
ListLines::~ListLines() = default;

void ListLines::Add(const ReportContext& ctx, int64_t g) {
  Table& t = *table_;
  const Line line = LineOf(ctx, g);
  t.columns = ctx.logs.size() > 1 ? kColumns : kColumns - 1;
  for (size_t c = 0; c < t.columns; ++c) {
    t.widths[c] = std::max(t.widths[c], DisplayWidth(line[c]));
    if (c > 0) t.pending += '\t';
    t.pending += line[c];
  }
  t.pending += '\n';
  if (t.pending.size() >= Table::kKeptBytes && !t.spillFailed) t.Spill();
}

bool ListLines::WriteTo(std::ostream& out) const {
  const Table& t = *table_;
  std::string padded;
  if (t.spilled > 0) {
    // The file holds whole lines only up to what a failed write cut; the
    // rest of that line is at the start of pending.
    std::string buffer;
    std::string carry;
    int64_t offset = 0;
    buffer.resize(Table::kKeptBytes);
    while (offset < t.spilled) {
      const size_t want = static_cast<size_t>(std::min<int64_t>(t.spilled - offset, Table::kKeptBytes));
      const ssize_t n = ::pread(t.fd, buffer.data(), want, offset);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      offset += n;
      carry.append(buffer.data(), static_cast<size_t>(n));
      carry.erase(0, t.WriteLines(out, carry, padded));
    }
    carry += t.pending;
    t.WriteLines(out, carry, padded);
    return true;
  }
  t.WriteLines(out, t.pending, padded);
  return true;
}

void WriteList(std::ostream& out, const ReportContext& ctx) {
  ListLines lines;
  for (int64_t g = 1; g <= ctx.GameCount(); ++g) lines.Add(ctx, g);
  lines.WriteTo(out);
}

void WriteList(std::ostream& out, const ReportContext& ctx, int64_t only) {
  ListLines line;
  line.Add(ctx, only);
  line.WriteTo(out);
}

void WriteListLine(std::ostream& out, const ReportContext& ctx, int64_t g) {
  // Wide enough for four-digit game numbers, hours of play and the usual
  // map names; longer entries only push their own line out.
  static constexpr std::array<size_t, kColumns> kWidths = {4, 6, 6, 4, 12, 3, 0};
  if (ctx.logs.size() > 1) {
    PaddedTable<kColumns> line(kAlign, kWidths);
    line.Add(LineOf(ctx, g));
    line.WriteTo(out);
    return;
  }
  std::array<size_t, kColumns - 1> widths;
  for (size_t c = 0; c < widths.size(); ++c) widths[c] = kWidths[c];
  PaddedTable<kColumns - 1> line(FirstAligns<kColumns - 1>(), widths);
  line.Add(FirstColumns<kColumns - 1>(LineOf(ctx, g)));
  line.WriteTo(out);
}

}  // namespace fragtally::report
