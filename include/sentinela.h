/*
 * Sentinela: execution log of integration processes.
 *
 * The C interface of libSentinela.so.1 / Sentinela.dll. A host registers a run, writes its
 * occurrences and closes it, in the log tables of its own database, through its own open
 * connection. No C++ exception ever leaves these functions: where an error is passed to the
 * host, the function returns normally and the message is kept as the calling thread's last
 * error (SentinelaUltimoErro). Every function clears that error on entry.
 */
#ifndef SENTINELA_H
#define SENTINELA_H

#include <stdint.h>
#ifdef __cplusplus
#include <cstddef>
#else
#include <uchar.h>
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define SENTINELA_CALL __stdcall
#else
#define SENTINELA_CALL
#endif

#if defined(_WIN32)
#if defined(SENTINELA_BUILDING_LIBRARY)
#define SENTINELA_API __declspec(dllexport)
#else
#define SENTINELA_API __declspec(dllimport)
#endif
#else
#define SENTINELA_API __attribute__((visibility("default")))
#endif

/* The version of this header: SENTINELA_VERSAO_MAIOR changes only when the interface breaks
 * (a function removed or changed; the shared object's name, libSentinela.so.N, changes with
 * it); SENTINELA_VERSAO_MENOR when functions are added; SENTINELA_VERSAO_REVISAO for fixes.
 * SentinelaVersao() says which library the host loaded. */
#define SENTINELA_VERSAO_MAIOR 1
#define SENTINELA_VERSAO_MENOR 0
#define SENTINELA_VERSAO_REVISAO 0
#define SENTINELA_VERSAO "1.0.0"
/* MAIOR * 10000 + MENOR * 100 + REVISAO, for comparisons in #if. */
#define SENTINELA_VERSAO_NUMERO (SENTINELA_VERSAO_MAIOR * 10000 + SENTINELA_VERSAO_MENOR * 100 + SENTINELA_VERSAO_REVISAO)

