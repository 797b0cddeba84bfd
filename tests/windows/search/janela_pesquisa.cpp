// janela_pesquisa: the search window opened the way a host opens it, on a real log, for driving
// it by hand or with xdotool on a display (the pictures in docs/images come from it).
//
//   janela_pesquisa preenche <banco> [execuções]   writes a sample log: runs of 8 occurrences
//                                                   with long SQL texts in pieces, XML payloads,
//                                                   accented texts, the module "O'Brien 100%.dll"
//                                                   and runs around the São Paulo daylight
//                                                   saving changes
//   janela_pesquisa abre <banco> [módulos] [processos]
//                                                   opens the window through abreConsulta
//
// <banco> is an SQLite file, or "firebird:<path on the server>" on the server that
// SENTINELA_FB_HOST, SENTINELA_FB_PORT, SENTINELA_FB_USER and SENTINELA_FB_PASSWORD name.

#include "ConsultaEntry.h"
#include "LogTablesDdl.h"

#include <QApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace {

QSqlDatabase abreBanco(const QString& banco)
{
    const bool firebird = banco.startsWith(QLatin1String("firebird:"));
    QSqlDatabase db = QSqlDatabase::addDatabase(firebird ? QStringLiteral("QIBASE") : QStringLiteral("QSQLITE"));
    if (firebird) {
        db.setHostName(qEnvironmentVariable("SENTINELA_FB_HOST", QStringLiteral("127.0.0.1")));
        db.setPort(qEnvironmentVariableIntValue("SENTINELA_FB_PORT"));
        db.setUserName(qEnvironmentVariable("SENTINELA_FB_USER", QStringLiteral("SYSDBA")));
        db.setPassword(qEnvironmentVariable("SENTINELA_FB_PASSWORD"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        db.setDatabaseName(banco.mid(9));
    } else {
        db.setDatabaseName(banco);
    }
    if (!db.open())
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
    return db;
}

bool executa(QSqlQuery& q, const QVariantList& valores)
{
    for (int i = 0; i < valores.size(); ++i)
        q.bindValue(i, valores.at(i));
    if (q.exec())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return false;
}

int preenche(QSqlDatabase& db, int execucoes)
{
    const bool firebird = db.driverName() == QLatin1String("QIBASE");
    QSqlQuery ddl(db);
    for (const QString& comando :
         Sentinela::logTablesDdl(firebird ? Sentinela::LogDatabaseKind::Firebird : Sentinela::LogDatabaseKind::SQLite))
        ddl.exec(comando);  // tables that exist stay
    db.transaction();
    QSqlQuery run(db), occ(db), sql(db), xml(db);
    run.prepare(QStringLiteral("insert into ITC_LOG_PROCESSO values (?, ?, ?, ?, ?, ?, ?)"));
    occ.prepare(QStringLiteral("insert into ITC_LOG_OCORRENCIA values (?, ?, ?, ?, ?, ?, ?)"));
    sql.prepare(QStringLiteral("insert into ITC_LOG_SQL values (?, ?, ?, ?, 'SQL', ?)"));
    xml.prepare(QStringLiteral("insert into ITC_LOG_XML values (?, ?, ?, 'XML', ?)"));
    const QStringList modulos{QStringLiteral("CENTRAL.EXE"), QStringLiteral("O'Brien 100%.dll"),
                              QStringLiteral("Faturamento.dll"), QStringLiteral("Estoque.dll")};
    const QStringList processos{QStringLiteral("Importação de pedidos"), QStringLiteral("Emissão de notas fiscais"),
                                QStringLiteral("Conciliação bancária"), QStringLiteral("Baixa de estoque")};
    QString comandoLongo = QStringLiteral("select P.PEDIDO, P.CLIENTE, P.EMISSAO from PEDIDOS P where P.SITUACAO = 'A'");
    while (comandoLongo.size() < 5200)
        comandoLongo += QStringLiteral(" and P.CAMPO_%1 is not null").arg(comandoLongo.size());
    const QDateTime base(QDate(2018, 11, 3), QTime(22, 0));
    for (int p = 1; p <= execucoes; ++p) {
        // The first runs lie around the night the clocks skipped an hour (4 November 2018).
        const QDateTime inicio = base.addSecs(qint64(p) * 97);
        const QDateTime semZona(inicio.date(), inicio.time(), Qt::UTC);
        const QString texto = semZona.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        const QVariant quando = firebird ? QVariant(texto.left(19).replace(QLatin1Char('T'), QLatin1Char(' '))) : QVariant(texto);
        // One in fifty runs has a process description of 380 characters.
        QString descricao = processos.at(p % 4);
        if (p % 50 == 0) {
            descricao = QStringLiteral("Processo com descrição longa ");
            descricao += QString(380 - descricao.size(), QLatin1Char('D'));
        }
        if (!executa(run, {p, modulos.at(p % 4), p % 3 ? QStringLiteral("Padrão") : QStringLiteral("Filial São José"),
                           descricao, quando, quando, p % 10 == 0 ? QStringLiteral("E") : QStringLiteral("C")}))
            return 1;
        for (int s = 1; s <= 8; ++s) {
            const QString tipo = s == 4 ? QStringLiteral("S") : s == 6 ? QStringLiteral("X") : (s == 8 && p % 10 == 0) ? QStringLiteral("E") : QStringLiteral("N");
            const QString mensagem = s == 1 ? QStringLiteral("Início da AÇÃO de integração")
                                            : tipo == QLatin1String("E") ? QStringLiteral("Falha na emissão da nota %1").arg(p)
                                                                         : QStringLiteral("Pedido %1 importado com %2 itens, situação concluída").arg(p * 10 + s).arg(s);
            if (!executa(occ, {p, s, quando, mensagem, tipo, s % 2 ? QStringLiteral("E") : QStringLiteral("S"),
                               s == 4 || s == 6 ? QStringLiteral("S") : QStringLiteral("N")}))
                return 1;
            if (tipo == QLatin1String("S"))
                for (int peca = 0; peca * 3990 < comandoLongo.size(); ++peca)
                    if (!executa(sql, {p, s, peca, quando, comandoLongo.mid(peca * 3990, 3990)}))
                        return 1;
            if (tipo == QLatin1String("X"))
                if (!executa(xml, {p, s, quando,
                                   QStringLiteral("<pedido numero=\"%1\"><cliente>Comércio São João</cliente></pedido>").arg(p).toUtf8()}))
                    return 1;
        }
    }
    db.commit();
    std::printf("%d execuções, %d ocorrências\n", execucoes, execucoes * 8);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "uso: janela_pesquisa preenche <banco> [execuções] | abre <banco> [módulos] [processos]\n");
        return 2;
    }
    QSqlDatabase db = abreBanco(args.at(2));
    if (!db.isOpen())
        return 1;
    if (args.at(1) == QLatin1String("preenche"))
        return preenche(db, args.size() > 3 ? args.at(3).toInt() : 2500);
    try {
        Sentinela::abreConsulta(&db, args.value(3), args.value(4), QString(), nullptr, nullptr);
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "%s\n", erro.what());
        return 1;
    }
    return 0;
}
