#!/usr/bin/env python3
"""The rooms of the tree and the arrows between them, checked.

A room is a folder the top CMakeLists.txt adds (add_subdirectory), or a library that file builds
from sources of its own (the shared library); the order of the file is the order of the rooms,
lowest first. The rooms of one top-level folder (windows/search, windows/monitor, ...)
make the house's room of that name, and stand together in the order. A file belongs to the room
of the longest folder that holds it. Every #include "..." of a source or header of a room is
resolved the way the build resolves it (beside the file, else the one file of the tree with that
name) and the check fails when

  - a room includes a file of a room listed after it (an arrow back up);
  - rooms include each other, directly or round a circle, or top-level folders do;
  - the rooms of a top-level folder are not listed one after the other;
  - a room of SENTINELA_ROOMS_WITHOUT_WIDGETS (a set() of the top CMakeLists.txt) includes a header
    of Qt's widgets, GUI or printing modules, or its CMakeLists.txt links one of them;
  - a room's CMakeLists.txt links a library that a room listed after it defines;
  - a source file of the product lies in no room, or a quoted include names two files of the tree.

tests/, bench/, fuzz/ and examples/ (hosts of the C interface) stand above every room and are
not checked. The folder include/ (the C interface) is below every room.

    scripts/check-rooms.py [--root DIR] [--qt-include DIR]
    scripts/check-rooms.py --self-test

Prints one line per fault and exits 1 when there is any; 0 and a summary line otherwise.
"""

import argparse
import os
import re
import shutil
import sys
import tempfile

SOURCE_ENDINGS = ('.h', '.hpp', '.c', '.cc', '.cpp')
OUTSIDE = ('tests', 'bench', 'fuzz', 'examples', 'build', '.git', 'docs', 'scripts', 'cmake', 'out')
INTERFACE = 'include'
WIDGET_MODULES = ('QtWidgets', 'QtGui', 'QtPrintSupport')
WIDGET_TARGETS = re.compile(r'Qt6?::(Widgets|Gui|PrintSupport)\b')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def strip_cmake_comments(text):
    return '\n'.join(re.sub(r'#.*', '', line) for line in text.splitlines())


def cmake_calls(text, command):
    """The argument lists of every call of a command, in order."""
    pattern = re.compile(r'\b' + command + r'\s*\(([^)]*)\)', re.IGNORECASE)
    return [m.group(1).split() for m in pattern.finditer(strip_cmake_comments(text))]


class Room:
    def __init__(self, index, name, folder=None, files=(), group=None):
        self.index = index
        self.name = name
        self.folder = folder
        self.files = set(files)
        self.targets = set()
        # The top-level folder the room is part of (a top file's library: its own).
        self.group = group or (folder.split('/')[0] + '/' if folder else name)


def read_rooms(root):
    """The rooms of the top CMakeLists.txt in its order, and the rooms without widgets."""
    with open(os.path.join(root, 'CMakeLists.txt'), encoding='utf-8') as f:
        text = strip_cmake_comments(f.read())
    rooms = [Room(0, INTERFACE + '/', INTERFACE)]
    calls = re.compile(r'\b(add_subdirectory|add_library|add_executable)\s*\(([^)]*)\)', re.IGNORECASE)
    for m in calls.finditer(text):
        args = m.group(2).split()
        if not args:
            continue
        if m.group(1).lower() == 'add_subdirectory':
            folder = args[0].strip('"').rstrip('/')
            if folder.split('/')[0] in OUTSIDE:
                continue
            rooms.append(Room(len(rooms), folder + '/', folder))
        else:
            files = [a for a in args[1:] if a.endswith(SOURCE_ENDINGS)]
            if files:
                room = Room(len(rooms), args[0] + ' (top CMakeLists.txt)', None, files, args[0])
                room.targets.add(args[0])
                rooms.append(room)
    without = set()
    for args in cmake_calls(text, 'set'):
        if args and args[0] == 'SENTINELA_ROOMS_WITHOUT_WIDGETS':
            without.update(a.rstrip('/') for a in args[1:])
    return rooms, without


def product_files(root):
    found = []
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        top = rel.split(os.sep)[0]
        if top in OUTSIDE or top.startswith('build'):
            dirs[:] = []
            continue
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_ENDINGS):
                found.append(os.path.normpath(os.path.join(rel, name)).replace(os.sep, '/'))
    return found


def room_of(path, rooms):
    for room in rooms:
        if path in room.files:
            return room
    best = None
    for room in rooms:
        if room.folder and (path.startswith(room.folder + '/')):
            if best is None or len(room.folder) > len(best.folder):
                best = room
    return best


