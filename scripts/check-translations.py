#!/usr/bin/env python3
"""The English translation is complete and is what lupdate makes of the sources.

Runs lupdate over the sources (the list the build writes) into a copy of the translation file,
with the build's own options, and fails when

  - the copy differs from the file: a text of the sources is missing from the file (build with
    SENTINELA_UPDATE_TRANSLATIONS, or run `cmake --build BUILD --target sentinela_lupdate`, and
    write the English of the new texts);
  - the file keeps a text the sources no longer have (marked vanished: run `cmake --build BUILD
    --target sentinela_lupdate_drop_vanished`);
  - a text has no English (an unfinished or empty translation);
  - an English text lost or gained a place holder (%1, %2, ..., %n) of its Portuguese, or the
    line breaks it begins or ends with.

    scripts/check-translations.py --lupdate LUPDATE --list SOURCES.txt --ts sentinela_en.ts [-- OPTIONS]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PLACE = re.compile(r'%(\d+|n|L\d+)')


def problems_of(ts_path):
    found = []
    tree = ET.parse(ts_path)
    count = 0
    for context in tree.getroot().iter('context'):
        name = context.findtext('name')
        for message in context.iter('message'):
            count += 1
            source = message.findtext('source') or ''
            translation = message.find('translation')
            text = (translation.text or '') if translation is not None else ''
            kind = translation.get('type') if translation is not None else 'missing'
            where = f'{name}: "{source}"'
            if kind in ('unfinished', 'missing') or not text:
                found.append(f'{where} has no English')
                continue
            if kind in ('obsolete', 'vanished'):
                found.append(f'{where} is no longer in the sources')
                continue
            if sorted(PLACE.findall(source)) != sorted(PLACE.findall(text)):
                found.append(f'{where}: its English "{text}" has other place holders')
            ends = lambda t: (len(t) - len(t.lstrip('\n')), len(t) - len(t.rstrip('\n')))
            if ends(source) != ends(text):
                found.append(f'{where}: its English "{text}" begins or ends with other line breaks')
    return found, count


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--lupdate', required=True)
    parser.add_argument('--list', required=True)
    parser.add_argument('--ts', required=True)
    parser.add_argument('options', nargs=argparse.REMAINDER)
    args = parser.parse_args()
    options = [o for o in args.options if o != '--']

    problems = []
    folder = tempfile.mkdtemp(prefix='translations-')
    try:
        copy = os.path.join(folder, os.path.basename(args.ts))
        shutil.copyfile(args.ts, copy)
        run = subprocess.run([args.lupdate] + options + ['@' + args.list, '-ts', copy], capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout + run.stderr)
            print(f'lupdate failed ({run.returncode})')
            return 1
        with open(args.ts, encoding='utf-8') as f:
            kept = f.read()
        with open(copy, encoding='utf-8') as f:
            made = f.read()
        if kept != made:
            kept_sources = set(re.findall(r'<source>(.*?)</source>', kept, re.S))
            made_sources = set(re.findall(r'<source>(.*?)</source>', made, re.S))
            for source in sorted(made_sources - kept_sources):
                problems.append(f'"{source}" is in the sources, not in {os.path.basename(args.ts)}')
            for source in sorted(kept_sources - made_sources):
                problems.append(f'"{source}" is in {os.path.basename(args.ts)}, no longer in the sources')
            if not problems:
                problems.append(f'{args.ts} is not what lupdate makes of the sources (contexts or order differ)')
        found, count = problems_of(args.ts)
        problems += found
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for problem in problems:
        print(problem)
    if problems:
        print(f'{len(problems)} problem(s) in {args.ts}; build the target sentinela_lupdate and write the English')
        return 1
    print(f'{count} texts, each with its English, and the file is what lupdate makes of the sources')
    return 0


if __name__ == '__main__':
    sys.exit(main())
