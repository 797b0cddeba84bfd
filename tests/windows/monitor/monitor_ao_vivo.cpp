// Not a test: the live monitor on a real display, over a log that keeps growing, for driving it
// by hand or with xdotool (tests/windows/monitor/monitor-xvfb.sh) and for the pictures of the README.
//
//   monitor_ao_vivo sqlite <file.db>      [--execucoes N] [--ocorrencias M] [--intervalo S]
//   monitor_ao_vivo firebird <host/port:path> <user> <password> [the same options]
//   monitor_ao_vivo postgresql <host:port> <database> <user> <password> [the same options]
//
// Fills the log with N runs (150 by default) of M occurrences each (24), some finished, some
// failed, some still running, of a handful of modules - one with a long name - spread over the
// last 50 minutes, unless the log already holds runs; writes the monitor's configuration
// document beside this program (refresh interval S seconds, 2 by default); then, while the
// monitor is open, records one more occurrence every second on a connection of its own, as a
// host would, and opens the monitor through its entry point. Once the window is shown it is
// placed at the top left of the screen, 1280 x 800, and the program prints one line
// "name x y width height" with the screen geometry of each control a script clicks, then
// "pronto"; and each time the connection dialog opens, the same for its controls, then
// "dialogo". The filter edits of the complete grid and its horizontal scroll bar
// ("gdrMonitorCompletoRolagem") get a new line whenever they move, are resized or shown.

#include "ConfiguracaoMonitor.h"
#include "LogTablesDdl.h"
#include "MonitorEntry.h"
#include "ONDFuncoes.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

using namespace Sentinela;

namespace {

struct Opcoes {
    QString tipo;
    QString host;
    QString dataBase;
    QString usuario;
    QString senha;
    int execucoes = 150;
    int ocorrencias = 24;
    int intervalo = 2;
};

bool leOpcoes(const QStringList& args, Opcoes& o)
{
    if (args.size() < 3)
        return false;
    int i = 3;
    if (args.at(1) == QLatin1String("sqlite")) {
        o.tipo = QStringLiteral("SQLite");
        o.dataBase = QFileInfo(args.at(2)).absoluteFilePath();
    } else if (args.at(1) == QLatin1String("firebird") && args.size() >= 5) {
        o.tipo = QStringLiteral("Firebird");
        o.dataBase = args.at(2);
        o.usuario = args.at(3);
        o.senha = args.at(4);
        i = 5;
    } else if (args.at(1) == QLatin1String("postgresql") && args.size() >= 6) {
        o.tipo = QStringLiteral("PostgreSQL");
        o.host = args.at(2);
        o.dataBase = args.at(3);
        o.usuario = args.at(4);
        o.senha = args.at(5);
        i = 6;
    } else {
        return false;
    }
    for (; i + 1 < args.size(); i += 2) {
        const int valor = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--execucoes"))
            o.execucoes = valor;
        else if (args.at(i) == QLatin1String("--ocorrencias"))
            o.ocorrencias = valor;
        else if (args.at(i) == QLatin1String("--intervalo"))
            o.intervalo = valor;
        else
            return false;
    }
    return true;
}

// The program's own connection to the log, as a host has one.
QSqlDatabase abre(const Opcoes& o)
{
    QSqlDatabase db;
    if (o.tipo == QLatin1String("SQLite")) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hospedeiro"));
        db.setDatabaseName(o.dataBase);
    } else if (o.tipo == QLatin1String("PostgreSQL")) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("hospedeiro"));
        db.setHostName(o.host.section(u':', 0, 0));
        db.setPort(o.host.section(u':', 1, 1).toInt());
        db.setDatabaseName(o.dataBase);
        db.setUserName(o.usuario);
        db.setPassword(o.senha);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("hospedeiro"));
        const qsizetype doisPontos = o.dataBase.indexOf(u':', 2);
        const QString servidor = o.dataBase.left(doisPontos);
        db.setHostName(servidor.section(u'/', 0, 0));
        db.setPort(servidor.section(u'/', 1, 1).toInt());
        db.setDatabaseName(o.dataBase.mid(doisPontos + 1));
        db.setUserName(o.usuario);
        db.setPassword(o.senha);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    }
    if (!db.open())
        std::fprintf(stderr, "não foi possível abrir o log: %s\n", qPrintable(db.lastError().text()));
    return db;
}

