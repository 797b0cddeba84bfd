#include "TextoOcorrencia.h"

#include "ConsultaLog.h"
#include "DbAccess.h"
#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlDatabase>

namespace {

struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::TextoOcorrencia)
};

}  // namespace

namespace Sentinela {

namespace {

QString nomeDoClone()
{
    static QAtomicInteger<quint64> contador;
    return QStringLiteral("sentinela_texto_%1").arg(contador.fetchAndAddRelaxed(1) + 1);
}

// The clone's Qt name, removed last, when no handle on it is left.
struct Clone {
    QString nome;
    ~Clone()
    {
        if (!nome.isEmpty())
            QSqlDatabase::removeDatabase(nome);
    }
};

}  // namespace

TextoLido LeTextoDaOcorrencia(const QString& conexao, const QString& nomeDoDriver, const QString& tipo,
                              int processo, int sequencia, int esperaMs, const std::atomic<bool>& cancelado)
{
    TextoLido lido;
    Clone clone;
    {
        if (conexao.isEmpty() || !QSqlDatabase::contains(conexao))
            throw Db::DbError(Texto::tr("Sem conexão com o banco de dados para ler o texto da ocorrência."));
        clone.nome = nomeDoClone();
        QSqlDatabase db = QSqlDatabase::cloneDatabase(conexao, clone.nome);
        if (!db.isValid())
            throw Db::DbError(Texto::tr("Sem conexão com o banco de dados para ler o texto da ocorrência."));
        Db::openBounded(db, QDeadlineTimer(esperaMs));
        if (!nomeDoDriver.isEmpty())
            Db::setDriverName(db, nomeDoDriver);
        struct Fecha {
            QSqlDatabase& db;
            ~Fecha()
            {
                Db::releaseCachedStatements(db);
                db.close();
            }
        } fecha{db};
        Db::SqlDataSet sds(db);
        sds.setCommandText(ComandoTextoDaOcorrencia(tipo, processo, sequencia));
        sds.open();
        lido.encontrado = !sds.isEmpty();
        if (tipo == QLatin1String("XML")) {
            if (!sds.eof())
                lido.texto = sds.fieldAsText(QStringLiteral("CAMPO"));
        } else {
            while (!sds.eof()) {
                if (cancelado.load(std::memory_order_relaxed)) {
                    lido.cancelado = true;
                    break;
                }
                lido.texto += sds.fieldAsText(QStringLiteral("CAMPO"));
                sds.next();
            }
        }
        sds.close();
    }
    return lido;
}

}  // namespace Sentinela
