#include "TesteConexao.h"

#include "DbAccess.h"
#include "ONDConexao.h"
#include "Textos.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::TesteConexao)
};

}  // namespace

namespace Sentinela {

void ExigeArquivoSQLite(const QString& tipo, const QString& caminho)
{
    if (MaiusculasAscii(tipo) != QLatin1String("SQLITE"))
        return;
    if (ehTextoEmBranco(caminho))
        throw Db::DbError(Texto::tr("Informe o caminho do arquivo SQLite do log."));
    const QFileInfo arquivo(caminho);
    if (!arquivo.exists())
        throw Db::DbError(Texto::tr("O arquivo %1 não existe.").arg(caminho));
    if (!arquivo.isFile())
        throw Db::DbError(Texto::tr("%1 não é um arquivo.").arg(caminho));
}

QStringList TabelasDoLogQueFaltam(const QSqlDatabase& db)
{
    // SQLite answers an empty catalog for a file that is no database: a read tells.
    if (db.driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select count(*) from sqlite_master")))
            throw Db::DbError(Texto::tr("O arquivo não é um banco de dados SQLite: %1").arg(q.lastError().text()));
    }
    QStringList tabelas;
    for (const QString& tabela : db.tables(QSql::Tables))
        tabelas << MaiusculasAscii(tabela.trimmed());
    QStringList faltam;
    for (const char* nome : {"ITC_LOG_PROCESSO", "ITC_LOG_OCORRENCIA", "ITC_LOG_SQL", "ITC_LOG_XML"})
        if (!tabelas.contains(QLatin1String(nome)))
            faltam << QLatin1String(nome);
    return faltam;
}

QString TextoTabelasQueFaltam(const QStringList& faltam)
{
    return Texto::tr("O banco de dados não tem as tabelas do log (faltam %1).").arg(faltam.join(QStringLiteral(", ")));
}

void TestaConexaoDoLog(const ConexaoDigitada& conexao, QDeadlineTimer prazo)
{
    ExigeArquivoSQLite(conexao.tipo, conexao.dataBase);
    std::unique_ptr<TSQLConnection> teste =
        ConexaoDoTipo(conexao.tipo, conexao.host, conexao.dataBase, conexao.usuario, conexao.senha);
    if (!teste)
        throw Db::DbError(Texto::tr("Conexão sem driver definido: escolha o tipo de banco de dados"));
    struct Fecha {
        TSQLConnection& conexao;
        ~Fecha() { conexao.Close(); }
    } fecha{*teste};
    teste->Open(prazo, true);
    const QStringList faltam = TabelasDoLogQueFaltam(teste->database());
    if (!faltam.isEmpty())
        throw Db::DbError(TextoTabelasQueFaltam(faltam));
}

}  // namespace Sentinela
