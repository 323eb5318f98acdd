#!/usr/bin/env bash
# Makes the Debian package from a build folder (default: build), installs it
# the way a user would, and tries the installed program from a folder of its
# own: a demo tender, its OBR-8 as a PDF, the menu entry and the manual page.
# Installs the package on this machine; `apt-get remove tendrix` takes it off.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
readme=$PWD/README.md

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

fail() {
  echo "package check: $*" >&2
  exit 1
}

rm -f "$build"/tendrix_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/tendrix_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no tendrix_*.deb in $build"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends --reinstall "${debs[0]}" >/dev/null

[ "$(command -v tendrix)" = /usr/bin/tendrix ] || fail "tendrix on the PATH is $(command -v tendrix), not the package's"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export QT_QPA_PLATFORM=offscreen
tendrix demo tender >/dev/null || fail "tendrix demo failed"
tendrix run rescenami --dir tender --group 28 --subgroup 1 --pdf "$work/OBR-8_28_1.pdf" >/dev/null ||
  fail "tendrix run rescenami failed"
[ "$(head -c 5 OBR-8_28_1.pdf 2>/dev/null)" = "%PDF-" ] || fail "no PDF was written"

desktop-file-validate /usr/share/applications/tendrix.desktop || fail "the desktop entry does not validate"
for icon in scalable/apps/tendrix.svg 16x16/apps/tendrix.png 48x48/apps/tendrix.png 256x256/apps/tendrix.png; do
  [ -s "/usr/share/icons/hicolor/$icon" ] || fail "the icon $icon is missing"
done
manual=$(MANWIDTH=200 man tendrix 2>/dev/null) || fail "man tendrix does not show the manual page"
# The manual page repeats the README's command table: every command and
# procedure named there must be in it.
for name in $(python3 - "$readme" <<'PY'
import re, sys
for line in open(sys.argv[1], encoding="utf-8"):
    if not line.startswith("| `tendrix"):
        continue
    for span in re.findall(r"`([^`]+)`", line.split(" | ")[0]):
        words = span.split()
        if words[:2] == ["tendrix", "run"] and len(words) > 2:
            print(words[2])
        elif words[0] == "tendrix" and len(words) > 1 and not words[1].startswith(("-", "[")):
            print(words[1])
        elif len(words) == 1 and words[0] != "tendrix":
            print(words[0])
PY
); do
  grep -qwF -- "$name" <<<"$manual" || fail "the manual page lacks \"$name\" of the README's command table"
done

echo "package check: $(basename "${debs[0]}") installs; its tendrix wrote a demo tender and an OBR-8 PDF in a folder of its own;"
echo "package check: the desktop entry validates, the icons and the manual page are in place"
