#!/usr/bin/env python3
"""The layers of tendrix as a check of the build (the ctest test "layers").

Every folder under src/ is one library, and every library has src/ on its
include path, so the compiler alone would let any file include any other.
This check holds the picture of docs/architecture.md instead: a folder may
include only itself and the folders it uses below, and its CMakeLists.txt
may link only their libraries. So no file includes a folder above its own,
a procedure (shell, tender, reports, transfer) includes neither a host nor
another procedure, and the interface, the browse lists and the procedures
include no Qt header themselves (the exchange layer only Qt Core's XML
stream reader, for workbooks). A procedure also includes no header of a
store backend and names record files through its context's place.

Usage: check-layers.py SRC_DIR    (exit status 1 and one line per breach)
"""

import os
import re
import sys

BASE = ["records", "exchange"]
INTERFACE = BASE + ["runtime"]
PROCEDURES = ["shell", "tender", "reports", "transfer"]
HOSTS = ["runtime/qt", "runtime/headless"]

# Each folder and the folders it may use besides itself: the layer picture.
USES = {
    "records": [],
    "exchange": ["records"],
    "runtime": BASE,
    "runtime/browse": INTERFACE,
    "runtime/report": INTERFACE,
    "runtime/headless": INTERFACE,
    "runtime/qt": INTERFACE + ["runtime/report"],
    **{p: INTERFACE + ["runtime/browse", "runtime/report"] for p in PROCEDURES},
}
# app starts the program: it uses everything, and alone links the hosts.
USES["app"] = sorted(USES)

# Folders whose own files include no Qt header: a procedure never touches
# Qt, and the runtime interface and the browse lists do not need it.
NO_QT = BASE + ["runtime", "runtime/browse"] + PROCEDURES
# The exceptions, header by header: the exchange layer reads the XML parts
# of workbooks with Qt Core's stream reader (and feeds it bytes), behind
# headers of its own that carry no Qt type.
QT_ALLOWED = {"exchange": {"QXmlStreamReader", "QByteArray"}}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# A procedure never learns which backend keeps the record files: it includes
# no backend's header, and names record files through its context's place
# (ctx.records()), never through the working folder.
BACKEND = re.compile(r"^(sqlite3\.h|libpq-fe\.h|records/(store_sqlite\w*|server_\w+|pg_\w+|store_impl)\.h)$")
RECORDS_BY_FOLDER = re.compile(r"(recordFileExists|RecordFile\b[^;]*\()[^;]*\bfolder\(\)")
LIBRARY = re.compile(r"tendrix_library\(\s*(\S+)([^)]*)\)", re.S)


def library_of(folder):
    return "tendrix_" + folder.replace("/", "_")


def main(src):
    src = os.path.abspath(src)
    libraries = {library_of(f): f for f in USES}
    breaches = []
    files = includes = 0
    for dirpath, _, names in sorted(os.walk(src)):
        folder = os.path.relpath(dirpath, src).replace(os.sep, "/")
        sources = sorted(n for n in names if n.endswith((".cpp", ".h")))
        if folder == ".":
            continue
        if folder not in USES:
            if sources:
                breaches.append(f"src/{folder}: a folder not in the layer picture (add it to USES in scripts/check-layers.py)")
            continue
        allowed = set(USES[folder]) | {folder}
        for name in sources:
            files += 1
            path = f"src/{folder}/{name}"
            with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    if folder in PROCEDURES and RECORDS_BY_FOLDER.search(line):
                        breaches.append(f"{path}:{number}: names record files by the working folder: use ctx.records()")
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    if folder in PROCEDURES and BACKEND.match(m.group(2)):
                        breaches.append(f"{path}:{number}: includes {m.group(2)}: a procedure does not learn the store's backend")
                    includes += 1
                    bracket, target = m.groups()
                    if bracket == "<":
                        if (folder in NO_QT and re.match(r"Q[A-Za-z]*$", target.split("/")[0])
                                and target not in QT_ALLOWED.get(folder, ())):
                            breaches.append(f"{path}:{number}: includes <{target}>: src/{folder} does not use Qt")
                        continue
                    if "/" not in target:
                        continue
                    used = target.rsplit("/", 1)[0]
                    if used not in USES:
                        continue
                    if used not in allowed:
                        breaches.append(f"{path}:{number}: includes {target}: src/{folder} may not use src/{used}")
        cmake = os.path.join(dirpath, "CMakeLists.txt")
        if os.path.exists(cmake):
            with open(cmake, encoding="utf-8") as f:
                text = f.read()
            for m in LIBRARY.finditer(text):
                for dep in m.group(2).split():
                    if dep in libraries and libraries[dep] not in allowed:
                        breaches.append(f"src/{folder}/CMakeLists.txt: links {dep}: src/{folder} may not use "
                                        f"src/{libraries[dep]}")
    for b in breaches:
        print(b)
    print(f"layers: {files} files, {includes} includes, {len(breaches)} breaches")
    return 1 if breaches or files == 0 else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
