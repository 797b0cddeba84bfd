// The database clients' functions that the access layer calls on the handles of Qt's drivers
// (libpq, the Firebird client, the ODBC driver manager, SQLite), resolved when first called.
//
// The library does not link the clients: a host that records on SQLite does not load libpq, the
// Firebird client and ODBC with it. A handle of a client only exists once Qt's driver for it has
// loaded that client into the process, so the first call of one of its functions finds it there
// (dlopen with RTLD_NOLOAD) and takes the function from it: the same client, and the same copy of
// it, as the driver's. Each function is looked up once; any thread may call them.
//
// The definitions below are those of the clients' headers: the compiler checks that each one
// matches its declaration. They are hidden (the library's version script exports none of them),
// so that they never stand in for a client's own functions for anybody else in the process.

#include <ibase.h>
#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

struct Client {
    const char* soname;
    std::atomic<void*> handle{nullptr};
};

Client k_pq{"libpq.so.5"};
Client k_fb{"libfbclient.so.2"};
Client k_odbc{"libodbc.so.2"};
Client k_sqlite{"libsqlite3.so.0"};

[[noreturn]] void unavailable(const char* what, const char* name)
{
    // Only reached when a handle of a client was passed in although the client is not in the
    // process and cannot be loaded: nothing the library can go on from.
    const char* reason = dlerror();
    std::fprintf(stderr, "Sentinela: a função %s de %s não está disponível: %s\n", name, what,
                 reason ? reason : "não encontrada");
    std::abort();
}

void* resolve(Client& client, const char* name)
{
    void* handle = client.handle.load(std::memory_order_acquire);
    if (!handle) {
        handle = dlopen(client.soname, RTLD_NOW | RTLD_NOLOAD);
        if (!handle)
            handle = dlopen(client.soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            unavailable(client.soname, name);
        void* expected = nullptr;
        if (!client.handle.compare_exchange_strong(expected, handle, std::memory_order_acq_rel))
            dlclose(handle);  // another thread was first; its reference stays
        handle = client.handle.load(std::memory_order_acquire);
    }
    void* function = dlsym(handle, name);
    if (!function)
        unavailable(client.soname, name);
    return function;
}

}  // namespace

