#!/bin/sh
# check-install.sh BUILD-DIR WORK-DIR VERSION [APP-DIR]
# Installs the build twice, with --prefix into WORK-DIR/prefix and with
# DESTDIR=WORK-DIR/destdir and prefix /usr as a package build does, and
# checks each tree. APP-DIR is the private folder of the window program,
# relative to the prefix (lib/fragtally).
set -u
build=$1
work=$2
version=$3
appdir=${4:-lib/fragtally}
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

check_tree() {
  root=$1
  echo "== checking $root"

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
  if [ ! -x "$report" ]; then
    fail "bin/fragtally-report missing"
  else
    out=$("$report" --version) || fail "fragtally-report --version exits with $?"
    [ "$out" = "fragtally-report $version" ] || fail "fragtally-report --version says '$out'"
    "$report" --help >/dev/null || fail "fragtally-report --help exits with $?"
  fi

  # Installed programs must not look for libraries in the build folder.
  if command -v readelf >/dev/null 2>&1; then
    for exe in "$root/$appdir/fragtally" "$report"; do
      [ -f "$exe" ] || continue
      if readelf -d "$exe" | grep -E 'R(UN)?PATH' | grep -q "$build"; then
        fail "$exe keeps a run path into the build folder"
      fi
    done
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

  # Manual pages: compressed and intact, or plain.
  for page in fragtally fragtally-report; do
    man="$root/share/man/man1/$page.1"
    title=$(echo "$page" | tr 'a-z' 'A-Z')
    if [ -f "$man.gz" ]; then
      gzip -t "$man.gz" || fail "$page.1.gz is not a valid gzip file"
      gzip -dc "$man.gz" | grep -q "^\.TH $title 1" || fail "$page.1.gz is not the manual page of $page"
      gzip -dc "$man.gz" | grep -q "^\.TH $title 1 .*\"Fragtally $version\"" ||
        fail "the manual page of $page is not of version $version: $(gzip -dc "$man.gz" | grep '^\.TH')"
    elif [ ! -f "$man" ]; then
      fail "manual page of $page missing"
    fi
  done

  # The package's documents: a Debian changelog whose newest entry is this
  # version (made from CHANGELOG.md) and a machine-readable copyright file.
  doc="$root/share/doc/fragtally"
  if [ ! -f "$doc/changelog.gz" ]; then
    fail "share/doc/fragtally/changelog.gz missing"
  elif ! gzip -t "$doc/changelog.gz"; then
    fail "changelog.gz is not a valid gzip file"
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
    fail "share/doc/fragtally/copyright is not a machine-readable copyright file"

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

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install trees are complete"
