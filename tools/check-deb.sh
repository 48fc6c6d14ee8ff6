#!/bin/sh
# check-deb.sh BUILD-DIR
# Builds the Debian package of a configured and built tree, checks it with
# lintian (no error and no warning may remain), installs it into
# THIS system with dpkg, checks that the commands, the manual page, the menu
# entry and the icon are in place, removes it and checks that nothing of it
# is left. Run it as root on a machine you can spare (a container or a test
# VM); ctest does not run it. The package must not be installed before.
set -eu

build=$(cd "${1:?usage: check-deb.sh BUILD-DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "$(id -u)" -ne 0 ]; then
  echo "check-deb.sh installs a package into the system: run it as root" >&2
  exit 2
fi
if dpkg -s fragtally >/dev/null 2>&1; then
  echo "fragtally is installed already; remove it first (dpkg -r fragtally)" >&2
  exit 2
fi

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
cp "$deb" "$build/"
echo "$(basename "$deb") ($(du -h "$deb" | cut -f1)), copied to $build"

echo "== dpkg-deb --info"
dpkg-deb --info "$deb"
echo "== dpkg-deb --contents"
dpkg-deb --contents "$deb"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = fragtally ] || fail "package name is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "version is '$(field Version)'"
[ "$(field Maintainer)" = "Fragtally developers <maintainers@dromlin.example>" ] || fail "maintainer is '$(field Maintainer)'"
[ "$(field Section)" = utils ] || fail "section is '$(field Section)'"
case $(field Depends) in
  *libqt6widgets6*) ;;
  *) fail "the dependencies do not name the Qt libraries: '$(field Depends)'" ;;
esac

# Debian's package checker: errors and warnings fail, infos and pedantic
# notes are shown. Overrides are the package's own, each with its reason.
echo "== lintian"
if command -v lintian >/dev/null; then
  lintian --display-info --pedantic --show-overrides "$deb" >"$work/lintian.log" 2>&1
  grep -v '^running with root privileges' "$work/lintian.log" || true
  if grep -q '^[EW]: ' "$work/lintian.log"; then
    fail "lintian reports $(grep -c '^[EW]: ' "$work/lintian.log") error(s) or warning(s)"
  fi
else
  fail "lintian is not installed (Debian package lintian)"
fi

# Which paths of the package exist before it is installed: those must not be
# taken as left over afterwards (shared folders such as /usr/share/man/man1).
dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep -v '^$' \
  >"$work/paths"
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi
done <"$work/paths" >"$work/existed"

echo "== dpkg -i"
dpkg -i "$deb" || { echo "FAIL: dpkg -i"; exit 1; }
dpkg -L fragtally | sort >"$work/installed"

for cmd in fragtally fragtally-report; do
  command -v "$cmd" >/dev/null || fail "$cmd is not on the PATH"
done
echo "fragtally -> $(readlink -f "$(command -v fragtally)")"
[ "$(readlink -f "$(command -v fragtally)")" = /usr/lib/fragtally/fragtally ] ||
  fail "fragtally does not lead to /usr/lib/fragtally/fragtally"
fragtally-report --help >/dev/null || fail "fragtally-report --help exits with $?"
fragtally-report --version || fail "fragtally-report --version exits with $?"
fragtally-report --list /usr/lib/fragtally/sample.log || fail "fragtally-report on the sample log"
for page in fragtally fragtally-report; do
  echo "manual page: $(man -w "$page" 2>&1)"
  man -w "$page" >/dev/null 2>&1 || fail "man cannot find $page"
done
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
dpkg -r fragtally || { echo "FAIL: dpkg -r"; exit 1; }
dpkg -s fragtally >/dev/null 2>&1 && fail "dpkg still knows the package"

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
echo "check-deb: the package installs, works and removes cleanly"
