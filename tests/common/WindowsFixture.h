#pragma once
// Shared pieces of the window tests: a log database on an SQLite file filled through the
// recording writers, a data module on it, and a handler for the modal windows that open.

#include "ONDFuncoes.h"
#include "ProtecaoSenha.h"
#include "TestDatabases.h"
#include "udmSentinela.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace WindowsTest {

// Calls action on every modal window that becomes active while it lives; action must close
// it. Message boxes that action leaves open are recorded and closed with OK.
class ModalHandler : public QObject {
public:
    explicit ModalHandler(std::function<bool(QWidget*)> action = {}) : m_action(std::move(action))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last)
                return;
            m_last = modal;
            if (m_action && m_action(modal))
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                texts << box->text();
                icons << box->icon();
                if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                    ok->click();
                else
                    box->reject();
            }
        });
        m_timer.start();
    }
    QStringList texts;
    QList<QMessageBox::Icon> icons;

private:
    std::function<bool(QWidget*)> m_action;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

// A log database written through the recording writers: an SQLite file, or a new database on
// the Firebird test server (kind "firebird") or on the PostgreSQL test server (kind
// "postgresql"); the test must have checked that the server is there.
struct LogDb {
    QTemporaryDir dir;
    QString path;        // the SQLite file, the Firebird database's path on the server, or the PostgreSQL database's name
    QString connection;
    QString kind;        // "sqlite", "firebird" or "postgresql"

    explicit LogDb(const QString& name = QStringLiteral("log"), const QString& kind_ = QStringLiteral("sqlite"))
        : kind(kind_)
    {
        connection = QStringLiteral("test_") + name;
        if (firebird()) {
            path = Sentinela::Test::FirebirdServer::freshLog(name, connection).databaseName();
        } else if (postgresql()) {
            path = Sentinela::Test::PostgresServer::freshLog(name, connection).databaseName();
        } else {
            path = dir.filePath(name + QStringLiteral(".db"));
            Sentinela::Test::openSqlite(path, connection);
        }
        Sentinela::ProtecaoSenha::defineCaminhoChave(dir.filePath(QStringLiteral("senha.key")));
    }
    bool firebird() const { return kind == QLatin1String("firebird"); }
    bool postgresql() const { return kind == QLatin1String("postgresql"); }
    // The connection's settings as the monitor's document and dialog hold them.
    QString tipo() const
    {
        return firebird() ? QStringLiteral("Firebird") : postgresql() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    }
    QString host() const { return postgresql() ? Sentinela::Test::PostgresServer::address() : QString(); }
    QString dataBase() const
    {
        if (!firebird())
            return path;
        return QStringLiteral("%1/%2:%3")
            .arg(Sentinela::Test::FirebirdServer::host())
            .arg(Sentinela::Test::FirebirdServer::port())
            .arg(path);
    }
    QString user() const
    {
        return firebird()     ? Sentinela::Test::FirebirdServer::user()
               : postgresql() ? Sentinela::Test::PostgresServer::user()
                              : QString();
    }
    QString password() const
    {
        return firebird()     ? Sentinela::Test::FirebirdServer::password()
               : postgresql() ? Sentinela::Test::PostgresServer::password()
                              : QString();
    }
    // Points the connection at this log.
    void configure(Sentinela::TBD& conexao) const
    {
        conexao.setTipo(tipo());
        conexao.setHost(host());
        conexao.setDataBase(dataBase());
        conexao.setUserName(user());
        conexao.setPasswd(password());
    }
    ~LogDb()
    {
        Sentinela::Test::dropConnection(connection);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(connection); }

    // One run with the given occurrences (kinds "N", "E", "S" (statement text), "X" (payload
    // text)); finished with status "C" unless status says otherwise ("A" leaves it running).
    int run(const QString& modulo, const QString& descricao, const QString& configuracao,
            const QList<QPair<QString, QString>>& occurrences, const QString& status = QStringLiteral("C"))
    {
        QSqlDatabase conexao = db();
        const int processo = Sentinela::IncluiProcesso(conexao, modulo, configuracao, descricao);
        int32_t sequencia = 1;
        for (const auto& [tipo, texto] : occurrences) {
            if (tipo == QLatin1String("S")) {
                Sentinela::GravaSQLLog(conexao, processo, sequencia, QStringLiteral("Comando SQL"), texto, true);
            } else if (tipo == QLatin1String("X")) {
                Sentinela::GravaXMLLog(conexao, processo, sequencia, QStringLiteral("S"), QStringLiteral("XML Envio"),
                                       texto, true);
                ++sequencia;
            } else {
                Sentinela::GravaOcorrencia(conexao, processo, sequencia, texto, tipo, QStringLiteral("S"),
                                           QStringLiteral("N"));
            }
        }
        if (status != QLatin1String("A"))
            Sentinela::EncerraProcesso(conexao, processo, status);
        return processo;
    }

    bool exec(const QString& sql) const
    {
        QSqlQuery q(db());
        const bool ok = q.exec(sql);
        if (!ok)
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return ok;
    }

    QVariant scalar(const QString& sql) const
    {
        QSqlQuery q(db());
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }
};

// A data module on the log database, current while it lives.
struct DataModule {
    std::unique_ptr<Sentinela::TdmSentinela> dm = std::make_unique<Sentinela::TdmSentinela>();
    QStringList avisos;

    explicit DataModule(const QString& sqlitePath = {})
    {
        Sentinela::setDmSentinela(dm.get());
        dm->setAviso([this](const QString& text) { avisos << text; });
        if (!sqlitePath.isEmpty()) {
            dm->ConexaoDB().setTipo(QStringLiteral("SQLite"));
            dm->ConexaoDB().setDataBase(sqlitePath);
            dm->AbreBanco();
        }
    }
    ~DataModule()
    {
        if (Sentinela::dmSentinela() == dm.get())
            Sentinela::setDmSentinela(nullptr);
    }
};

inline QString screenshotFolder()
{
    return qEnvironmentVariable("SENTINELA_SCREENSHOTS");
}

}  // namespace WindowsTest
