// The baseline of load_bench: what a host that writes the same rows with Qt SQL alone does on its
// first run, in a module that links Qt SQL and nothing else (dlopen'd as the library is).

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

// Opens the SQLite log, registers a run (the next number, as the library takes it) and closes it:
// one transaction each, as the library writes them outside a host transaction. 0 when done.
extern "C" __attribute__((visibility("default"))) int load_bench_qtsql_run(const char* path)
{
    int status = 1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("load_bench"));
        db.setDatabaseName(QString::fromLocal8Bit(path));
        if (db.open()) {
            QSqlQuery q(db);
            db.transaction();
            const bool numbered = q.exec(QStringLiteral("select coalesce(max(PROCESSO), 0) + 1 from ITC_LOG_PROCESSO")) && q.next();
            const int run = numbered ? q.value(0).toInt() : -1;
            q.prepare(QStringLiteral("insert into ITC_LOG_PROCESSO (PROCESSO, MODULO, CONFIGURACAO, DESCRICAO, INICIO, STATUS) "
                                     "values (?, ?, ?, ?, ?, 'A')"));
            for (const QVariant& v : {QVariant(run), QVariant(QStringLiteral("BENCH")), QVariant(QStringLiteral("carga")),
                                      QVariant(QStringLiteral("primeira execução")), QVariant(QDateTime::currentDateTime())})
                q.addBindValue(v);
            const bool inserted = numbered && q.exec() && db.commit();
            q.prepare(QStringLiteral("update ITC_LOG_PROCESSO set FIM = ?, STATUS = 'C' where PROCESSO = ?"));
            q.addBindValue(QDateTime::currentDateTime());
            q.addBindValue(run);
            if (inserted && q.exec())
                status = 0;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("load_bench"));
    return status;
}