#define SENTINELA_NATIVE(LIB, RET, NAME, PARAMS, ARGS)                                      \
    extern "C" RET NAME PARAMS                                                              \
    {                                                                                       \
        using Function = RET(*) PARAMS;                                                     \
        static const Function real = reinterpret_cast<Function>(resolve(k_##LIB, #NAME));   \
        return real ARGS;                                                                   \
    }

SENTINELA_NATIVE(pq, int, PQbackendPID, (const PGconn *a0), (a0))
SENTINELA_NATIVE(pq, void, PQclear, (PGresult *a0), (a0))
SENTINELA_NATIVE(pq, char *, PQcmdTuples, (PGresult *a0), (a0))
SENTINELA_NATIVE(pq, int, PQconsumeInput, (PGconn *a0), (a0))
SENTINELA_NATIVE(pq, char *, PQerrorMessage, (const PGconn *a0), (a0))
SENTINELA_NATIVE(pq, int, PQflush, (PGconn *a0), (a0))
SENTINELA_NATIVE(pq, PGresult *, PQgetResult, (PGconn *a0), (a0))
SENTINELA_NATIVE(pq, int, PQgetisnull, (const PGresult *a0, int a1, int a2), (a0, a1, a2))
SENTINELA_NATIVE(pq, char *, PQgetvalue, (const PGresult *a0, int a1, int a2), (a0, a1, a2))
SENTINELA_NATIVE(pq, int, PQisBusy, (PGconn *a0), (a0))
SENTINELA_NATIVE(pq, int, PQntuples, (const PGresult *a0), (a0))
SENTINELA_NATIVE(pq, char *, PQresultErrorField, (const PGresult *a0, int a1), (a0, a1))
SENTINELA_NATIVE(pq, char *, PQresultErrorMessage, (const PGresult *a0), (a0))
SENTINELA_NATIVE(pq, ExecStatusType, PQresultStatus, (const PGresult *a0), (a0))
SENTINELA_NATIVE(pq, int, PQsendPrepare, (PGconn *a0, const char *a1, const char *a2, int a3, const Oid *a4), (a0, a1, a2, a3, a4))
SENTINELA_NATIVE(pq, int, PQsendQuery, (PGconn *a0, const char *a1), (a0, a1))
SENTINELA_NATIVE(pq, int, PQsendQueryPrepared, (PGconn *a0, const char *a1, int a2, const char *const *a3, const int *a4, const int *a5, int a6), (a0, a1, a2, a3, a4, a5, a6))
SENTINELA_NATIVE(pq, int, PQsocket, (const PGconn *a0), (a0))
SENTINELA_NATIVE(pq, ConnStatusType, PQstatus, (const PGconn *a0), (a0))
SENTINELA_NATIVE(pq, PGTransactionStatusType, PQtransactionStatus, (const PGconn *a0), (a0))
SENTINELA_NATIVE(fb, ISC_STATUS, fb_cancel_operation, (ISC_STATUS* a0, isc_db_handle* a1, ISC_USHORT a2), (a0, a1, a2))
SENTINELA_NATIVE(fb, ISC_LONG, fb_interpret, (ISC_SCHAR* a0, unsigned int a1, const ISC_STATUS** a2), (a0, a1, a2))
SENTINELA_NATIVE(fb, ISC_STATUS, isc_attach_database, (ISC_STATUS* a0, short a1, const ISC_SCHAR* a2, isc_db_handle* a3, short a4, const ISC_SCHAR* a5), (a0, a1, a2, a3, a4, a5))
SENTINELA_NATIVE(fb, ISC_STATUS, isc_cancel_blob, (ISC_STATUS * a0, isc_blob_handle * a1), (a0, a1))
SENTINELA_NATIVE(fb, ISC_STATUS, isc_close_blob, (ISC_STATUS * a0, isc_blob_handle * a1), (a0, a1))
SENTINELA_NATIVE(fb, ISC_STATUS, isc_commit_transaction, (ISC_STATUS * a0, isc_tr_handle * a1), (a0, a1))
SENTINELA_NATIVE(fb, ISC_STATUS, isc_create_blob2, (ISC_STATUS* a0, isc_db_handle* a1, isc_tr_handle* a2, isc_blob_handle* a3, ISC_QUAD* a4, short a5, const ISC_SCHAR* a6), (a0, a1, a2, a3, a4, a5, a6))
SENTINELA_NATIVE(fb, ISC_STATUS, isc_detach_database, (ISC_STATUS * a0, isc_db_handle * a1), (a0, a1))
SENTINELA_NATIVE(fb, ISC_STATUS, isc_dsql_allocate_statement, (ISC_STATUS * a0, isc_db_handle * a1, isc_stmt_handle * a2), (a0, a1, a2))
SENTINELA_NATIVE(fb, ISC_STATUS, isc_dsql_describe, (ISC_STATUS * a0, isc_stmt_handle * a1, unsigned short a2, XSQLDA * a3), (a0, a1, a2, a3))
SENTINELA_NATIVE(fb, ISC_STATUS, isc_dsql_describe_bind, (ISC_STATUS * a0, isc_stmt_handle * a1, unsigned short a2, XSQLDA * a3), (a0, a1, a2, a3))
SENTINELA_NATIVE(fb, ISC_STATUS, isc_dsql_execute, (ISC_STATUS* a0, isc_tr_handle* a1, isc_stmt_handle* a2, unsigned short a3, const XSQLDA* a4), (a0, a1, a2, a3, a4))
SENTINELA_NATIVE(fb, ISC_STATUS, isc_dsql_fetch, (ISC_STATUS * a0, isc_stmt_handle * a1, unsigned short a2, const XSQLDA * a3), (a0, a1, a2, a3))
SENTINELA_NATIVE(fb, ISC_STATUS, isc_dsql_free_statement, (ISC_STATUS * a0, isc_stmt_handle * a1, unsigned short a2), (a0, a1, a2))
SENTINELA_NATIVE(fb, ISC_STATUS, isc_dsql_prepare, (ISC_STATUS* a0, isc_tr_handle* a1, isc_stmt_handle* a2, unsigned short a3, const ISC_SCHAR* a4, unsigned short a5, XSQLDA* a6), (a0, a1, a2, a3, a4, a5, a6))
SENTINELA_NATIVE(fb, ISC_STATUS, isc_dsql_sql_info, (ISC_STATUS* a0, isc_stmt_handle* a1, short a2, const ISC_SCHAR* a3, short a4, ISC_SCHAR* a5), (a0, a1, a2, a3, a4, a5))
SENTINELA_NATIVE(fb, ISC_STATUS, isc_put_segment, (ISC_STATUS* a0, isc_blob_handle* a1, unsigned short a2, const ISC_SCHAR* a3), (a0, a1, a2, a3))
SENTINELA_NATIVE(fb, ISC_STATUS, isc_rollback_transaction, (ISC_STATUS* a0, isc_tr_handle* a1), (a0, a1))
SENTINELA_NATIVE(fb, ISC_LONG, isc_vax_integer, (const ISC_SCHAR* a0, short a1), (a0, a1))
SENTINELA_NATIVE(odbc, SQLRETURN, SQLGetConnectAttr, (SQLHDBC a0, SQLINTEGER a1, SQLPOINTER a2, SQLINTEGER a3, SQLINTEGER *a4), (a0, a1, a2, a3, a4))
SENTINELA_NATIVE(odbc, SQLRETURN, SQLGetInfo, (SQLHDBC a0, SQLUSMALLINT a1, SQLPOINTER a2, SQLSMALLINT a3, SQLSMALLINT *a4), (a0, a1, a2, a3, a4))
SENTINELA_NATIVE(odbc, SQLRETURN, SQLSetConnectAttr, (SQLHDBC a0, SQLINTEGER a1, SQLPOINTER a2, SQLINTEGER a3), (a0, a1, a2, a3))
SENTINELA_NATIVE(sqlite, int, sqlite3_bind_blob, (sqlite3_stmt* a0, int a1, const void* a2, int a3, void(*a4)(void*)), (a0, a1, a2, a3, a4))
SENTINELA_NATIVE(sqlite, int, sqlite3_bind_int64, (sqlite3_stmt* a0, int a1, sqlite3_int64 a2), (a0, a1, a2))
SENTINELA_NATIVE(sqlite, int, sqlite3_bind_null, (sqlite3_stmt* a0, int a1), (a0, a1))
SENTINELA_NATIVE(sqlite, int, sqlite3_bind_text, (sqlite3_stmt* a0, int a1, const char* a2, int a3, void(*a4)(void*)), (a0, a1, a2, a3, a4))
SENTINELA_NATIVE(sqlite, int, sqlite3_busy_handler, (sqlite3* a0, int(*a1)(void*,int), void* a2), (a0, a1, a2))
SENTINELA_NATIVE(sqlite, int, sqlite3_busy_timeout, (sqlite3* a0, int a1), (a0, a1))
SENTINELA_NATIVE(sqlite, const void *, sqlite3_column_blob, (sqlite3_stmt* a0, int a1), (a0, a1))
SENTINELA_NATIVE(sqlite, int, sqlite3_column_bytes, (sqlite3_stmt* a0, int a1), (a0, a1))
SENTINELA_NATIVE(sqlite, int, sqlite3_column_count, (sqlite3_stmt *a0), (a0))
SENTINELA_NATIVE(sqlite, double, sqlite3_column_double, (sqlite3_stmt* a0, int a1), (a0, a1))
SENTINELA_NATIVE(sqlite, sqlite3_int64, sqlite3_column_int64, (sqlite3_stmt* a0, int a1), (a0, a1))
SENTINELA_NATIVE(sqlite, const unsigned char *, sqlite3_column_text, (sqlite3_stmt* a0, int a1), (a0, a1))
SENTINELA_NATIVE(sqlite, int, sqlite3_column_type, (sqlite3_stmt* a0, int a1), (a0, a1))
SENTINELA_NATIVE(sqlite, sqlite3_filename, sqlite3_db_filename, (sqlite3 *a0, const char *a1), (a0, a1))
SENTINELA_NATIVE(sqlite, sqlite3 *, sqlite3_db_handle, (sqlite3_stmt* a0), (a0))
SENTINELA_NATIVE(sqlite, const char *, sqlite3_errmsg, (sqlite3* a0), (a0))
SENTINELA_NATIVE(sqlite, int, sqlite3_exec, (sqlite3* a0, const char *a1, int (*a2)(void*,int,char**,char**), void * a3, char **a4), (a0, a1, a2, a3, a4))
SENTINELA_NATIVE(sqlite, int, sqlite3_extended_errcode, (sqlite3 *a0), (a0))
SENTINELA_NATIVE(sqlite, int, sqlite3_file_control, (sqlite3* a0, const char *a1, int a2, void* a3), (a0, a1, a2, a3))
SENTINELA_NATIVE(sqlite, int, sqlite3_get_autocommit, (sqlite3* a0), (a0))
SENTINELA_NATIVE(sqlite, int, sqlite3_reset, (sqlite3_stmt *a0), (a0))
SENTINELA_NATIVE(sqlite, int, sqlite3_step, (sqlite3_stmt* a0), (a0))
SENTINELA_NATIVE(sqlite, int, sqlite3_txn_state, (sqlite3* a0, const char *a1), (a0, a1))

// Variadic in the client: one database, its parameter block's length and the block, for each
// of Count databases. Passed on as the array isc_start_multiple takes.
extern "C" ISC_STATUS isc_start_transaction(ISC_STATUS* status, isc_tr_handle* transaction, short count, ...)
{
    struct Entry {
        isc_db_handle* database;
        int length;
        const ISC_SCHAR* block;
    };
    constexpr short kMost = 16;
    Entry entries[kMost] = {};
    if (count < 0 || count > kMost) {
        status[0] = isc_arg_gds;
        status[1] = isc_bad_teb_form;
        status[2] = isc_arg_end;
        return status[1];
    }
    va_list args;
    va_start(args, count);
    for (short i = 0; i < count; ++i) {
        entries[i].database = va_arg(args, isc_db_handle*);
        entries[i].length = va_arg(args, int);
        entries[i].block = va_arg(args, const ISC_SCHAR*);
    }
    va_end(args);
    using Function = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, short, void*);
    static const Function real = reinterpret_cast<Function>(resolve(k_fb, "isc_start_multiple"));
    return real(status, transaction, count, entries);
}
