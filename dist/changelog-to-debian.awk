# Writes CHANGELOG.md as the changelog of a Debian native package, so the
# package's changelog.gz is made from the one file people edit.
#
#   awk -v package=fragtally -v version=0.8.0.4 -v maintainer='Name <mail>' \
#       -v now='Sun, 13 Dec 2026 12:00:00 +0000' -f changelog-to-debian.awk CHANGELOG.md
#
# CHANGELOG.md holds, after a free introduction, one section per version,
# newest first:
#   ## 0.8.0.5 (unreleased)     the version being worked on: dated "now"
#   ## 0.8.0.4 - 2026-12-13     a released version
#   ### Group                   optional groups of items
#   - Item text, continued on   items, continuation lines indented
#     further lines.
# The newest section must be the version the package is built as; anything
# else is refused, so the package cannot carry a changelog of another version.
# Written for POSIX awk (Debian's mawk): no gawk extensions, no {n} intervals.

BEGIN {
  width = 78  # lintian wants changelog lines shorter than 80 columns
  split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", monthName, " ")
  split("Sun Mon Tue Wed Thu Fri Sat", dayName, " ")
  entries = 0
  inEntry = 0
  item = ""
  group = ""
  failed = 0
}

function fail(message) {
  printf "CHANGELOG.md:%d: %s\n", FNR, message > "/dev/stderr"
  failed = 1
  exit 1
}

# Day of the week, 0 = Sunday (Sakamoto's method).
function weekday(y, m, d,    offsets) {
  split("0 3 2 5 0 3 5 1 4 6 2 4", offsets, " ")
  if (m < 3) y -= 1
  return (y + int(y / 4) - int(y / 100) + int(y / 400) + offsets[m] + d) % 7
}

function debianDate(iso,    y, m, d) {
  y = substr(iso, 1, 4) + 0
  m = substr(iso, 6, 2) + 0
  d = substr(iso, 9, 2) + 0
  if (m < 1 || m > 12 || d < 1 || d > 31) fail("no such date: " iso)
  return sprintf("%s, %02d %s %04d 12:00:00 +0000", dayName[weekday(y, m, d) + 1], d, monthName[m], y)
}

# Markdown that means nothing in a plain-text changelog.
function plain(text) {
  gsub(/`/, "", text)
  gsub(/\*\*/, "", text)
  return text
}

# Prints text wrapped to the width, the first line after first, the others
# after rest.
function wrap(text, first, rest,    words, n, i, line, prefix) {
  n = split(text, words, " ")
  line = ""
  prefix = first
  for (i = 1; i <= n; i++) {
    if (line != "" && length(prefix) + length(line) + 1 + length(words[i]) > width) {
      print prefix line
      prefix = rest
      line = ""
    }
    line = (line == "") ? words[i] : line " " words[i]
  }
  if (line != "") print prefix line
}

function flushItem() {
  if (item == "") return
  if (group != "") wrap(plain(item), "    - ", "      ")
  else wrap(plain(item), "  * ", "    ")
  item = ""
}

function closeEntry() {
  flushItem()
  if (!inEntry) return
  if (!itemsInEntry) fail("version " entryVersion " lists no change")
  print ""
  print " -- " maintainer "  " entryDate
  inEntry = 0
}

/^## / {
  closeEntry()
  n = split(substr($0, 4), field, " ")
  if (n == 2 && field[2] == "(unreleased)") {
    distribution = "UNRELEASED"
    entryDate = now
  } else if (n == 3 && field[2] == "-" && field[3] ~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/) {
    distribution = "unstable"
    entryDate = debianDate(field[3])
  } else {
    fail("a version heading is '## VERSION - YYYY-MM-DD' or '## VERSION (unreleased)'")
  }
  entryVersion = field[1]
  if (entryVersion !~ /^[0-9][0-9A-Za-z.+~]*$/) fail("not a version: " entryVersion)
  if (entries == 0 && entryVersion != version)
    fail("the newest section is " entryVersion ", but the version in CMakeLists.txt is " version \
         "; add a section '## " version " (unreleased)'")
  if (entries > 0) print ""
  print package " (" entryVersion ") " distribution "; urgency=medium"
  print ""
  entries++
  inEntry = 1
  itemsInEntry = 0
  group = ""
  next
}

!inEntry { next }  # the introduction

/^### / {
  flushItem()
  group = plain(substr($0, 5))
  print "  * " group ":"
  next
}

/^- / {
  flushItem()
  item = substr($0, 3)
  itemsInEntry++
  next
}

/^[ \t]+[^ \t]/ {
  if (item == "") fail("an indented line that continues no item")
  line = $0
  sub(/^[ \t]+/, "", line)
  item = item " " line
  next
}

/^[ \t]*$/ {
  flushItem()
  next
}

{ fail("expected '- item', '### group' or '## version', found: " $0) }

END {
  if (failed) exit 1
  closeEntry()
  if (entries == 0) {
    print "CHANGELOG.md: no version section" > "/dev/stderr"
    exit 1
  }
}
