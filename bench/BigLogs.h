#pragma once
// Large SQLite logs for the purge and tail benchmarks, built once with SQLite's C API and kept
// in a cache folder under build/ (SENTINELA_BENCH_CACHE), so that only the first run pays for
// building them.
//
// A log of N million occurrences has N × 20,000 runs of 50 occurrences each, one run starting a
// minute after the other from 1 January 2024. In each run the 25th and 50th occurrences are
// statements (kind S, with one SQL piece) and the 12th and 37th XML payloads (kind X, with a
// payload of about 200 bytes); the rest are plain messages of about 50 characters. Every run is
// finished except the last 20, which are still running.

#include "BenchSqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace SentinelaBench {

constexpr int kOccurrencesPerRun = 50;
constexpr int kOpenRuns = 20;
inline const QDateTime kFirstStart(QDate(2024, 1, 1), QTime(0, 0));

inline int runsOf(int millions)
{
    return millions * 1000000 / kOccurrencesPerRun;
}

inline QDateTime startOf(int run)
{
    return kFirstStart.addSecs(60LL * run);
}

// The cache folder, created when missing.
inline QString cacheFolder()
{
    const QString folder = QStringLiteral(SENTINELA_BENCH_CACHE);
    QDir().mkpath(folder);
    return folder;
}

// The cached log of that many million occurrences, built when missing.
inline QString bigLog(int millions)
{
    const QString folder = cacheFolder();
    const QString path = QStringLiteral("%1/log-v1-%2M.db").arg(folder).arg(millions);
    if (QFileInfo::exists(path))
        return path;
    std::fprintf(stderr, "Building %s once (%d million occurrences)...\n", qPrintable(path), millions);
    const QString building = path + QStringLiteral(".building");
    QFile::remove(building);
    sqlite3* db = createLogForFilling(building);
    sqlite3_stmt* run = nullptr;
    sqlite3_stmt* occurrence = nullptr;
    sqlite3_stmt* piece = nullptr;
    sqlite3_stmt* payload = nullptr;
    check(sqlite3_prepare_v2(db, "insert into ITC_LOG_PROCESSO values (?, ?, 'Padrão', ?, ?, ?, ?)", -1, &run, nullptr),
          db, "prepare run");
    check(sqlite3_prepare_v2(db,
                             "insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, "
                             "ENTRADA_SAIDA, DETALHADO) values (?, ?, ?, ?, ?, 'S', 'N')",
                             -1, &occurrence, nullptr),
          db, "prepare occurrence");
    check(sqlite3_prepare_v2(db, "insert into ITC_LOG_SQL values (?, ?, 0, ?, 'Comando', ?)", -1, &piece, nullptr), db,
          "prepare piece");
    check(sqlite3_prepare_v2(db, "insert into ITC_LOG_XML values (?, ?, ?, 'XML Envio', ?)", -1, &payload, nullptr), db,
          "prepare payload");
    const char* modules[] = {"CENTRAL.EXE", "INTEGRADOR.EXE", "AGENDADOR.EXE", "FATURAMENTO.EXE"};
    const char* processes[] = {"Importação de pedidos", "Exportação de notas", "Sincronização de estoque",
                               "Baixa de títulos"};
    const std::string xml = "<pedido numero=\"7\"><cliente>Açaí &amp; Cia</cliente>" + std::string(140, ' ') + "</pedido>";
    const int runs = runsOf(millions);
    for (int p = 1; p <= runs; ++p) {
        const QDateTime start = startOf(p);
        const std::string startText = isoText(start).toStdString();
        const std::string endText = isoText(start.addSecs(kOccurrencesPerRun + 1)).toStdString();
        const bool open = p > runs - kOpenRuns;
        sqlite3_bind_int(run, 1, p);
        sqlite3_bind_text(run, 2, modules[p % 4], -1, SQLITE_STATIC);
        sqlite3_bind_text(run, 3, processes[p % 4], -1, SQLITE_STATIC);
        sqlite3_bind_text(run, 4, startText.c_str(), -1, SQLITE_TRANSIENT);
        if (open)
            sqlite3_bind_null(run, 5);
        else
            sqlite3_bind_text(run, 5, endText.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(run, 6, open ? "A" : "C", -1, SQLITE_STATIC);
        check(sqlite3_step(run), db, "insert run");
        sqlite3_reset(run);
        for (int s = 1; s <= kOccurrencesPerRun; ++s) {
            const std::string when = isoText(start.addSecs(s)).toStdString();
            const char* kind = s % 25 == 0 ? "S" : s % 25 == 12 ? "X" : "N";
            const std::string message = std::string(kind[0] == 'S' ? "Consulta de pedidos em aberto" :
                                                    kind[0] == 'X' ? "XML Envio" : "Pedido importado: item ") +
                                        std::to_string(p) + "." + std::to_string(s) + " da filial Centro";
            sqlite3_bind_int(occurrence, 1, p);
            sqlite3_bind_int(occurrence, 2, s);
            sqlite3_bind_text(occurrence, 3, when.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(occurrence, 4, message.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(occurrence, 5, kind, -1, SQLITE_STATIC);
            check(sqlite3_step(occurrence), db, "insert occurrence");
            sqlite3_reset(occurrence);
            if (kind[0] == 'S') {
                sqlite3_bind_int(piece, 1, p);
                sqlite3_bind_int(piece, 2, s);
                sqlite3_bind_text(piece, 3, when.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(piece, 4, "select PEDIDO, CLIENTE, VALOR from PEDIDOS where SITUACAO = 'A' order by 1",
                                  -1, SQLITE_STATIC);
                check(sqlite3_step(piece), db, "insert piece");
                sqlite3_reset(piece);
            } else if (kind[0] == 'X') {
                sqlite3_bind_int(payload, 1, p);
                sqlite3_bind_int(payload, 2, s);
                sqlite3_bind_text(payload, 3, when.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_blob(payload, 4, xml.data(), int(xml.size()), SQLITE_STATIC);
                check(sqlite3_step(payload), db, "insert payload");
                sqlite3_reset(payload);
            }
        }
    }
    for (sqlite3_stmt* statement : {run, occurrence, piece, payload})
        sqlite3_finalize(statement);
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    check(sqlite3_exec(db, "pragma journal_mode=delete", nullptr, nullptr, nullptr), db, "journal");
    sqlite3_close(db);
    if (!QFile::rename(building, path)) {
        std::fprintf(stderr, "cannot move %s into place\n", qPrintable(building));
        std::exit(1);
    }
    return path;
}

// A private copy of a cached log to work on (a purge or new rows change it).
inline void copyLog(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(from), qPrintable(to));
        std::exit(1);
    }
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace SentinelaBench
