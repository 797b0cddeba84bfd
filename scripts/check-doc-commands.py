#!/usr/bin/env python3
"""The commands the documents give still work: every `./build/release/tools/sentinela ...` line of
the README and of docs/*.md, run in document order in a scratch folder (its own out/, its own
configuration folder, no display), must end with status 0.

  - a command on a server's log (firebird://, postgresql://) needs that server and a database of
    the reader's: it is only parsed (`--help` of its command must work), not run;
  - `tail` and `watch` follow a log until Ctrl-C: they pass when they still run after a few
    seconds, and end with status 0 on the Ctrl-C they are then sent;
  - an environment assignment in front of a command (SENTINELA_SENHA=... ) is passed to it.

    scripts/check-doc-commands.py --sentinela BUILD/tools/sentinela --root SOURCE_DIR
"""

import argparse
import glob
import os
import shlex
import signal
import subprocess
import sys
import tempfile
import time

PROGRAM = './build/release/tools/sentinela'


def commands_of(path):
    """The lines of a document that run the command: (line number, words)."""
    found = []
    with open(path, encoding='utf-8') as document:
        for number, line in enumerate(document, 1):
            if not line.startswith('    ') or PROGRAM not in line:
                continue
            text = line.strip()
            words = shlex.split(text, comments=True)
            if PROGRAM in words:
                found.append((number, words))
    return found


def run(words, program, folder, env):
    assignments = {}
    while words and '=' in words[0] and not words[0].startswith(PROGRAM):
        name, value = words[0].split('=', 1)
        assignments[name] = value
        words = words[1:]
    arguments = [program if w == PROGRAM else w for w in words]
    command_env = dict(env)
    command_env.update(assignments)
    if len(arguments) > 1 and any('://' in w for w in arguments[2:]):
        # A server's log: the reader's server and database; its command's help must hold.
        result = subprocess.run([program, arguments[1], '--help'], cwd=folder, env=command_env,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
        return result.returncode, 'help only (a server\'s log): ' + result.stderr.strip()
    if len(arguments) > 1 and arguments[1] in ('tail', 'watch'):
        process = subprocess.Popen(arguments, cwd=folder, env=command_env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        time.sleep(3)
        if process.poll() is not None:
            out, err = process.communicate()
            return process.returncode or 1, err.strip()
        process.send_signal(signal.SIGINT)
        out, err = process.communicate(timeout=60)
        return process.returncode, err.strip()
    result = subprocess.run(arguments, cwd=folder, env=command_env, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=300)
    return result.returncode, result.stderr.strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--sentinela', required=True)
    parser.add_argument('--root', required=True)
    args = parser.parse_args()
    args.sentinela = os.path.abspath(args.sentinela)
    documents = [os.path.join(args.root, 'README.md')] + sorted(glob.glob(os.path.join(args.root, 'docs', '*.md')))
    failures = 0
    ran = 0
    with tempfile.TemporaryDirectory(prefix='sentinela-doc-commands.') as folder:
        os.mkdir(os.path.join(folder, 'out'))
        env = dict(os.environ)
        env['QT_QPA_PLATFORM'] = 'offscreen'
        env['XDG_CONFIG_HOME'] = os.path.join(folder, 'config')
        env.pop('DISPLAY', None)
        env.pop('WAYLAND_DISPLAY', None)
        env.pop('SENTINELA_SENHA', None)
        for document in documents:
            for number, words in commands_of(document):
                where = '%s:%d' % (os.path.relpath(document, args.root), number)
                status, errors = run(words, args.sentinela, folder, env)
                ran += 1
                if status != 0:
                    failures += 1
                    print('%s: exit status %d: %s\n    %s' % (where, status, ' '.join(words), errors))
                else:
                    print('%s: ok: %s' % (where, ' '.join(words)))
    if ran == 0:
        print('no command found in the documents')
        return 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
