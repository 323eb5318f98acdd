#!/usr/bin/env python3
"""Compiles, syntax only, every source file under src/ that does not reach Qt
(directly or through our own headers) with the MinGW-w64 cross compiler, so
that a call only POSIX systems have cannot creep into the code shared with
Windows unnoticed. Qt's Windows headers are not in Debian, so the files that
include Qt are left to a real Windows build.

Each file gets the definitions its library gets in a configured build (the
layering checks of the libraries rest on them), read from that build's
compile_commands.json. The headers of the libraries we link (SQLite,
libsodium, libpq, libxlsxwriter, minizip and zlib) are the host's (they are
the same for every platform); the rest of /usr/include is not offered, as it
would hide what Windows lacks.

usage: scripts/mingw-syntax-check.py [BUILD]   (default: build)
Needs g++-mingw-w64-x86-64-posix.
"""

import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CXX = os.environ.get("MINGW_CXX", "x86_64-w64-mingw32-g++-posix")
LIBRARY_HEADERS = ["sqlite3.h", "sqlite3ext.h", "sodium.h", "sodium",
                   "postgresql/libpq-fe.h", "postgresql/postgres_ext.h", "postgresql/pg_config_ext.h",
                   "xlsxwriter.h", "xlsxwriter", "minizip", "zlib.h", "zconf.h"]
QT_INCLUDE = re.compile(r'^\s*#\s*include\s*<Q', re.M)
OUR_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def fail(message, status=1):
    print(f"mingw-syntax-check: {message}", file=sys.stderr)
    sys.exit(status)


def reaches_qt(file, seen):
    """Whether `file` or a header of ours it includes (found as the compiler
    finds it: beside the file, then under src/) includes Qt."""
    if file in seen:
        return seen[file]
    seen[file] = False  # an include cycle ends here
    text = file.read_text(encoding="utf-8", errors="replace")
    result = bool(QT_INCLUDE.search(text))
    for name in OUR_INCLUDE.findall(text):
        if result:
            break
        for candidate in (file.parent / name, ROOT / "src" / name):
            if candidate.is_file():
                result = reaches_qt(candidate.resolve(), seen)
                break
    seen[file] = result
    return result


def definitions_by_file(build):
    """The -D and -U options of each source file in the build's compile commands."""
    path = build / "compile_commands.json"
    if not path.is_file():
        fail(f"{path} is missing: configure the build first (cmake -S . -B {build.name} -G Ninja)", 2)
    out = {}
    for entry in json.loads(path.read_text()):
        args = entry.get("arguments") or shlex.split(entry["command"])
        flags, i = [], 0
        while i < len(args):
            a = args[i]
            if a in ("-D", "-U") and i + 1 < len(args):
                flags.append(a + args[i + 1])
                i += 1
            elif a.startswith(("-D", "-U")):
                flags.append(a)
            i += 1
        source = Path(entry["file"])
        if not source.is_absolute():
            source = Path(entry["directory"]) / source
        out[source.resolve()] = flags
    return out


def main():
    build = (ROOT / (sys.argv[1] if len(sys.argv) > 1 else "build")).resolve()
    if not shutil.which(CXX):
        fail(f"{CXX} is missing (Debian package g++-mingw-w64-x86-64-posix)", 2)
    definitions = definitions_by_file(build)

    seen = {}
    sources = sorted(p.resolve() for p in (ROOT / "src").rglob("*.cpp"))
    checked = [s for s in sources if not reaches_qt(s, seen)]
    left_out = len(sources) - len(checked)
    if not checked:
        fail("no Qt-free source found under src/")

    with tempfile.TemporaryDirectory() as headers:
        for name in LIBRARY_HEADERS:
            if not Path("/usr/include", name).exists():
                fail(f"/usr/include/{name} is missing (libsqlite3-dev, libsodium-dev, libpq-dev, "
                     "libxlsxwriter-dev, libminizip-dev, zlib1g-dev)", 2)
            os.symlink(Path("/usr/include", name), Path(headers, Path(name).name))

        def compile_one(source):
            command = [CXX, "-std=gnu++20", "-fsyntax-only", "-Wall", "-Wextra", "-Wno-missing-field-initializers",
                       *definitions.get(source, []), f"-I{ROOT / 'src'}", "-isystem", headers, str(source)]
            run = subprocess.run(command, cwd=ROOT, capture_output=True, text=True)
            return source, run.returncode, run.stdout + run.stderr

        # Two at a time: the machines this runs on have two cores.
        failed = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            for source, status, output in pool.map(compile_one, checked):
                if output:
                    sys.stderr.write(output)
                if status != 0:
                    failed.append(source.relative_to(ROOT))

    if failed:
        listing = "".join(f"\n  {f}" for f in failed)
        fail(f"{len(failed)} of {len(checked)} Qt-free sources do not compile for Windows:{listing}")
    print(f"mingw-syntax-check: all {len(checked)} Qt-free sources compile for Windows "
          f"({left_out} that include Qt left out)")


if __name__ == "__main__":
    main()
