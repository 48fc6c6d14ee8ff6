#!/bin/sh
# check-deb.sh BUILD-DIR
# Builds the Debian packages of a configured and built tree (fragtally-report,
# the command, and fragtally, the window, which depends on it), checks them
# with lintian (no error and no warning may remain), installs them into
# THIS system with dpkg, the command's package first and alone, checks that
# the commands, the manual pages, the menu entry and the icon are in place,
# removes them and checks that nothing of them is left. Run it as root on a
# machine you can spare (a container or a test VM); ctest does not run it.
# The packages must not be installed before.
set -eu

build=$(cd "${1:?usage: check-deb.sh BUILD-DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "$(id -u)" -ne 0 ]; then
  echo "check-deb.sh installs a package into the system: run it as root" >&2
  exit 2
fi
for package in fragtally fragtally-report; do
  if dpkg -s "$package" >/dev/null 2>&1; then
    echo "$package is installed already; remove it first (dpkg -r $package)" >&2
    exit 2
  fi
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "$build is not a configured build folder" >&2; exit 2; }

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

echo "== cpack -G DEB"
(cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
}
deb=$(ls "$work"/package/fragtally_*.deb)
report_deb=$(ls "$work"/package/fragtally-report_*.deb)
for file in "$report_deb" "$deb"; do
  cp "$file" "$build/"
  echo "$(basename "$file") ($(du -h "$file" | cut -f1)), copied to $build"
done

# field PACKAGE-FILE NAME
field() { dpkg-deb --field "$1" "$2"; }
for file in "$report_deb" "$deb"; do
  echo "== dpkg-deb --info $(basename "$file")"
  dpkg-deb --info "$file"
  echo "== dpkg-deb --contents $(basename "$file")"
  dpkg-deb --contents "$file"
  [ "$(field "$file" Version)" = "$version" ] || fail "$file: version is '$(field "$file" Version)'"
  [ "$(field "$file" Maintainer)" = "Fragtally developers <maintainers@dromlin.example>" ] ||
    fail "$file: maintainer is '$(field "$file" Maintainer)'"
  [ "$(field "$file" Section)" = utils ] || fail "$file: section is '$(field "$file" Section)'"
done
[ "$(field "$deb" Package)" = fragtally ] || fail "package name is '$(field "$deb" Package)'"
[ "$(field "$report_deb" Package)" = fragtally-report ] || fail "package name is '$(field "$report_deb" Package)'"
case $(field "$deb" Depends) in
  *libqt6widgets6*) ;;
  *) fail "the window's dependencies do not name the Qt libraries: '$(field "$deb" Depends)'" ;;
esac
case $(field "$deb" Depends) in
  *"fragtally-report (= $version)"*) ;;
  *) fail "the window does not depend on fragtally-report $version: '$(field "$deb" Depends)'" ;;
esac
# A server without a display installs the command alone.
case $(field "$report_deb" Depends) in
  *qt* | *libx* | *libgl*) fail "fragtally-report depends on display libraries: '$(field "$report_deb" Depends)'" ;;
esac

# Debian's package checker: errors and warnings fail, infos and pedantic
# notes are shown. Overrides are the package's own, each with its reason.
echo "== lintian"
if command -v lintian >/dev/null; then
  lintian --display-info --pedantic --show-overrides "$report_deb" "$deb" >"$work/lintian.log" 2>&1
  grep -v '^running with root privileges' "$work/lintian.log" || true
  if grep -q '^[EW]: ' "$work/lintian.log"; then
    fail "lintian reports $(grep -c '^[EW]: ' "$work/lintian.log") error(s) or warning(s)"
  fi
else
  fail "lintian is not installed (Debian package lintian)"
fi

# Which paths of the packages exist before they are installed: those must
# not be taken as left over afterwards (shared folders such as
# /usr/share/man/man1).
for file in "$report_deb" "$deb"; do dpkg-deb --contents "$file"; done | awk '{ print $6 }' |
  sed 's|^\./|/|; s|/$||' | grep -v '^$' | sort -u >"$work/paths"
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi
done <"$work/paths" >"$work/existed"

