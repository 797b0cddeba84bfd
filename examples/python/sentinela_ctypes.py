#!/usr/bin/env python3
"""A host without Qt, in Python through ctypes: records one run of a process through a
connection the library opens itself from a log name.

    python3 sentinela_ctypes.py LOG [DESCRIPTION]

LOG is named as the command line names it (sqlite:PATH, postgresql://user@server:5432/db,
firebird://SYSDBA@server:3050//var/log/log.fdb; the password from SENTINELA_SENHA). The library
is libSentinela.so.1 from the loader's path, or the file SENTINELA_BIBLIOTECA names. Prints the
run's number; on a failure prints the library's reason and exits 1.
"""
import ctypes
import os
import sys


def text(value):
    """A Python string as the library takes texts: zero-terminated UTF-16."""
    return ctypes.create_string_buffer(value.encode("utf-16-le") + b"\0\0")


def read(address):
    """A zero-terminated UTF-16 text of the library as a Python string."""
    if not address:
        return ""
    units = bytearray()
    while True:
        unit = ctypes.string_at(address + len(units), 2)
        if unit == b"\0\0":
            return units.decode("utf-16-le")
        units += unit


class Sentinela:
    def __init__(self, path):
        lib = ctypes.CDLL(path)
        lib.SentinelaAbreConexao.restype = ctypes.c_void_p
        lib.SentinelaAbreConexao.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        lib.SentinelaFechaConexao.argtypes = [ctypes.c_void_p]
        lib.SentinelaUltimoErro.restype = ctypes.c_void_p
        lib.SentinelaVersao.restype = ctypes.c_void_p
        lib.IncluiProcesso.restype = ctypes.c_int32
        lib.IncluiProcesso.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p]
        lib.GravaOcorrenciaLog.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.POINTER(ctypes.c_int32),
                                           ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p]
        lib.EncerraProcesso.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.c_char_p]
        self.lib = lib

    def check(self, what):
        error = read(self.lib.SentinelaUltimoErro())
        if error:
            raise RuntimeError(f"{what}: {error}")

    def version(self):
        return read(self.lib.SentinelaVersao())


def main():
    if len(sys.argv) < 2:
        print("uso: sentinela_ctypes.py LOG [DESCRICAO]", file=sys.stderr)
        return 2
    description = sys.argv[2] if len(sys.argv) > 2 else "Exemplo em Python"
    s = Sentinela(os.environ.get("SENTINELA_BIBLIOTECA", "libSentinela.so.1"))
    log = s.lib.SentinelaAbreConexao(text(sys.argv[1]), None)
    try:
        s.check("SentinelaAbreConexao")
        run = s.lib.IncluiProcesso(log, text("PY_HOST"), text("exemplo"), text(description))
        s.check("IncluiProcesso")
        sequence = ctypes.c_int32(1)
        s.lib.GravaOcorrenciaLog(log, run, ctypes.byref(sequence), text(description), text("N"), text("S"), text("N"))
        s.check("GravaOcorrenciaLog")
        s.lib.EncerraProcesso(log, run, text("C"))
        s.check("EncerraProcesso")
    except RuntimeError as error:
        print(f"sentinela_ctypes.py: {error}", file=sys.stderr)
        return 1
    finally:
        if log:
            s.lib.SentinelaFechaConexao(log)
    print(run)
    return 0


if __name__ == "__main__":
    sys.exit(main())