def widget_headers(qt_include):
    names = set()
    for module in WIDGET_MODULES:
        folder = os.path.join(qt_include, module)
        if os.path.isdir(folder):
            names.add(module)
            names.update(n for n in os.listdir(folder) if not n.endswith('_p.h'))
    for module in ('QtCore', 'QtSql', 'QtNetwork', 'QtXml'):
        folder = os.path.join(qt_include, module)
        if os.path.isdir(folder):
            names.difference_update(os.listdir(folder))
    return names


def check(root, qt_include=None):
    faults = []
    rooms, without = read_rooms(root)
    files = product_files(root)
    by_name = {}
    for path in files:
        by_name.setdefault(os.path.basename(path), []).append(path)
    owner = {}
    for path in files:
        room = room_of(path, rooms)
        if room is None:
            faults.append(f'{path}: in no room of the top CMakeLists.txt')
        else:
            owner[path] = room

    qt_widgets = widget_headers(qt_include) if qt_include else set()
    edges = {}
    for path, room in owner.items():
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            lines = f.read().splitlines()
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.groups()
            if kind == '<':
                first = name.split('/')[0]
                if room.folder in without and (first in qt_widgets or name in qt_widgets):
                    faults.append(f'{path}:{number}: {room.name} holds no widget, but includes <{name}>')
                continue
            beside = os.path.normpath(os.path.join(os.path.dirname(path), name)).replace(os.sep, '/')
            if beside in owner:
                target = beside
            else:
                candidates = [p for p in by_name.get(os.path.basename(name), []) if p.endswith(name)]
                if len(candidates) > 1:
                    faults.append(f'{path}:{number}: "{name}" names {", ".join(candidates)}')
                    continue
                if not candidates or candidates[0] not in owner:
                    continue  # generated, or outside the product
                target = candidates[0]
            other = owner[target]
            if other is room:
                continue
            edges.setdefault(room.index, {}).setdefault(other.index, f'{path}:{number}')
            if other.index > room.index:
                faults.append(f'{path}:{number}: {room.name} includes {target} of {other.name}, a room above it')

    # Circles between rooms (each one also has an arrow back up, named above).
    for circle in circles(edges):
        names = ' -> '.join(rooms[i].name for i in circle + [circle[0]])
        faults.append(f'rooms in a circle: {names}')

    # The top-level folders: their rooms together, and no circle between them.
    groups = []
    for room in rooms:
        if not groups or groups[-1] != room.group:
            if room.group in groups:
                between = [r.name for r in rooms if r.index < room.index and r.group not in (room.group,)
                           and r.index > max(o.index for o in rooms if o.group == room.group and o.index < room.index)]
                faults.append(f'{room.name} is listed apart from the other rooms of {room.group} '
                              f'(after {", ".join(between)})')
            groups.append(room.group)
    group_index = {g: i for i, g in enumerate(dict.fromkeys(r.group for r in rooms))}
    group_names = list(group_index)
    group_edges = {}
    for a, targets in edges.items():
        for b in targets:
            ga, gb = group_index[rooms[a].group], group_index[rooms[b].group]
            if ga != gb:
                group_edges.setdefault(ga, {})[gb] = True
    for circle in circles(group_edges):
        names = ' -> '.join(group_names[i] for i in circle + [circle[0]])
        faults.append(f'top-level folders in a circle: {names}')

    # What each room's CMakeLists.txt defines and links.
    defined = {}
    for room in rooms:
        for target in room.targets:
            defined[target] = room
    links = []
    for room in rooms:
        if not room.folder or room.folder == INTERFACE:
            continue
        cmake = os.path.join(root, room.folder, 'CMakeLists.txt')
        if not os.path.exists(cmake):
            faults.append(f'{room.folder}/: the top CMakeLists.txt adds it, but it has no CMakeLists.txt')
            continue
        with open(cmake, encoding='utf-8') as f:
            text = f.read()
        for command in ('add_library', 'add_executable'):
            for args in cmake_calls(text, command):
                if args:
                    room.targets.add(args[0])
                    defined[args[0]] = room
        for args in cmake_calls(text, 'target_link_libraries'):
            links.append((room, args))
        if room.folder in without:
            for number, line in enumerate(strip_cmake_comments(text).splitlines(), 1):
                if WIDGET_TARGETS.search(line):
                    faults.append(f'{room.folder}/CMakeLists.txt:{number}: {room.name} holds no widget, but links '
                                  f'{WIDGET_TARGETS.search(line).group(0)}')
    with open(os.path.join(root, 'CMakeLists.txt'), encoding='utf-8') as f:
        for args in cmake_calls(f.read(), 'target_link_libraries'):
            if args and args[0] in defined:
                links.append((defined[args[0]], args))
    for room, args in links:
        for name in args[1:]:
            other = defined.get(name)
            if other is not None and other.index > room.index:
                faults.append(f'{room.name} links {name} of {other.name}, a room above it')

    for folder in without:
        if not any(r.folder == folder for r in rooms):
            faults.append(f'SENTINELA_ROOMS_WITHOUT_WIDGETS names {folder}, which is no room')
    return faults, rooms, files


