#!/bin/sh
# check-format.sh: checks that the C++ sources are laid out as .clang-format
# says, with Debian 12's clang-format 14; another version lays out a few
# constructs differently, so it is refused rather than trusted (name one with
# CLANG_FORMAT=clang-format-14). Prints every place that differs and exits 1
# if there is one. To fix a file: clang-format -i FILE.
set -eu
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
required=14
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "check-format.sh: $clang_format is not installed (Debian package clang-format)" >&2
  exit 2
fi
# "Debian clang-format version 14.0.6", "clang-format version 14.0.0 (...)".
major=$("$clang_format" --version | sed -n 's/.*clang-format version \([0-9][0-9]*\)\..*/\1/p')
if [ "$major" != "$required" ]; then
  echo "check-format.sh: $clang_format is version ${major:-unknown}, the layout is that of version $required" \
    "($("$clang_format" --version)); set CLANG_FORMAT to a clang-format-$required" >&2
  exit 2
fi

# The tracked sources in a checkout; the source folders otherwise (a tarball).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z -- '*.cpp' '*.h' >"${TMPDIR:-/tmp}/check-format.$$"
else
  find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -print0 >"${TMPDIR:-/tmp}/check-format.$$"
fi
trap 'rm -f "${TMPDIR:-/tmp}/check-format.$$"' EXIT

if xargs -0 "$clang_format" --dry-run --Werror <"${TMPDIR:-/tmp}/check-format.$$"; then
  echo "check-format: all $(tr -cd '\0' <"${TMPDIR:-/tmp}/check-format.$$" | wc -c) C++ files are laid out as .clang-format says"
else
  echo "check-format: the files above differ from .clang-format; fix them with clang-format -i" >&2
  exit 1
fi