echo "== dpkg -i $(basename "$report_deb") (alone)"
dpkg -i "$report_deb" || { echo "FAIL: dpkg -i $report_deb"; exit 1; }
command -v fragtally-report >/dev/null || fail "fragtally-report is not on the PATH"
command -v fragtally >/dev/null && fail "the command's package installs the window"
fragtally-report --help >/dev/null || fail "fragtally-report --help exits with $?"
fragtally-report --version || fail "fragtally-report --version exits with $?"
echo "manual page: $(man -w fragtally-report 2>&1)"
man -w fragtally-report >/dev/null 2>&1 || fail "man cannot find fragtally-report"
[ -f /usr/share/doc/fragtally-report/changelog.gz ] || fail "the command's changelog missing"
[ -f /usr/share/doc/fragtally-report/copyright ] || fail "the command's copyright file missing"
if ldd /usr/bin/fragtally-report | grep -q 'not found'; then
  fail "fragtally-report misses libraries: $(ldd /usr/bin/fragtally-report | grep 'not found')"
fi

echo "== dpkg -i $(basename "$deb")"
dpkg -i "$deb" || { echo "FAIL: dpkg -i $deb"; exit 1; }
{ dpkg -L fragtally; dpkg -L fragtally-report; } | sort -u >"$work/installed"

for cmd in fragtally fragtally-report; do
  command -v "$cmd" >/dev/null || fail "$cmd is not on the PATH"
done
echo "fragtally -> $(readlink -f "$(command -v fragtally)")"
[ "$(readlink -f "$(command -v fragtally)")" = /usr/lib/fragtally/fragtally ] ||
  fail "fragtally does not lead to /usr/lib/fragtally/fragtally"
fragtally-report --list /usr/lib/fragtally/sample.log || fail "fragtally-report on the sample log"
echo "manual page: $(man -w fragtally 2>&1)"
man -w fragtally >/dev/null 2>&1 || fail "man cannot find fragtally"
[ -f /usr/share/doc/fragtally/changelog.gz ] || fail "changelog missing"
[ -f /usr/share/applications/fragtally.desktop ] || fail "menu entry missing"
[ -f /usr/share/icons/hicolor/256x256/apps/fragtally.png ] || fail "icon missing"
ls /usr/lib/fragtally/levelshots/*.jpg >/dev/null 2>&1 || fail "map pictures missing"
# The window starts from the link and keeps running (offscreen, so no
# display is needed); a missing library or plugin ends it at once.
if command -v timeout >/dev/null; then
  status=0
  QT_QPA_PLATFORM=offscreen timeout 3 fragtally >"$work/run.log" 2>&1 || status=$?
  [ "$status" -eq 124 ] || { cat "$work/run.log"; fail "fragtally ended with status $status at start"; }
fi
if ldd /usr/lib/fragtally/fragtally | grep -q 'not found'; then
  fail "the program misses libraries: $(ldd /usr/lib/fragtally/fragtally | grep 'not found')"
fi

echo "== dpkg -r"
dpkg -r fragtally fragtally-report || { echo "FAIL: dpkg -r"; exit 1; }
for package in fragtally fragtally-report; do
  dpkg -s "$package" >/dev/null 2>&1 && fail "dpkg still knows the package $package"
done

# Everything dpkg listed for the package, and did not exist before, is gone.
left=0
while read -r path; do
  [ "$path" = "/." ] && continue
  if { [ -e "$path" ] || [ -L "$path" ]; } && ! grep -qxF "$path" "$work/existed"; then
    echo "left over: $path"
    left=$((left + 1))
  fi
done <"$work/installed"
[ "$left" -eq 0 ] || fail "$left path(s) left after dpkg -r"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "check-deb: the packages install, work and remove cleanly"