def circles(edges):
    """The strongly connected groups of more than one room (Tarjan)."""
    index, low, stack, on, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in edges.get(v, {}):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def self_test():
    """A small tree with one fault of each kind, and the same tree mended."""
    def tree(files):
        root = tempfile.mkdtemp(prefix='rooms-')
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w', encoding='utf-8') as f:
                f.write(text)
        return root

    qt = tempfile.mkdtemp(prefix='qt-')
    os.makedirs(os.path.join(qt, 'QtWidgets'))
    open(os.path.join(qt, 'QtWidgets', 'QWidget'), 'w').close()
    base = {
        'CMakeLists.txt': 'set(SENTINELA_ROOMS_WITHOUT_WIDGETS low)\nadd_subdirectory(low)\n'
                          'add_subdirectory(high)\nadd_library(Top SHARED top/Top.cpp)\n'
                          'target_link_libraries(Top PRIVATE high_lib)\n',
        'low/CMakeLists.txt': 'add_library(low_lib STATIC Low.cpp)\n',
        'low/Low.h': '#pragma once\n',
        'low/Low.cpp': '#include "Low.h"\n#include <QString>\n',
        'high/CMakeLists.txt': 'add_library(high_lib STATIC High.cpp)\ntarget_link_libraries(high_lib low_lib)\n',
        'high/High.h': '#pragma once\n#include "Low.h"\n',
        'high/High.cpp': '#include "High.h"\n#include <QWidget>\n',
        'top/Top.cpp': '#include "High.h"\n',
    }
    faults = {
        'an arrow back up and its circle': {'low/Low.cpp': '#include "Low.h"\n#include "High.h"\n'},
        'a widget in a room without widgets': {'low/Low.cpp': '#include "Low.h"\n#include <QWidget>\n'},
        'a widget library linked by a room without widgets':
            {'low/CMakeLists.txt': 'add_library(low_lib STATIC Low.cpp)\ntarget_link_libraries(low_lib Qt6::Widgets)\n'},
        'a library of a room above': {'low/CMakeLists.txt': 'add_library(low_lib STATIC Low.cpp)\n'
                                                              'target_link_libraries(low_lib high_lib)\n'},
        'a file in no room': {'loose/Loose.cpp': '\n'},
        'a folder whose rooms stand apart, in a circle with another':
            {'CMakeLists.txt': 'add_subdirectory(low)\nadd_subdirectory(high)\nadd_subdirectory(low/dialog)\n',
             'low/dialog/CMakeLists.txt': 'add_library(dialog_lib STATIC Dialog.cpp)\n',
             'low/dialog/Dialog.cpp': '#include "High.h"\n'},
        'a header name twice': {'high/Low.h': '#pragma once\n', 'top/Top.cpp': '#include "Low.h"\n'},
        'the top file\'s library including a room above it':
            {'CMakeLists.txt': 'add_subdirectory(low)\nadd_library(Top SHARED top/Top.cpp)\nadd_subdirectory(high)\n'},
    }
    failures = []
    roots = []
    try:
        root = tree(base)
        roots.append(root)
        found, _, _ = check(root, qt)
        if found:
            failures.append('the sound tree: ' + '; '.join(found))
        for what, change in faults.items():
            root = tree({**base, **change})
            roots.append(root)
            found, _, _ = check(root, qt)
            if not found:
                failures.append(f'{what}: not found')
    finally:
        for root in roots + [qt]:
            shutil.rmtree(root, ignore_errors=True)
    for failure in failures:
        print('self-test: ' + failure)
    if not failures:
        print(f'self-test: the sound tree passes, and each of {len(faults)} faults is found')
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--root', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    parser.add_argument('--qt-include', help="Qt's header folder (holds QtWidgets/, QtGui/)")
    parser.add_argument('--self-test', action='store_true')
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    root = os.path.abspath(args.root)
    faults, rooms, files = check(root, args.qt_include)
    for fault in faults:
        print(fault)
    if faults:
        print(f'{len(faults)} fault(s) in the rooms of {root}')
        return 1
    print(f'{len(rooms)} rooms, {len(files)} files: every include and link goes down, no circle')
    return 0


if __name__ == '__main__':
    sys.exit(main())
