#!/bin/sh
# check-install.sh BUILD-DIR WORK-DIR VERSION [APP-DIR [WINDOW]]
# Installs the build twice, with --prefix into WORK-DIR/prefix and with
# DESTDIR=WORK-DIR/destdir and prefix /usr as a package build does, and
# checks each tree; then installs each component (one Debian package each)
# alone and checks that every file is in exactly one of them and that the
# report's needs no Qt. APP-DIR is the private folder of the window
# program, relative to the prefix (lib/fragtally); WINDOW is 1 when the
# build has the window (the default), 0 for a build without it.
set -u
build=$1
work=$2
version=$3
appdir=${4:-lib/fragtally}
window=${5:-1}
cmake=${CMAKE:-cmake}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Width and height of a PNG file from its IHDR chunk, as "W H".
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

# A package's documents: a Debian changelog whose newest entry is this
# version (made from CHANGELOG.md) and a machine-readable copyright file.
check_docs() {
  doc="$1/share/doc/$2"
  if [ ! -f "$doc/changelog.gz" ]; then
    fail "share/doc/$2/changelog.gz missing"
  elif ! gzip -t "$doc/changelog.gz"; then
    fail "share/doc/$2/changelog.gz is not a valid gzip file"
  else
    gzip -dc "$doc/changelog.gz" >"$work/changelog"
    head -n 1 "$work/changelog" | grep -q "^fragtally ($version) " ||
      fail "the changelog's newest entry is not version $version: $(head -n 1 "$work/changelog")"
    if command -v dpkg-parsechangelog >/dev/null 2>&1; then
      out=$(dpkg-parsechangelog -l "$work/changelog" --all 2>&1 >/dev/null)
      [ -z "$out" ] || fail "dpkg-parsechangelog: $out"
    fi
  fi
  head -n 1 "$doc/copyright" 2>/dev/null |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "share/doc/$2/copyright is not a machine-readable copyright file"
}

# A manual page: compressed and intact, or plain, of this version.
check_man() {
  man="$1/share/man/man1/$2.1"
  title=$(echo "$2" | tr 'a-z' 'A-Z')
  if [ -f "$man.gz" ]; then
    gzip -t "$man.gz" || fail "$2.1.gz is not a valid gzip file"
    gzip -dc "$man.gz" | grep -q "^\.TH $title 1" || fail "$2.1.gz is not the manual page of $2"
    gzip -dc "$man.gz" | grep -q "^\.TH $title 1 .*\"Fragtally $version\"" ||
      fail "the manual page of $2 is not of version $version: $(gzip -dc "$man.gz" | grep '^\.TH')"
  elif [ ! -f "$man" ]; then
    fail "manual page of $2 missing"
  fi
}

# The report command and what comes with it.
check_report_tree() {
  root=$1
  report="$root/bin/fragtally-report"
  if [ ! -x "$report" ]; then
    fail "bin/fragtally-report missing"
  else
    out=$("$report" --version) || fail "fragtally-report --version exits with $?"
    [ "$out" = "fragtally-report $version" ] || fail "fragtally-report --version says '$out'"
    "$report" --help >/dev/null || fail "fragtally-report --help exits with $?"
    if command -v readelf >/dev/null 2>&1; then
      if readelf -d "$report" | grep -E 'R(UN)?PATH' | grep -q "$build"; then
        fail "$report keeps a run path into the build folder"
      fi
      # A server without a display installs the command alone.
      if readelf -d "$report" | grep NEEDED | grep -qi 'qt'; then
        fail "fragtally-report needs Qt: $(readelf -d "$report" | grep NEEDED | grep -i qt)"
      fi
    fi
  fi
  check_man "$root" fragtally-report
  check_docs "$root" fragtally-report
}

check_tree() {
  root=$1
  echo "== checking $root"
  check_report_tree "$root"
  [ "$window" = 1 ] && check_window_tree "$root"
}

