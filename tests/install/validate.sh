#!/bin/sh
# validate.sh desktop|metainfo|man FILE
# Runs the validator for the file; any error or warning fails, only hints and
# infos pass. Exits 77 (skip) when the validator is not installed.
set -u
kind=$1
file=$2

need() {
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "SKIP: $1 is not installed (Debian package $2)"
    exit 77
  fi
}

case $kind in
  desktop)
    need desktop-file-validate desktop-file-utils
    out=$(desktop-file-validate "$file" 2>&1)
    status=$?
    echo "$out"
    # Hints (e.g. two main categories, which is wanted) pass; errors and
    # warnings do not, whatever the exit status says.
    if [ $status -ne 0 ] || printf '%s\n' "$out" | grep -Eq ': (error|warning):'; then
      echo "FAIL: $file is not a valid desktop entry"
      exit 1
    fi
    ;;
  metainfo)
    need appstreamcli appstream
    # --no-net: the screenshot address is not fetched.
    out=$(appstreamcli validate --no-net --no-color "$file" 2>&1)
    status=$?
    echo "$out"
    if [ $status -ne 0 ] || printf '%s\n' "$out" | grep -Eq '^[EW]: '; then
      echo "FAIL: $file is not valid AppStream metadata"
      exit 1
    fi
    ;;
  man)
    need groff groff-base
    out=$(groff -man -ww -z "$file" 2>&1)
    # man-db also checks line breaking at the width a terminal shows.
    if command -v man >/dev/null 2>&1; then
      out=$(printf '%s\n%s' "$out" "$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)" |
            sed '/^$/d')
    fi
    if [ -n "$out" ]; then
      echo "$out"
      echo "FAIL: $file renders with warnings"
      exit 1
    fi
    echo "$file renders without warnings"
    ;;
  *)
    echo "usage: validate.sh desktop|metainfo|man FILE" >&2
    exit 2
    ;;
esac
