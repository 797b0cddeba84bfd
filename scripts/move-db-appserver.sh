#!/usr/bin/env bash
# The last step of lifting connection/ apart: the access layer becomes db/ and the
# application-server client appserver/, with their tests (tests/db/, tests/appserver/). Run it
# once, from a clean checkout, after the work on those folders is merged:
#
#   scripts/move-db-appserver.sh            # moves, mends every path, then checks the rooms
#   cmake -S . -B build/release && cmake --build build/release -j8 && ctest --test-dir build/release -j8
#
# What it does: git mv of the four folders; in every tracked text file, each path that names
# them (connection/access, connection/appserver) and each test name (connection.access.*,
# connection.appserver.*) the new way; the "to move" notes of the top CMakeLists.txt and
# docs/architecture.md taken out; the include folder tests/search that the application-server
# tests no longer need (their fixture is in tests/common); and this script, a step made once. The
# files of the moved folders keep their names, and the code includes them by name: no #include
# changes. Nothing is committed.
set -euo pipefail
cd "$(dirname "$0")/.."

for folder in connection/access connection/appserver tests/connection/access tests/connection/appserver; do
  [ -d "$folder" ] || { echo "move-db-appserver: $folder is not there (moved already?)" >&2; exit 1; }
done
for folder in db appserver tests/db tests/appserver; do
  [ ! -e "$folder" ] || { echo "move-db-appserver: $folder is there already" >&2; exit 1; }
done
if ! git diff --quiet HEAD --; then
  echo "move-db-appserver: the working tree has changes; commit or stash them first" >&2
  exit 1
fi

git mv connection/access db
git mv connection/appserver appserver
git mv tests/connection/access tests/db
git mv tests/connection/appserver tests/appserver
rmdir connection tests/connection 2> /dev/null || {
  echo "move-db-appserver: connection/ or tests/connection/ still holds files:" >&2
  find connection tests/connection -type f >&2
  exit 1
}

# Every tracked text file that names the old folders or the old test names.
mapfile -t files < <(git grep -I -l -E 'connection/(access|appserver)|connection\.(access|appserver)\.' \
                       -- ':!scripts/move-db-appserver.sh' || true)
python3 - "${files[@]}" << 'EOF'
import re
import sys

# A path that a column of blanks follows (a table in a comment) keeps the column where it was.
renames = [
    (re.compile(r'connection/access(?=  )'), 'db' + ' ' * (len('connection/access') - len('db'))),
    (re.compile(r'connection/appserver(?=  )'), 'appserver' + ' ' * (len('connection/appserver') - len('appserver'))),
    (re.compile(r'connection/access'), 'db'),
    (re.compile(r'connection/appserver'), 'appserver'),
    (re.compile(r'\bconnection\.access\.'), 'db.'),
    (re.compile(r'\bconnection\.appserver\.'), 'appserver.'),
]
for path in sys.argv[1:]:
    with open(path, encoding='utf-8') as f:
        text = f.read()
    new = text
    for pattern, replacement in renames:
        new = pattern.sub(replacement, new)
    if new != text:
        with open(path, 'w', encoding='utf-8') as f:
            f.write(new)
        print(f'  paths mended: {path}')
EOF

# The notes that said the move was still to come, and what the tests no longer need.
python3 - << 'EOF'
import re
import sys

def edit(path, changes, required=True):
    with open(path, encoding='utf-8') as f:
        text = f.read()
    for old, new in changes:
        if isinstance(old, re.Pattern):
            text, n = old.subn(new, text)
        else:
            n = text.count(old)
            text = text.replace(old, new)
        if n == 0:
            message = f'move-db-appserver: {path}: not found: {old if isinstance(old, str) else old.pattern}'
            if required:
                sys.exit(message)
            print(message + ' (left as it is)')
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)

edit('CMakeLists.txt', [
    (re.compile(r'\n#\s+\[to move: appserver/\]'), ''),
    (re.compile(r' +\[to move: db/\]'), ''),
    (re.compile(r'# The two rooms marked "to move".*?\n#.*?\n'), ''),
])
edit('docs/architecture.md', [
    (re.compile(r' \(to move: `(db|appserver)/`\)'), ''),
    (re.compile(r'\n<!-- to move -->.*?<!-- /to move -->\n', re.S), '\n'),
], required=False)
edit('tests/appserver/CMakeLists.txt', [
    (re.compile(r'target_include_directories\(test_pesquisa_datasnap PRIVATE \$\{PROJECT_SOURCE_DIR\}/tests/search\)\n'), ''),
], required=False)
EOF

# A step made once: the script goes with the folders it moved.
git rm -q scripts/move-db-appserver.sh

echo "Moved: connection/access -> db/, connection/appserver -> appserver/ (and their tests)."
qt_headers=""
for qmake in qmake6 /usr/lib/qt6/bin/qmake6 /usr/lib/qt6/bin/qmake; do
  if command -v "$qmake" > /dev/null 2>&1; then qt_headers=$("$qmake" -query QT_INSTALL_HEADERS); break; fi
done
python3 scripts/check-rooms.py ${qt_headers:+--qt-include "$qt_headers"}
git status --short | sed -n '1,400p' | awk '{print "  " $0}' | head -20
echo "  ... $(git status --short | wc -l) paths changed; build and run the suite, then commit."