#ifdef __cplusplus
extern "C" {
#endif

/* The host's open database connection, one of two things:
 *
 *  - the address of the host's QSqlDatabase object, when host and library share Qt;
 *  - a connection the library opened for the host and owns (SentinelaAbreConexao), for a host
 *    without Qt (a C program, Python through ctypes, Go through cgo).
 *
 * The library tells them apart without reading through the address: it keeps the address of
 * every connection it ever opened, and any other address is a QSqlDatabase. A connection it
 * opened and SentinelaFechaConexao closed stays known as closed (a call with it fails with the
 * reason) until a later SentinelaAbreConexao hands the same address out again, as a file
 * descriptor's number is. Every export that takes a connection accepts both.
 *
 * The library works only through it, on the calling thread (Qt's rule: a connection is used on
 * one thread; a connection the library opened belongs to the thread that opened it, and a call
 * with it from another thread fails with the reason), and keeps no argument after a call.
 *
 * What it does keep, per connection and thread, is the statements it prepared on the
 * connection, so that the next call runs them again without preparing them (on Firebird,
 * also statements of its own through the Firebird client). They go when the host calls
 * SentinelaLiberaConexao, closes or reopens the connection, removes it, or ends the thread.
 * A prepared statement holds the log tables: on Firebird, changing their definition (DROP,
 * ALTER) through the same connection, or from another one, waits for them to go; release them
 * first.
 *
 * When the host has no transaction active on the connection, a registration, a statement
 * record (its occurrence and pieces) and a payload record are each written in one
 * transaction of the library's own, read committed: all of it, or none. Inside the host's
 * transaction the library writes in it and never commits or rolls it back.
 *
 * A call waits for the database, never for another thread's call: for locks, on SQLite at most
 * the connection's busy timeout for the whole call, on the servers at most 5 s for the whole call;
 * for the network (opening the connection, each statement, the commit), at most 5 s a wait, or
 * the rest of the call's time for locks if that is more: a server that does not answer in that
 * time fails the call, its link is cut, and the next call opens it again. Inside the host's own
 * transaction on a server, whose lock waits cannot be told from a silent server, a statement
 * gets 10 s more before the link is cut (the host's transaction with it). A connection whose link to its Firebird server broke is opened again by the next
 * call when the host has no transaction on it (a closed connection is opened again in any case).
 *
 * Every call that could not write what it was asked to sets the thread's last error, also the
 * writers that return nothing (GravaOcorrenciaLog, GravaSQLLog, GravaXMLLog, GravaExcecaoLog):
 * what was lost, why, and whether the failure reached the log as an exception occurrence. A text
 * longer than its column on a server is stored cut (marked at its end), and the last error of a
 * call that otherwise worked says what was cut. */
typedef struct SentinelaConexao SentinelaConexao;

/* Texts are zero-terminated UTF-16; a null pointer is the empty text. */
typedef const char16_t* SentinelaTexto;

/* The length-prefixed wide text of GravaSQLLog: the address of the first UTF-16 character,
 * with its length in bytes as a 32-bit integer at offset -4 (the form of SysAllocStringLen).
 * A null pointer is the empty text. */
typedef const char16_t* SentinelaTextoLongo;

/* One-byte Boolean: zero is false, any other value true. */
typedef unsigned char SentinelaBool;

/* Registers a run; returns its number, or -1 when it was not registered (also when its commit
 * failed). Numbers are unique across host processes on logs whose tables have the keys of
 * the shipped DDL. When no number is left below 2147483648, -1 with the last error set. */
SENTINELA_API int32_t SENTINELA_CALL IncluiProcesso(SentinelaConexao* Conexao, SentinelaTexto Modulo,
                                                    SentinelaTexto Configuracao, SentinelaTexto Descricao);

/* Stores an XML payload (and its occurrence when GravaOcorrenciaTambem); the counter is taken by value. */
SENTINELA_API void SENTINELA_CALL GravaXMLLog(SentinelaConexao* Conexao, int32_t Processo, int32_t Sequencia,
                                              SentinelaTexto EntradaSaida, SentinelaTexto Descricao,
                                              SentinelaTexto Texto, SentinelaBool GravaOcorrenciaTambem);

/* Closes a run with its status (E when the run has an error occurrence). */
SENTINELA_API void SENTINELA_CALL EncerraProcesso(SentinelaConexao* Conexao, int32_t Processo, SentinelaTexto Status);

/* Records an exception occurrence "ERRO - Exceção: " + Mensagem and advances the counter. */
SENTINELA_API void SENTINELA_CALL GravaExcecaoLog(SentinelaConexao* Conexao, int32_t Processo, int32_t* Sequencia,
                                                  SentinelaTexto Mensagem);

/* Stores an SQL statement in pieces of 3990 characters (and its occurrence when asked). */
SENTINELA_API void SENTINELA_CALL GravaSQLLog(SentinelaConexao* Conexao, int32_t Processo, int32_t* Sequencia,
                                              SentinelaTexto Descricao, SentinelaTextoLongo Texto,
                                              SentinelaBool GravaOcorrenciaTambem);

/* Writes one occurrence; Tipo E, N, S, X; EntradaSaida E, S; Detalhado S, N. A failed insert
 * goes to the trace file and an exception occurrence; a call that would need a number past
 * 2147483647 writes nothing, leaves the counter and sets the last error (as the other
 * writers do). */
SENTINELA_API void SENTINELA_CALL GravaOcorrenciaLog(SentinelaConexao* Conexao, int32_t Processo, int32_t* Sequencia,
                                                     SentinelaTexto Descricao, SentinelaTexto Tipo,
                                                     SentinelaTexto EntradaSaida, SentinelaTexto Detalhado);

/* Opens a connection of the library's own to a log, named as the command line names it:
 *
 *   sqlite:CAMINHO                                          an SQLite file (a bare path too)
 *   firebird://[USUARIO[:SENHA]@]SERVIDOR[:PORTA]/BANCO     an alias, or an absolute path after
 *                                                           a second slash (...:3050//var/log.fdb)
 *   postgresql://[USUARIO[:SENHA]@]SERVIDOR[:PORTA]/BANCO   (postgres:// too)
 *
 * User and password may be percent-encoded; without a user, SENTINELA_USUARIO, then SYSDBA or
 * postgres. The password: Senha when not null, else the one in the name, else the environment
 * variable SENTINELA_SENHA. The log must exist and hold the log tables (`sentinela apply LOG`
 * creates them). Qt's driver of the kind (QSQLITE, QIBASE, QPSQL) must be installed. A server
 * that does not answer is given up after 10 s.
 *
 * Returns the connection, which belongs to the calling thread: pass it to every recording call
 * (and AbreConsulta) made on that thread, and close it there with SentinelaFechaConexao. Null,
 * with the last error set, when it cannot be opened. */
SENTINELA_API SentinelaConexao* SENTINELA_CALL SentinelaAbreConexao(SentinelaTexto NomeDoLog, SentinelaTexto Senha);

/* Closes a connection SentinelaAbreConexao opened, on its thread, and frees it; null is ignored.
 * Anything else (a QSqlDatabase, a connection closed already, another thread's) is left alone,
 * with the last error set. */
SENTINELA_API void SENTINELA_CALL SentinelaFechaConexao(SentinelaConexao* Conexao);

/* The version of the library the host loaded and its build stamp: "1.0.0 (30/12/2026 - 14:05)".
 * A constant of the library, valid while it is loaded. */
SENTINELA_API SentinelaTexto SENTINELA_CALL SentinelaVersao(void);

/* Frees what the library keeps for the connection on the calling thread (see SentinelaConexao).
 * Call it on the thread that records on the connection, when none of its calls is running;
 * a null connection is ignored. Recording on the connection afterwards keeps working. */
SENTINELA_API void SENTINELA_CALL SentinelaLiberaConexao(SentinelaConexao* Conexao);

/* The local journal ("diário local"): with it on, a record the log cannot take now (its server
 * is down or did not answer within the call's bound, SQLite stayed busy past its wait, the
 * database's disk is full) is appended to a journal file beside the host program instead
 * (Sentinela_<kind>_<16 hex digits>.journal, one per log database), written to the disk before
 * the call returns, and the call succeeds. The next calls on that log write the journal into it,
 * in order, once (a second at most each, before their own record), and remove the file when it
 * is empty; `sentinela journal` shows a journal and writes it into its log.
 *
 * A run registered while the log cannot be written gets a provisional number from 2013265920
 * up, which no run of the log has; when the journal reaches the log, the run takes the log's
 * next number, its records follow it, and this process's later calls with the provisional number
 * write under the real one. A record that cannot go to the journal either fails as without it
 * (the last error says both reasons). Inside the host's own transaction a record is written in
 * that transaction as always; it goes to the journal only when the log cannot be written.
 *
 * Off unless asked for: by the environment variable SENTINELA_JOURNAL ("1" or "sim": on, beside
 * the program; a folder: on, there; "0": off), or by this call, which wins over the variable.
 * Pasta: the journals' folder (null or empty: the host program's). */
SENTINELA_API void SENTINELA_CALL SentinelaDiarioLocal(SentinelaBool Ativo, SentinelaTexto Pasta);

/* The host's remote-server link and application-server client proxy, for the "DATASNAP"
 * technology of the search window. Both are made by the library (SentinelaCriaServidorRemoto,
 * SentinelaCriaConexaoSC) and freed by it (SentinelaLibera...). */
typedef struct SentinelaRemoteServer SentinelaRemoteServer;
typedef struct SentinelaConexaoSC SentinelaConexaoSC;

/* Opens the search window modally on the host's connection (or, when Tecnologia is exactly
 * "DATASNAP", on its remote server, which must have been made on the calling thread). Modulo and
 * Processos: the host's own modules and process descriptions, each list separated by ";".
 * Returns when the window has closed. */
SENTINELA_API void SENTINELA_CALL AbreConsulta(SentinelaConexao* Conexao, SentinelaTexto Modulo, SentinelaTexto Processos,
                                               SentinelaTexto Tecnologia, SentinelaRemoteServer* RemoteServer,
                                               SentinelaConexaoSC* ConexaoSC);

/* The library's menu entry, "ONDMenu|Monitor Log de Execução": a constant text of the library. */
SENTINELA_API SentinelaTexto SENTINELA_CALL ONDMenu(void);

/* The window calls below (AbreConsulta, ONDAbreMenu and the application-server link) live in
 * the windows' library, libSentinelaJanelas.so.1, which the first of them loads from beside
 * this one (a host that only records never loads Qt's widgets). When it cannot be loaded, the
 * call does nothing and says why as the last error (null or 0 where it returns something). */

/* The action of the menu entry: shows the live monitor modally on the calling thread. */
SENTINELA_API void SENTINELA_CALL ONDAbreMenu(void);

/* A link to the product's application server at Host:Porta (HTTPS when Tls), with basic
 * authentication when Usuario is not empty, every call limited to TempoLimiteMs milliseconds
 * (a default of 30 s when 0 or less). Nothing is sent until a call needs the server. Returns
 * null, with the last error set, when it cannot be made.
 *
 * A password is never sent without TLS through this function: with Tls 0, a Usuario with a
 * Senha gives null and the reason as the last error. A host that must send it over plain HTTP
 * says so with SentinelaCriaServidorRemotoEx and SENTINELA_PERMITE_SENHA_SEM_TLS; a host whose
 * server has a certificate of the company's own authority passes that authority there.
 *
 * The link belongs to the thread that made it: SentinelaCriaConexaoSC, AbreConsulta and
 * SentinelaLiberaServidorRemoto with it must come from that thread. From another thread they
 * fail with the last error set, and a link or proxy is then not freed (free it on its thread;
 * once that thread has ended, any thread may free it). */
SENTINELA_API SentinelaRemoteServer* SENTINELA_CALL SentinelaCriaServidorRemoto(SentinelaTexto Host, int32_t Porta,
                                                                              SentinelaBool Tls, SentinelaTexto Usuario,
                                                                              SentinelaTexto Senha, int32_t TempoLimiteMs);

/* Option bits of SentinelaCriaServidorRemotoEx. */
/* Sends Usuario and Senha also without TLS, in the clear, on every call. */
#define SENTINELA_PERMITE_SENHA_SEM_TLS 0x1u

/* As SentinelaCriaServidorRemoto, and besides: AutoridadeCertificadora, the certificate
 * authority (or authorities) the link trusts besides the system's, as PEM text (beginning with
 * "-----BEGIN") or as the path of a PEM or DER file; null or empty for the system's alone, and
 * only with Tls. Opcoes: SENTINELA_PERMITE_SENHA_SEM_TLS or 0; other bits are refused. */
SENTINELA_API SentinelaRemoteServer* SENTINELA_CALL SentinelaCriaServidorRemotoEx(
    SentinelaTexto Host, int32_t Porta, SentinelaBool Tls, SentinelaTexto Usuario, SentinelaTexto Senha,
    int32_t TempoLimiteMs, SentinelaTexto AutoridadeCertificadora, uint32_t Opcoes);
/* The HTTP proxy of a link's later calls (call it on the link's thread). Proxy: the proxy's URL,
 * "http://host:port" (port 1080 when not given; Usuario and Senha, when not null, instead of
 * credentials in the URL, sent as Basic Proxy-Authorization); an empty text for no proxy at all;
 * null for the environment's (http_proxy for plain HTTP, https_proxy for TLS, both bypassed for
 * the names of no_proxy and for loopback addresses), which is what a link without this call
 * uses. What this call sets wins over the environment. A link with TLS goes through the proxy's
 * CONNECT tunnel, its certificate still checked against Host. Returns 1, or 0 with the last
 * error set for a URL that is no HTTP proxy's, a null link or another thread. */
SENTINELA_API SentinelaBool SENTINELA_CALL SentinelaDefineProxyServidorRemoto(SentinelaRemoteServer* RemoteServer,
                                                                             SentinelaTexto Proxy, SentinelaTexto Usuario,
                                                                             SentinelaTexto Senha);
/* Frees a link (null is ignored). Free the proxies made on it first. */
SENTINELA_API void SENTINELA_CALL SentinelaLiberaServidorRemoto(SentinelaRemoteServer* RemoteServer);
/* The application-server client proxy over a link; null, with the last error set, without one
 * or on another thread than the link's. Free it on that thread too. */
SENTINELA_API SentinelaConexaoSC* SENTINELA_CALL SentinelaCriaConexaoSC(SentinelaRemoteServer* RemoteServer);
SENTINELA_API void SENTINELA_CALL SentinelaLiberaConexaoSC(SentinelaConexaoSC* ConexaoSC);

/* The message of the last error this thread's previous call passed to the host, or the empty
 * text. Valid until the thread's next call into the library. */
SENTINELA_API SentinelaTexto SENTINELA_CALL SentinelaUltimoErro(void);

/* Makes a length-prefixed wide text from Comprimento UTF-16 characters (Texto may be null when
 * Comprimento is 0); returns null when memory runs out. Free it with SentinelaLiberaTextoLongo. */
SENTINELA_API char16_t* SENTINELA_CALL SentinelaAlocaTextoLongo(const char16_t* Texto, int32_t Comprimento);
SENTINELA_API void SENTINELA_CALL SentinelaLiberaTextoLongo(char16_t* Texto);

#ifdef __cplusplus
}
#endif

#endif /* SENTINELA_H */
