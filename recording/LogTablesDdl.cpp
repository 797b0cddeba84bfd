#include "LogTablesDdl.h"

namespace Sentinela {

namespace {

struct Types {
    const char* number;     // PROCESSO
    const char* integer;    // SEQUENCIA, CONTADOR
    const char* timestamp;  // INICIO, FIM, EXECUCAO, DATA
    const char* text50;
    const char* text250;
    const char* text400;
    const char* text1000;
    const char* code;       // TIPO, ENTRADA_SAIDA, STATUS: single letters, room for a host's own codes
    const char* flag;       // DETALHADO
    const char* sqlPiece;   // at least 3990 characters
    const char* payload;    // bytes
};

Types typesOf(LogDatabaseKind kind)
{
    switch (kind) {
    case LogDatabaseKind::SQLite:
        return {"NUMERIC(10,0)", "INTEGER", "TIMESTAMP", "VARCHAR(50)", "VARCHAR(250)", "VARCHAR(400)",
                "VARCHAR(1000)", "VARCHAR(10)", "CHAR(1)", "VARCHAR(4000)", "BLOB"};
    case LogDatabaseKind::Firebird:
        return {"NUMERIC(10,0)", "INTEGER", "TIMESTAMP", "VARCHAR(50)", "VARCHAR(250)", "VARCHAR(400)",
                "VARCHAR(1000)", "VARCHAR(10)", "CHAR(1)", "VARCHAR(4000)", "BLOB SUB_TYPE 0"};
    case LogDatabaseKind::SqlServer:
        return {"NUMERIC(10,0)", "INT", "DATETIME2", "NVARCHAR(50)", "NVARCHAR(250)", "NVARCHAR(400)",
                "NVARCHAR(1000)", "NVARCHAR(10)", "NCHAR(1)", "NVARCHAR(4000)", "VARBINARY(MAX)"};
    case LogDatabaseKind::Oracle:
        return {"NUMBER(10,0)", "NUMBER(10,0)", "TIMESTAMP", "NVARCHAR2(50)", "NVARCHAR2(250)", "NVARCHAR2(400)",
                "NVARCHAR2(1000)", "NVARCHAR2(10)", "NCHAR(1)", "NCLOB", "BLOB"};
    case LogDatabaseKind::Informix:
        return {"DECIMAL(10,0)", "INTEGER", "DATETIME YEAR TO FRACTION(3)", "VARCHAR(50)", "VARCHAR(250)",
                "LVARCHAR(400)", "LVARCHAR(1000)", "VARCHAR(10)", "CHAR(1)", "LVARCHAR(4000)", "BLOB"};
    case LogDatabaseKind::PostgreSQL:
        return {"NUMERIC(10,0)", "INTEGER", "TIMESTAMP", "VARCHAR(50)", "VARCHAR(250)", "VARCHAR(400)",
                "VARCHAR(1000)", "VARCHAR(10)", "CHAR(1)", "VARCHAR(4000)", "BYTEA"};
    }
    return typesOf(LogDatabaseKind::SQLite);
}

}  // namespace

QStringList logTablesDdl(LogDatabaseKind kind)
{
    const Types t = typesOf(kind);
    const auto s = [](const char* text) { return QString::fromLatin1(text); };
    QStringList ddl;
    ddl << QStringLiteral("CREATE TABLE ITC_LOG_PROCESSO (PROCESSO %1, MODULO %2, CONFIGURACAO %3, DESCRICAO %4, "
                          "INICIO %5, FIM %5, STATUS %6)")
               .arg(s(t.number), s(t.text50), s(t.text250), s(t.text400), s(t.timestamp), s(t.code));
    ddl << QStringLiteral("CREATE TABLE ITC_LOG_OCORRENCIA (PROCESSO %1, SEQUENCIA %2, EXECUCAO %3, DESCRICAO %4, "
                          "TIPO %5, ENTRADA_SAIDA %5, DETALHADO %6)")
               .arg(s(t.number), s(t.integer), s(t.timestamp), s(t.text1000), s(t.code), s(t.flag));
    ddl << QStringLiteral("CREATE TABLE ITC_LOG_SQL (PROCESSO %1, SEQUENCIA %2, CONTADOR %2, DATA %3, DESCRICAO %4, "
                          "SQL %5)")
               .arg(s(t.number), s(t.integer), s(t.timestamp), s(t.text1000), s(t.sqlPiece));
    ddl << QStringLiteral("CREATE TABLE ITC_LOG_XML (PROCESSO %1, SEQUENCIA %2, DATA %3, DESCRICAO %4, XML %5)")
               .arg(s(t.number), s(t.integer), s(t.timestamp), s(t.text1000), s(t.payload));

    // The keys: one run per number, one occurrence per number within a run. The writers take
    // the next number when another host process took theirs first.
    ddl << QStringLiteral("CREATE UNIQUE INDEX IX_LOG_PROCESSO_PROCESSO ON ITC_LOG_PROCESSO (PROCESSO)");
    ddl << QStringLiteral("CREATE INDEX IX_LOG_PROCESSO_INICIO ON ITC_LOG_PROCESSO (INICIO)");
    if (kind == LogDatabaseKind::Firebird) {
        // Firebird indexes run one way only: max(SEQUENCIA) of a run walks the descending one,
        // the readers' joins and ordered scans the ascending one.
        ddl << QStringLiteral("CREATE DESCENDING INDEX IX_LOG_OCORRENCIA_MAX ON ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA)");
        ddl << QStringLiteral("CREATE DESCENDING INDEX IX_LOG_PROCESSO_MAX ON ITC_LOG_PROCESSO (PROCESSO)");
    }
    ddl << QStringLiteral("CREATE UNIQUE INDEX IX_LOG_OCORRENCIA_SEQ ON ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA)");
    ddl << QStringLiteral("CREATE INDEX IX_LOG_OCORRENCIA_EXECUCAO ON ITC_LOG_OCORRENCIA (EXECUCAO)");
    if (kind == LogDatabaseKind::PostgreSQL) {
        // The last time of a run (the monitor's closing rows): without it PostgreSQL answers
        // max(EXECUCAO) of one run by walking IX_LOG_OCORRENCIA_EXECUCAO down from the newest
        // occurrence of all, past the later rows of every other run.
        ddl << QStringLiteral("CREATE INDEX IX_LOG_OCORRENCIA_FIM ON ITC_LOG_OCORRENCIA (PROCESSO, EXECUCAO)");
    }
    ddl << QStringLiteral("CREATE INDEX IX_LOG_SQL_PECA ON ITC_LOG_SQL (PROCESSO, SEQUENCIA, CONTADOR)");
    ddl << QStringLiteral("CREATE INDEX IX_LOG_XML_OCORRENCIA ON ITC_LOG_XML (PROCESSO, SEQUENCIA)");
    return ddl;
}

}  // namespace Sentinela