# The window program and its desktop files; the report command beside it
# checks the sample log's maps.
check_window_tree() {
  root=$1

  # The command on the PATH is a relative link to the program in its private
  # folder: an absolute link made under DESTDIR would point into the staging
  # folder once packaged.
  link="$root/bin/fragtally"
  if [ ! -L "$link" ]; then
    fail "bin/fragtally is not a symbolic link"
  else
    case $(readlink "$link") in
      /*) fail "bin/fragtally points to an absolute path: $(readlink "$link")" ;;
    esac
    real=$(readlink -f "$link")
    if [ "$real" != "$(readlink -f "$root/$appdir")/fragtally" ]; then
      fail "bin/fragtally resolves to '$real', not $appdir/fragtally"
    elif [ ! -f "$real" ] || [ ! -x "$real" ]; then
      fail "$appdir/fragtally is not an executable file"
    fi
  fi

  report="$root/bin/fragtally-report"

  # Installed programs must not look for libraries in the build folder.
  if command -v readelf >/dev/null 2>&1 && [ -f "$root/$appdir/fragtally" ]; then
    if readelf -d "$root/$appdir/fragtally" | grep -E 'R(UN)?PATH' | grep -q "$build"; then
      fail "$appdir/fragtally keeps a run path into the build folder"
    fi
  fi

  # Map pictures beside the program, one for every map of the sample log.
  shots="$root/$appdir/levelshots"
  ls "$shots"/*.jpg >/dev/null 2>&1 || fail "no map pictures in $appdir/levelshots"
  sample="$root/$appdir/sample.log"
  if [ ! -f "$sample" ]; then
    fail "$appdir/sample.log missing"
  elif [ -x "$report" ]; then
    maps=$("$report" --list "$sample" | awk '{ print $5 }')
    [ -n "$maps" ] || fail "the sample log lists no games"
    for map in $maps; do
      [ -f "$shots/$map.jpg" ] || fail "no picture for map $map of the sample log"
    done
  fi

  # The readme the map-picture placeholder points to, beside the program.
  grep -q 'levelshots' "$root/$appdir/readme.txt" 2>/dev/null || fail "$appdir/readme.txt missing"

  check_man "$root" fragtally
  check_docs "$root" fragtally

  # Icons in the hicolor theme, each of the size its folder says.
  for size in 32 64 128 256; do
    icon="$root/share/icons/hicolor/${size}x${size}/apps/fragtally.png"
    if [ ! -f "$icon" ]; then
      fail "icon ${size}x${size} missing"
    elif [ "$(png_size "$icon")" != "$size $size" ]; then
      fail "icon in ${size}x${size} is $(png_size "$icon")"
    fi
  done

  # The menu entry names a command and an icon that the install provides.
  desktop="$root/share/applications/fragtally.desktop"
  if [ ! -f "$desktop" ]; then
    fail "share/applications/fragtally.desktop missing"
  else
    exec_cmd=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -e "$root/bin/$exec_cmd" ] || fail "the menu entry runs '$exec_cmd', which is not in bin"
    icon_name=$(sed -n 's/^Icon=//p' "$desktop")
    [ -f "$root/share/icons/hicolor/32x32/apps/$icon_name.png" ] || fail "the menu entry's icon '$icon_name' is not installed"
  fi

  # The metadata launches that menu entry.
  set -- "$root"/share/metainfo/*.metainfo.xml
  if [ ! -f "$1" ]; then
    fail "no AppStream metadata in share/metainfo"
  else
    launch=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$1")
    [ -f "$root/share/applications/$launch" ] || fail "the metadata launches '$launch', which is not installed"
    # Newest release first, as software centres read it.
    release=$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$1" | head -n 1)
    [ "$release" = "$version" ] || fail "the metadata's newest release is '$release', not $version"
  fi
}

rm -rf "$work"
mkdir -p "$work"

echo "== cmake --install --prefix"
"$cmake" --install "$build" --prefix "$work/prefix" || { echo "FAIL: install with --prefix"; exit 1; }
check_tree "$work/prefix"

echo "== DESTDIR install"
DESTDIR="$work/destdir" "$cmake" --install "$build" --prefix /usr || { echo "FAIL: install with DESTDIR"; exit 1; }
[ -z "$(ls -A "$work/destdir" | grep -vx usr)" ] || fail "the DESTDIR install wrote outside usr: $(ls -A "$work/destdir")"
check_tree "$work/destdir/usr"

# Each component alone, as its package installs it.
components=report
[ "$window" = 1 ] && components="report window"
files() { (cd "$1" && find . ! -type d | sort); }
files "$work/prefix" >"$work/all"
: >"$work/packaged"
for component in $components; do
  echo "== component $component"
  "$cmake" --install "$build" --prefix "$work/$component" --component "$component" >/dev/null ||
    { echo "FAIL: install of component $component"; exit 1; }
  files "$work/$component" >>"$work/packaged"
done
check_report_tree "$work/report"
[ -e "$work/report/bin/fragtally" ] && fail "the report component installs the window"
if [ "$window" = 1 ]; then
  check_window_tree "$work/window"
  [ -e "$work/window/bin/fragtally-report" ] && fail "the window component installs fragtally-report too"
fi
# A file installed without a component would be in no package.
sort "$work/packaged" | uniq -d | sed 's/^/FAIL: in two components: /'
[ -z "$(sort "$work/packaged" | uniq -d)" ] || fail "files in two components"
sort "$work/packaged" | comm -23 "$work/all" - | sed 's/^/FAIL: in no component: /'
[ -z "$(sort "$work/packaged" | comm -23 "$work/all" -)" ] || fail "files in no component"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install trees are complete"
