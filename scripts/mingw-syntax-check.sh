#!/usr/bin/env bash
# Compiles, syntax only, every source file under src/ that does not reach Qt
# (directly or through our own headers) with the MinGW-w64 cross compiler, so
# that a call only POSIX systems have cannot creep into the code shared with
# Windows unnoticed. Qt's Windows headers are not in Debian, so the files that
# include Qt are left to a real Windows build.
#
# Needs g++-mingw-w64-x86-64-posix; the SQLite and libsodium headers are the
# host's (they are the same for every platform).
set -euo pipefail
cd "$(dirname "$0")/.."

cxx=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
if ! command -v "$cxx" >/dev/null; then
  echo "mingw-syntax-check: $cxx is missing (Debian package g++-mingw-w64-x86-64-posix)" >&2
  exit 2
fi

# Only the two libraries' headers, not all of /usr/include: the host's system
# headers would hide what Windows lacks.
headers=$(mktemp -d)
trap 'rm -rf "$headers"' EXIT
for h in sqlite3.h sqlite3ext.h sodium.h sodium; do
  if [ ! -e "/usr/include/$h" ]; then
    echo "mingw-syntax-check: /usr/include/$h is missing (libsqlite3-dev, libsodium-dev)" >&2
    exit 2
  fi
  ln -s "/usr/include/$h" "$headers/$h"
done

# reaches_qt FILE: whether FILE or any of our headers it includes (the same
# way the compiler finds them: beside the file, then under src/) includes Qt.
declare -A qt_of=()
reaches_qt() {
  local file=$1
  if [ -n "${qt_of[$file]:-}" ]; then
    [ "${qt_of[$file]}" = yes ]
    return
  fi
  qt_of[$file]=no  # an include cycle ends here instead of recursing forever
  if grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file"; then
    qt_of[$file]=yes
    return 0
  fi
  local inc found
  while IFS= read -r inc; do
    found=
    if [ -f "$(dirname "$file")/$inc" ]; then found="$(dirname "$file")/$inc"
    elif [ -f "src/$inc" ]; then found="src/$inc"
    fi
    if [ -n "$found" ] && reaches_qt "$(realpath --relative-to=. "$found")"; then
      qt_of[$file]=yes
      return 0
    fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file")
  return 1
}

checked=()
skipped=0
while IFS= read -r source; do
  if reaches_qt "$source"; then
    skipped=$((skipped + 1))
  else
    checked+=("$source")
  fi
done < <(find src -name '*.cpp' | sort)

if [ ${#checked[@]} -eq 0 ]; then
  echo "mingw-syntax-check: no Qt-free source found under src/" >&2
  exit 1
fi

# Two at a time: the machines this runs on have two cores.
failures=$(mktemp)
trap 'rm -rf "$headers" "$failures"' EXIT
printf '%s\0' "${checked[@]}" |
  xargs -0 -n 8 -P 2 sh -c '
    cxx=$1 headers=$2 failures=$3; shift 3
    for f; do
      "$cxx" -std=gnu++20 -fsyntax-only -Wall -Wextra -Wno-missing-field-initializers \
        -DUNICODE -D_UNICODE -Isrc -isystem "$headers" "$f" || echo "$f" >>"$failures"
    done' sh "$cxx" "$headers" "$failures"

failed=$(wc -l <"$failures")
if [ "$failed" -ne 0 ]; then
  echo "mingw-syntax-check: $failed of ${#checked[@]} Qt-free sources do not compile for Windows:" >&2
  sed 's/^/  /' "$failures" >&2
  exit 1
fi
echo "mingw-syntax-check: all ${#checked[@]} Qt-free sources compile for Windows ($skipped that include Qt left out)"