bool criaTabelas(QSqlDatabase& db, const Opcoes& o)
{
    if (db.tables().contains(QStringLiteral("ITC_LOG_PROCESSO"), Qt::CaseInsensitive))
        return true;
    const LogDatabaseKind kind = o.tipo == QLatin1String("SQLite")       ? LogDatabaseKind::SQLite
                                 : o.tipo == QLatin1String("PostgreSQL") ? LogDatabaseKind::PostgreSQL
                                                                         : LogDatabaseKind::Firebird;
    QSqlQuery q(db);
    for (const QString& comando : logTablesDdl(kind)) {
        if (!q.exec(comando)) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

const QString kModulos[] = {QStringLiteral("AGENDADOR_INTEGRACAO_SERVIDOR.EXE"), QStringLiteral("Financeiro"),
                            QStringLiteral("Pedidos D'Ávila"), QStringLiteral("Estoque"),
                            QStringLiteral("Notas Fiscais Eletrônicas")};
const QString kProcessos[] = {QStringLiteral("Importação de títulos"), QStringLiteral("Envio de pedidos"),
                              QStringLiteral("Sincronização de saldos"), QStringLiteral("Baixa de títulos"),
                              QStringLiteral("Transmissão de notas")};
const QString kConfiguracoes[] = {QStringLiteral("Matriz"), QStringLiteral("Filial 2"), QStringLiteral("Filial 3")};

// A date-time to bind: Qt's PostgreSQL driver would send a QDateTime as UTC, so there the
// wall clock goes as text, as the library itself binds it.
QVariant relogio(const QSqlDatabase& db, const QDateTime& valor)
{
    if (db.driverName() == QLatin1String("QPSQL"))
        return valor.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return valor;
}

void preenche(QSqlDatabase& db, const Opcoes& o)
{
    QSqlQuery conta(db);
    if (conta.exec(QStringLiteral("select count(*) from ITC_LOG_PROCESSO")) && conta.next() && conta.value(0).toInt() > 0)
        return;
    conta.finish();
    db.transaction();
    for (int e = 0; e < o.execucoes; ++e) {
        const int32_t processo = IncluiProcesso(db, kModulos[e % 5], kConfiguracoes[e % 3], kProcessos[(e / 2) % 5]);
        int32_t sequencia = 1;
        GravaOcorrencia(db, processo, sequencia, QStringLiteral("Iniciando processamento"), QStringLiteral("N"),
                        QStringLiteral("S"), QStringLiteral("N"));
        for (int i = 1; i < o.ocorrencias; ++i) {
            if (i % 7 == 3)
                GravaSQLLog(db, processo, sequencia, QStringLiteral("Consulta dos títulos em aberto"),
                            QStringLiteral("select * from TITULO where SITUACAO = 'A' and VENCIMENTO < current_date"), true);
            else if (e % 9 == 4 && i == o.ocorrencias - 1)
                GravaOcorrencia(db, processo, sequencia,
                                QStringLiteral("Falha ao enviar o lote %1: tempo de resposta esgotado").arg(i),
                                QStringLiteral("E"), QStringLiteral("S"), QStringLiteral("N"));
            else
                GravaOcorrencia(db, processo, sequencia, QStringLiteral("Lote %1 de %2 processado").arg(i).arg(o.ocorrencias),
                                QStringLiteral("N"), i % 2 ? QStringLiteral("S") : QStringLiteral("E"), QStringLiteral("N"));
        }
        if (e % 50 != 47)  // a few left running, among the others
            EncerraProcesso(db, processo, e % 9 == 4 ? QStringLiteral("E") : QStringLiteral("C"));

        // Spread over the last 50 minutes, each run some seconds to minutes long.
        const int passo = 1 + (e * 7) % 11;
        const QDateTime inicio = QDateTime::currentDateTime().addSecs(-qint64(o.execucoes - e) * 3000 / o.execucoes -
                                                                      qint64(passo) * o.ocorrencias - 60);
        QSqlQuery tempo(db);
        tempo.prepare(QStringLiteral("update ITC_LOG_PROCESSO set INICIO = :i where PROCESSO = :p"));
        tempo.bindValue(QStringLiteral(":i"), relogio(db, inicio));
        tempo.bindValue(QStringLiteral(":p"), processo);
        tempo.exec();
        tempo.prepare(QStringLiteral("update ITC_LOG_PROCESSO set FIM = :f where PROCESSO = :p and FIM is not null"));
        tempo.bindValue(QStringLiteral(":f"), relogio(db, inicio.addSecs(qint64(passo) * o.ocorrencias)));
        tempo.bindValue(QStringLiteral(":p"), processo);
        tempo.exec();
        tempo.prepare(QStringLiteral("update ITC_LOG_OCORRENCIA set EXECUCAO = :e where PROCESSO = :p and SEQUENCIA = :s"));
        for (int s = 1; s < sequencia; ++s) {
            tempo.bindValue(QStringLiteral(":e"), relogio(db, inicio.addSecs(qint64(passo) * (s - 1))));
            tempo.bindValue(QStringLiteral(":p"), processo);
            tempo.bindValue(QStringLiteral(":s"), s);
            tempo.exec();
        }
    }
    db.commit();
}

void imprimeControle(const QWidget* w, const QString& nome)
{
    const QPoint canto = w->mapToGlobal(QPoint(0, 0));
    std::printf("%s %d %d %d %d\n", qPrintable(nome), canto.x(), canto.y(), w->width(), w->height());
    std::fflush(stdout);
}

void imprimeControles(QWidget* janela, std::initializer_list<const char*> nomes)
{
    for (const char* nome : nomes)
        if (const auto* w = janela->findChild<QWidget*>(QLatin1String(nome)))
            imprimeControle(w, QLatin1String(nome));
}

// Prints where a control is, under a name, each time it moves, is resized or shown: the filter
// row's edits follow the grid's columns as the user widens them or scrolls.
class Vigia : public QObject {
public:
    using QObject::QObject;
    void vigia(QWidget* w, const QString& nome)
    {
        w->setProperty("nomeNoMapa", nome);
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type tipo = event->type();
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->isVisible() && (tipo == QEvent::Move || tipo == QEvent::Resize || tipo == QEvent::Show))
            imprimeControle(w, w->property("nomeNoMapa").toString());
        return QObject::eventFilter(watched, event);
    }
};

// Prints where the connection dialog's controls are each time it opens, then "dialogo".
void vigiaDialogo()
{
    static QPointer<QWidget> ultimo;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("frmConfigConexao") && w->isVisible() && w != ultimo) {
            ultimo = w;
            QTimer::singleShot(300, w, [w] {
                imprimeControles(w, {"rgbTipoBDItem4", "rgbTipoBDItem5", "edtHostT", "edtDatabaseT", "edtUsuarioT", "edtSenhaT",
                                     "btnConexao", "btnClienteOk", "btnClienteCancel"});
                const QRect moldura = w->frameGeometry();
                std::printf("frmConfigConexao %d %d %d %d\ndialogo\n", moldura.x(), moldura.y(), moldura.width(),
                            moldura.height());
                std::fflush(stdout);
            });
        }
    }
    QTimer::singleShot(100, vigiaDialogo);
}

