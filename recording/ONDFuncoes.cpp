#include "ONDFuncoes.h"

#include "BuildStamp.h"
#include "DbAccess.h"
#include "Textos.h"
#include "Platform.h"

#include <QFile>
#include <QPointer>
#include <QSqlDriver>
#include <QHostInfo>
#include <QThread>

namespace Sentinela {

using Db::DbError;
using Db::SqlDataSet;
using Db::quoted;

namespace {

std::recursive_mutex g_writerLock;

constexpr int kPieceLength = 3990;
constexpr int kTraceAttempts = 5;
constexpr int kTraceWaitMs = 100;

// A failure while recording the exception occurrence of a failure is traced but not
// recorded once more: that ends the chain.
thread_local int t_failureDepth = 0;

QString dialectFunction(const QSqlDatabase& db)
{
    // The driver name does not change while a driver lives; remember the answer per driver,
    // since every occurrence asks.
    struct Known {
        const QSqlDriver* driver = nullptr;
        QPointer<QSqlDriver> alive;
        bool informix = false;
    };
    thread_local Known last;
    const QSqlDriver* driver = db.driver();
    if (!driver || last.driver != driver || last.alive.isNull()) {
        last.driver = driver;
        last.alive = const_cast<QSqlDriver*>(driver);
        last.informix = Db::driverName(db).toUpper() == QLatin1String("INFORMIX");
    }
    return last.informix ? QStringLiteral("NVL") : QStringLiteral("coalesce");
}



int32_t incremented(int32_t value)
{
    return int32_t(uint32_t(value) + 1u);  // wraps like the host's own integers
}

QString messageOf(const std::exception& error)
{
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        return db->message();
    return QString::fromLocal8Bit(error.what());
}

}  // namespace

std::recursive_mutex& writerLock()
{
    return g_writerLock;
}

QString buildStamp()
{
    return QString::fromUtf16(SENTINELA_BUILD_STAMP);
}

QString localIPv4Address()
{
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress& address : info.addresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    return QString();
}

// --- Runs -----------------------------------------------------------------------------------

int32_t IncluiProcesso(QSqlDatabase& Conexao, const QString& Modulo, const QString& Configuracao,
                       const QString& Descricao)
{
    const std::lock_guard<std::recursive_mutex> lock(g_writerLock);
    int32_t result = -1;
    SqlDataSet dataSet(Conexao);
    const bool beganHere = Db::beginTransactionUnlessActive(Conexao);  // its failure reaches the host
    bool committing = false;
    try {
        const QString nvl = dialectFunction(Conexao);
        dataSet.setCommandText(QStringLiteral("Insert into ITC_LOG_PROCESSO values ( (Select ") + nvl +
                               QStringLiteral("(max(PROCESSO),0)+1 from ITC_LOG_PROCESSO), ") + quoted(Modulo) +
                               QStringLiteral(", ") + quoted(Configuracao) + QStringLiteral(", ") +
                               quoted(Descricao) + QStringLiteral(", ") + QStringLiteral(" :data , ") +
                               QStringLiteral(" null , ") + quoted(QStringLiteral("A")) + QStringLiteral(")"));
        dataSet.setParamDateTime(QStringLiteral("data"), QDateTime::currentDateTime());
        dataSet.execute();

        dataSet.setCommandText(QStringLiteral("Select ") + nvl + QStringLiteral("(max(PROCESSO),-1) PROCESSO ") +
                               QStringLiteral("   from ITC_LOG_PROCESSO ") +
                               QStringLiteral("  where  MODULO      = ") + quoted(Modulo) +
                               QStringLiteral("    and CONFIGURACAO = ") + quoted(Configuracao) +
                               QStringLiteral("    and DESCRICAO    = ") + quoted(Descricao));
        dataSet.open();
        result = dataSet.fieldAsInteger(QStringLiteral("PROCESSO"));
        dataSet.close();
        if (beganHere) {
            committing = true;
            Db::commitTransaction(Conexao);
        }
    } catch (const std::exception&) {
        if (!committing)
            result = -1;
        if (beganHere) {
            try {
                Db::rollbackTransaction(Conexao);
            } catch (const std::exception&) {
                // The registration already failed; nothing more to undo.
            }
        }
    }
    return result;
}

void EncerraProcesso(QSqlDatabase& Conexao, int32_t Processo, const QString& Status)
{
    QString status = Status;
    SqlDataSet dataSet(Conexao);
    dataSet.setCommandText(QStringLiteral("select SEQUENCIA              from ITC_LOG_OCORRENCIA    where TIPO = 'E'"
                                          "            and PROCESSO = ") +
                           QString::number(Processo));
    dataSet.open();
    if (!dataSet.isEmpty())
        status = QStringLiteral("E");
    dataSet.close();
    dataSet.setCommandText(QStringLiteral("Update ITC_LOG_PROCESSO        set FIM    = :data,            STATUS = ") +
                           quoted(status) + QStringLiteral("  where PROCESSO = ") + QString::number(Processo));
    dataSet.setParamDateTime(QStringLiteral("data"), QDateTime::currentDateTime());
    dataSet.execute();
}

// --- Occurrences ----------------------------------------------------------------------------

void GravaOcorrencia(QSqlDatabase& Conexao, int32_t Processo, int32_t& Sequencia, const QString& Descricao,
                     const QString& Tipo, const QString& EntradaSaida, const QString& Detalhado)
{
    const std::lock_guard<std::recursive_mutex> lock(g_writerLock);
    SqlDataSet dataSet(Conexao);
    try {
        const QString detalhado = Tipo == QLatin1String("E") ? QStringLiteral("N") : Detalhado;
        const QString nvl = dialectFunction(Conexao);

        dataSet.setCommandText(QStringLiteral(" Select ") + nvl + QStringLiteral("(max(SEQUENCIA),0) SEQUENCIA    ") +
                               QStringLiteral("   from ITC_LOG_OCORRENCIA ") +
                               QStringLiteral("  where PROCESSO = ") + QString::number(Processo));
        dataSet.open();
        if (!dataSet.isEmpty()) {
            const int32_t largest = dataSet.fieldAsInteger(QStringLiteral("SEQUENCIA"));
            if (largest >= Sequencia)
                Sequencia = incremented(largest);
        }
        dataSet.close();

        QString message = Descricao;
        if (message.contains(QLatin1String("Iniciando processamento"))) {
            if (!message.contains(QLatin1String("Compila")))
                message += QStringLiteral(" - Compilação: ") + buildStamp();
            message += QStringLiteral(" - ") + localIPv4Address();
        }

        dataSet.setCommandText(QStringLiteral(
            "INSERT INTO ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, ENTRADA_SAIDA, "
            "DETALHADO) VALUES (:PROCESSO, :SEQUENCIA, :EXECUCAO, :DESCRICAO, :TIPO, :ENTRADA_SAIDA, :DETALHADO)"));
        dataSet.setParamInteger(QStringLiteral("PROCESSO"), Processo);
        dataSet.setParamInteger(QStringLiteral("SEQUENCIA"), Sequencia);
        dataSet.setParamDateTime(QStringLiteral("EXECUCAO"), QDateTime::currentDateTime());
        dataSet.setParamText(QStringLiteral("DESCRICAO"), message);
        dataSet.setParamText(QStringLiteral("TIPO"), Tipo);
        dataSet.setParamText(QStringLiteral("ENTRADA_SAIDA"), EntradaSaida);
        dataSet.setParamText(QStringLiteral("DETALHADO"), detalhado);
        dataSet.execute();

        if (Tipo == QLatin1String("E") || Tipo == QLatin1String("N"))
            Sequencia = incremented(Sequencia);
    } catch (const TraceFileError&) {
        throw;
    } catch (const std::exception& error) {
        const QString reason = messageOf(error);
        GravaArquivoLog(QStringLiteral("Comando: ") + dataSet.commandText());
        GravaArquivoLog(QStringLiteral("Exceção: ") + reason);
        if (t_failureDepth == 0) {
            ++t_failureDepth;
            struct DepthGuard {
                ~DepthGuard() { --t_failureDepth; }
            } guard;
            GravaExcecaoLog(Conexao, Processo, Sequencia, reason);
        }
    }
}

void GravaExcecaoLog(QSqlDatabase& Conexao, int32_t Processo, int32_t& Sequencia, const QString& Mensagem)
{
    GravaOcorrencia(Conexao, Processo, Sequencia, QStringLiteral("ERRO - Exceção: ") + Mensagem,
                    QStringLiteral("E"), QStringLiteral("S"), QStringLiteral("N"));
}

QStringList splitStatement(const QString& Texto)
{
    QStringList pieces;
    qsizetype start = 0;
    const qsizetype length = Texto.size();
    const auto restIsBlank = [&](qsizetype from) {
        for (qsizetype i = from; i < length; ++i)
            if (Texto.at(i).unicode() > u' ')
                return false;
        return true;
    };
    while (start < length && !restIsBlank(start)) {
        qsizetype pieceLength = std::min<qsizetype>(kPieceLength, length - start);
        // Never cut a character that takes two UTF-16 units in half.
        if (pieceLength == kPieceLength && start + pieceLength < length &&
            Texto.at(start + pieceLength - 1).isHighSurrogate() && Texto.at(start + pieceLength).isLowSurrogate())
            --pieceLength;
        pieces.append(Texto.mid(start, pieceLength));
        start += pieceLength;
    }
    return pieces;
}

void GravaSQLLog(QSqlDatabase& Conexao, int32_t Processo, int32_t& Sequencia, const QString& Descricao,
                 const QString& Texto, bool GravaOcorrenciaTambem)
{
    const QString descricao = ehTextoEmBranco(Descricao) ? QStringLiteral("Execução de SQL") : Descricao;
    try {
        if (MinusculasAscii(descricao).contains(QStringLiteral("erro - exceção")))
            Sequencia = incremented(Sequencia);
        if (GravaOcorrenciaTambem)
            GravaOcorrencia(Conexao, Processo, Sequencia, descricao, QStringLiteral("S"), QStringLiteral("S"),
                            QStringLiteral("S"));
        const QStringList pieces = splitStatement(Texto);
        SqlDataSet dataSet(Conexao);
        const QString head = QStringLiteral("Insert into ITC_LOG_SQL values (") + QString::number(Processo) +
                             QStringLiteral(", ") + QString::number(Sequencia) + QStringLiteral(", ");
        const QString quotedDescription = quoted(descricao);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            dataSet.setCommandText(head + QString::number(i) + QStringLiteral(", ") + QStringLiteral(":data ,") +
                                   quotedDescription + QStringLiteral(", ") + quoted(pieces.at(i)) +
                                   QStringLiteral(")"));
            dataSet.setParamDateTime(QStringLiteral("data"), QDateTime::currentDateTime());
            dataSet.execute();
        }
        Sequencia = incremented(Sequencia);
    } catch (const std::exception& error) {
        GravaExcecaoLog(Conexao, Processo, Sequencia, messageOf(error));
    }
}

