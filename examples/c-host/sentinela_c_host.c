/*
 * A host without Qt: records one run of a process through a connection the library opens
 * itself from a log name, the way the command line names a log.
 *
 *   sentinela_c_host LOG [DESCRIPTION]
 *
 *   LOG   sqlite:/var/log/integracao.db, postgresql://usuario@servidor:5432/banco,
 *         firebird://SYSDBA@servidor:3050//var/log/log.fdb (the password from SENTINELA_SENHA)
 *
 * Prints the run's number; on a failure prints the library's reason and exits 1. Built with
 * nothing but the library:  cc sentinela_c_host.c $(pkg-config --cflags --libs sentinela)
 */
#include <sentinela.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* UTF-8 to zero-terminated UTF-16, as the library takes texts; the caller frees it. */
static char16_t* utf16(const char* text)
{
    size_t length = strlen(text);
    char16_t* out = malloc((length + 1) * sizeof(char16_t) * 2);
    size_t n = 0;
    if (!out)
        return NULL;
    for (size_t i = 0; i < length;) {
        unsigned char c = (unsigned char)text[i];
        uint32_t code = c;
        size_t more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (more)
            code = c & (0x3F >> more);
        for (size_t k = 1; k <= more && i + k < length; ++k)
            code = (code << 6) | ((unsigned char)text[i + k] & 0x3F);
        i += more + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            out[n++] = (char16_t)(0xD800 + (code >> 10));
            out[n++] = (char16_t)(0xDC00 + (code & 0x3FF));
        } else {
            out[n++] = (char16_t)code;
        }
    }
    out[n] = 0;
    return out;
}

/* Prints a UTF-16 text of the library as UTF-8. */
static void print(FILE* to, const char16_t* text)
{
    for (; text && *text; ++text) {
        uint32_t code = *text;
        if (code >= 0xD800 && code < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[1] - 0xDC00);
            ++text;
        }
        if (code < 0x80) {
            fputc((int)code, to);
        } else if (code < 0x800) {
            fputc((int)(0xC0 | (code >> 6)), to);
            fputc((int)(0x80 | (code & 0x3F)), to);
        } else if (code < 0x10000) {
            fputc((int)(0xE0 | (code >> 12)), to);
            fputc((int)(0x80 | ((code >> 6) & 0x3F)), to);
            fputc((int)(0x80 | (code & 0x3F)), to);
        } else {
            fputc((int)(0xF0 | (code >> 18)), to);
            fputc((int)(0x80 | ((code >> 12) & 0x3F)), to);
            fputc((int)(0x80 | ((code >> 6) & 0x3F)), to);
            fputc((int)(0x80 | (code & 0x3F)), to);
        }
    }
}

/* Whether the last call failed; if so, says why on the error output. */
static int failed(const char* what)
{
    const char16_t* error = SentinelaUltimoErro();
    if (!error || !*error)
        return 0;
    fprintf(stderr, "sentinela_c_host: %s: ", what);
    print(stderr, error);
    fputc('\n', stderr);
    return 1;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "uso: sentinela_c_host LOG [DESCRICAO]\n");
        return 2;
    }
    char16_t* name = utf16(argv[1]);
    char16_t* description = utf16(argc > 2 ? argv[2] : "Exemplo em C");
    int status = 1;
    SentinelaConexao* log = SentinelaAbreConexao(name, NULL);
    if (!log) {
        failed("SentinelaAbreConexao");
        goto done;
    }
    int32_t run = IncluiProcesso(log, u"C_HOST", u"exemplo", description);
    if (run < 0 || failed("IncluiProcesso"))
        goto close;
    int32_t sequence = 1;
    GravaOcorrenciaLog(log, run, &sequence, description, u"N", u"S", u"N");
    if (failed("GravaOcorrenciaLog"))
        goto close;
    EncerraProcesso(log, run, u"C");
    if (failed("EncerraProcesso"))
        goto close;
    printf("%d\n", run);
    status = 0;
close:
    SentinelaFechaConexao(log);
    if (failed("SentinelaFechaConexao"))
        status = 1;
done:
    free(name);
    free(description);
    return status;
}