// Places the monitor and prints where its controls are.
void mostraMapa()
{
    QWidget* monitor = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMonitor") && w->isVisible())
            monitor = w;
    if (!monitor) {
        QTimer::singleShot(100, mostraMapa);
        return;
    }
    monitor->setWindowState(Qt::WindowNoState);
    monitor->setGeometry(0, 0, 1280, 800);
    QTimer::singleShot(500, [monitor] {
        imprimeControles(monitor, {"jvbtbtnatualizalog", "trIntervalo", "btnPausa", "rgblogItem0", "rgblogItem1",
                                   "chkDetalhado", "cbbModulos", "cbbProcessos", "cbbConfiguracao", "edtReg",
                                   "gdrMonitorCompleto", "gdrLogResumido", "btnPesquisar", "btnConexao", "stbEstado"});
        vigiaDialogo();
        auto* vigia = new Vigia(monitor);
        if (auto* grade = monitor->findChild<QAbstractScrollArea*>(QStringLiteral("gdrMonitorCompleto")))
            vigia->vigia(grade->horizontalScrollBar(), QStringLiteral("gdrMonitorCompletoRolagem"));
        if (auto* linha = monitor->findChild<QWidget*>(QStringLiteral("gdrMonitorCompletoLinhaFiltro")))
            for (QLineEdit* filtro : linha->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
                vigia->vigia(filtro, filtro->objectName());
        const QPoint janela = monitor->mapToGlobal(QPoint(0, 0));
        std::printf("frmMonitor %d %d %d %d\npronto\n", janela.x(), janela.y(), monitor->width(), monitor->height());
        std::fflush(stdout);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Opcoes o;
    if (!leOpcoes(app.arguments(), o)) {
        std::fprintf(stderr, "uso: monitor_ao_vivo sqlite <arquivo.db> | firebird <host/porta:caminho> <usuário> <senha>"
                             " | postgresql <host:porta> <banco> <usuário> <senha> [--execucoes N] [--ocorrencias M] [--intervalo S]\n");
        return 2;
    }
    QSqlDatabase db = abre(o);
    if (!db.isOpen() || !criaTabelas(db, o))
        return 1;
    preenche(db, o);

    ConfiguracaoMonitor valores;
    valores.Tipo = o.tipo;
    valores.Host = o.host;
    valores.DataBase = o.dataBase;
    valores.UserName = o.usuario;
    valores.Passwd = o.senha;
    valores.intervalo = o.intervalo;
    QDir().mkpath(QFileInfo(caminhoConfiguracaoMonitor()).absolutePath());
    gravaConfiguracaoMonitor(caminhoConfiguracaoMonitor(), valores);

    // A host that goes on recording while the monitor is open: one running run, one
    // occurrence a second.
    int32_t processo = IncluiProcesso(db, kModulos[1], kConfiguracoes[0], QStringLiteral("Conciliação contínua"));
    int32_t sequencia = 1;
    QTimer host;
    QObject::connect(&host, &QTimer::timeout, [&] {
        GravaOcorrencia(db, processo, sequencia, QStringLiteral("Registro %1 conciliado").arg(sequencia),
                        QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("N"));
    });
    host.start(1000);
    QTimer::singleShot(0, mostraMapa);
    abreMonitor();
    return 0;
}