void GravaXMLLog(QSqlDatabase& Conexao, int32_t Processo, int32_t Sequencia, const QString& EntradaSaida,
                 const QString& Descricao, const QString& Texto, bool GravaOcorrenciaTambem)
{
    QString descricao = Descricao;
    if (ehTextoEmBranco(descricao))
        descricao = EntradaSaida == QLatin1String("S") ? QStringLiteral("XML Envio") : QStringLiteral("XML Retorno");
    int32_t local = Sequencia;
    try {
        if (GravaOcorrenciaTambem)
            GravaOcorrencia(Conexao, Processo, local, descricao, QStringLiteral("X"), EntradaSaida,
                            QStringLiteral("S"));
        SqlDataSet dataSet(Conexao);
        dataSet.setCommandText(QStringLiteral("Insert into ITC_LOG_XML values (") + QString::number(Processo) +
                               QStringLiteral(", ") + QString::number(local) + QStringLiteral(", ") +
                               QStringLiteral(":data ,") + quoted(descricao) + QStringLiteral(", ") +
                               QStringLiteral(":xml )"));
        dataSet.setParamDateTime(QStringLiteral("data"), QDateTime::currentDateTime());
        dataSet.setParamBlob(QStringLiteral("xml"), Texto.toLocal8Bit());
        dataSet.execute();
    } catch (const std::exception& error) {
        GravaExcecaoLog(Conexao, Processo, local, messageOf(error));
    }
}

// --- Trace file ---------------------------------------------------------------------------

QString traceFilePath(const QDate& day)
{
    return Platform::hostExecutableFolder() + QStringLiteral("ONDServer_") + day.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral("_1.log");
}

void GravaArquivoLog(const QString& Texto)
{
    if (Texto.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = traceFilePath(now.date());
    if (!QFile::exists(path))
        return;
    const QByteArray line =
        (QStringLiteral("   ") + now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(": ") + Texto +
         QStringLiteral("\r\n"))
            .toLocal8Bit();
    for (int attempt = 0; attempt < kTraceAttempts; ++attempt) {
        QFile reader(path);
        if (reader.open(QIODevice::ReadOnly)) {
            const Platform::ExclusiveFileLock lock(reader.handle());
            if (lock.acquired()) {
                QFile appender(path);
                if (!appender.open(QIODevice::WriteOnly | QIODevice::Append))
                    throw TraceFileError(appender.errorString().toStdString());
                if (appender.write(line) != line.size() || !appender.flush())
                    throw TraceFileError(appender.errorString().toStdString());
                appender.close();
                return;
            }
        }
        QThread::msleep(kTraceWaitMs);
    }
}

}  // namespace Sentinela
