#pragma once
// ConsultaLog: the search of the log without its window: what the search window, the
// command line's export and any other reader ask of the log when they search it.
//
// It turns the filters of the search window into the one SELECT statement over the four log
// tables, runs it through the data module's client query (cdsAux) and copies the result into
// the window's own result dataset (cdsLog), newest run first. It also holds the statements and
// the list logic behind the window's module, process and configuration lists.
//
// Every value that comes from a list reaches the database as an SQL string literal (Db::quoted);
// the message's pattern and the two dates are bound parameters (AtribuiParametros); the record
// limit is written as the decimal digits of an integer.
//
// The message matches the same rows on every kind of database: both sides are compared folded,
// in capitals and without the accents of the Latin letters (DobraTexto). PostgreSQL and
// Firebird fold the column with their own upper() and translate()/replace(); SQLite, whose
// upper() changes only a to z, with the library's function SENTINELA_DOBRA, which
// PreparaConexao registers on the connection.
//
// The host's lists (its modules, and its processes of "CENTRAL.EXE") are the user's access:
// whenever the host gave them, every search statement is restricted to them, whatever is
// checked. The record limit keeps the newest runs' rows on every kind of database.
//
// Thread: the functions that take datasets run on the thread that uses the data module (the
// thread of the windows); the statement builders are plain functions of their arguments. The
// caller owns every dataset passed in; CriaCdsLog hands the new cdsLog to its caller.

#include "ClientDataSet.h"

#include "Textos.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Sentinela {

// The pieces between separators, in order: pieces are not trimmed, empty pieces between two
// separators are kept, a separator at the very end adds no piece.
QStringList SeparaLista(const QString& texto, QChar separador = QLatin1Char(';'));
// The values as SQL string literals joined by the separator, through RetiraVirgulas.
QString ListaLiteraisSQL(const QStringList& valores, const QString& separador = QStringLiteral(", "));

// The state of the search window's filter controls.
struct TFiltroPesquisa {
    QStringList Modulos;        // checked items of cbbModulos
    QStringList Processos;      // checked items of cbbProcessos
    QStringList Configuracoes;  // checked items of cbbConfiguracao
    QDateTime DataIni;          // cxdtdtDtaIni; invalid: empty edit
    QDateTime DataFim;          // cxdtdtDtaFim; invalid: empty edit
    int TipoLog = -1;           // cxLogs: 0 "Log Normal", 1 "Log Detalhado", 2 "Ambos", -1 none
    bool Erro = false;          // the boxes of chgrTipoMgs
    bool Normal = false;
    bool Sql = false;
    bool Xml = false;
    QString Mensagem;           // edtMensagem as typed
    bool Literal = false;       // % and _ in Mensagem are themselves, not wildcards
    bool EmTextos = false;      // Mensagem also found in the occurrence's statement or XML payload
    QString QtdRegistros;       // edtQtdRegistros' text (without blanks at both ends)
    QStringList ModulosHost;    // the modules the host allows; empty: every module
    QStringList ProcessosHost;  // the processes of "CENTRAL.EXE" the host allows; empty: all
};

// The columns of the search result as the readers show it (the search window's grid, the CSV
// export), in their order: the field, its caption, and whether it is shown unless asked for.
struct ColunaResultado {
    const char* campo;
    const char* titulo;
    bool visivel;
};
const QList<ColunaResultado>& ColunasResultado();
// A column's caption in the language in use.
QString TituloColuna(const ColunaResultado& coluna);

// The kinds of database whose SQL differs, from ConexaoDB's Tipo ("Oracle", "SQL Server",
// "Firebird", "Informix") or a connection's driver name (Db::driverName), in any case.
enum class TipoBanco { Desconhecido, SQLite, PostgreSQL, Firebird, Informix, Oracle, SqlServer };
TipoBanco TipoBancoDe(const QString& nome);

// A date-time of the log as the wall clock it holds, to the second, tagged as UTC so that no
// time zone can make it invalid or move it (a time that a daylight saving change skipped stays
// what was written); a null QDateTime variant when the value is empty or cannot be read as a
// date-time. Values come as the drivers give them: QDateTime, QDate or ISO text.
QVariant LeDataHora(const QVariant& valor);

// A text as the search compares messages: each letter in capitals, and the accented Latin
// letters (Latin-1's, and Ÿ) as their plain capital ("ação" and "AÇÃO" as "ACAO"). One
// character for one, so that a pattern folded keeps its wildcards where they were.
QString DobraTexto(const QString& texto);

// The pattern the message condition binds (":mensagem"): the typed text folded, between two
// "%"; with Literal, its "%", "_" and the escape character "!" escaped. Empty when the message
// is blank (no condition).
QString PadraoMensagem(const TFiltroPesquisa& filtro, TipoBanco tipo);

// Makes a connection ready for the search's statement: on SQLite, registers SENTINELA_DOBRA on
// it (again, harmlessly, on every call). Any other connection is left as it is. Call it on the
// thread that uses the connection.
void PreparaConexao(const QSqlDatabase& db);

// Binds the statement's parameters of the filter on a dataset (Db::SqlDataSet or
// Db::ClientDataSet): the period as the wall clock of its date() and time(), whatever their
// zone (a time the local zone skipped included; on SQLite as the text the driver stores), and
// the message's pattern.
QString TextoDataHoraSqlite(const QDateTime& valor);
inline bool TemDataHora(const QDateTime& valor)
{
    return valor.date().isValid() && valor.time().isValid();
}
template <class DataSet>
void AtribuiParametros(DataSet& dataSet, const TFiltroPesquisa& filtro, TipoBanco tipo)
{
    const auto data = [&](const QString& nome, const QDateTime& valor) {
        if (!TemDataHora(valor))
            return;
        if (tipo == TipoBanco::SQLite)
            dataSet.setParamText(nome, TextoDataHoraSqlite(valor));
        else
            dataSet.setParamDateTime(nome, QDateTime(valor.date(), valor.time(), Qt::UTC));
    };
    data(QStringLiteral("dataini"), filtro.DataIni);
    data(QStringLiteral("datafim"), filtro.DataFim);
    const QString padrao = PadraoMensagem(filtro, tipo);
    if (!padrao.isEmpty()) {
        dataSet.setParamText(QStringLiteral("mensagem"), padrao);
        if (filtro.EmTextos) {
            dataSet.setParamText(QStringLiteral("mensagemsql"), padrao);
            dataSet.setParamText(QStringLiteral("mensagemxml"), padrao);
        }
    }
}

// The record count of "Exibir os últimos N registros": -1 for an empty text (every row).
// Throws Db::DbError when the text is not a whole number of zero or more.
int LimiteRegistros(const QString& qtdRegistros);

// The conditions of the search, in their order, for a kind of database (on PostgreSQL the
// message's pattern has no escape character: a typed backslash is a backslash).
// With EmTextos the message's condition also holds for an occurrence whose statement or XML
// payload matches, folded the same way. A statement is matched piece by piece, each piece
// together with the whole piece before it (CONTADOR - 1): a word the cut at kTamanhoPecaSql
// characters split is found, without gathering every piece of every statement (and without
// relying on the order of an aggregate, which Firebird's list() does not promise). A pattern
// longer than one piece, or wildcards between words three pieces apart, are not found.
// The payload is read as UTF-8 (PostgreSQL's bytea, Firebird's binary blob).
QStringList CondicoesPesquisa(const TFiltroPesquisa& filtro, TipoBanco tipo = TipoBanco::Desconhecido);
// The whole statement of the search. On PostgreSQL the run's number is read as a whole number,
// as on the other kinds. With a record count on a known kind of database the
// statement itself keeps the newest rows (the highest runs and, within the last run kept, the
// last occurrences), still in ascending order; on an unknown kind it has no limit and the
// copy keeps the newest rows (CopiaResultado).
// The order of the rows: the window's copy takes them oldest first (and shows them the other way
// round); a reader that writes them as they come (an export) asks for the newest first.
enum class OrdemPesquisa { Crescente, MaisNovoPrimeiro };
QString ComandoPesquisa(const TFiltroPesquisa& filtro, const QString& tipoConexao,
                        OrdemPesquisa ordem = OrdemPesquisa::Crescente);

// Closes cdsAux, gives it the statement and its parameters and opens it (on an in-process
// provider's connection, prepared by PreparaConexao first).
void AbrePesquisa(Db::ClientDataSet& cdsAux, const TFiltroPesquisa& filtro, const QString& tipoConexao);

// A new, open cdsLog with the fields of the search result except XML and SQL, followed by the
// memo COMANDO.
std::unique_ptr<Db::ClientDataSet> CriaCdsLog(const Db::ClientDataSet& cdsAux, QObject* owner = nullptr);

// Copies every row of cdsAux, first to last, into cdsLog, each in front of the one copied
// before it, with texts trimmed, date-times read as the wall clock (LeDataHora) and COMANDO
// filled (the SQL text, else the XML payload). Into an empty cdsLog the rows move: cdsAux is
// left open and empty (it is closed after the search anyway).
// An error stops the copy; the rows copied so far stay, and the result is the warning to show
// ("A pesquisa retornou muitos resultados. ..." or "Não foi possivel realizar a pesquisa. ...").
// Empty when every row was copied. With a limit of zero or more only the last rows of cdsAux
// (the newest) are copied, at most that many. aCadaBloco, when set, is called every few
// thousand rows.
QString CopiaResultado(Db::ClientDataSet& cdsAux, Db::ClientDataSet& cdsLog,
                       const std::function<void()>& aCadaBloco = {}, int limite = -1);

// The key of one occurrence in the maps below.
inline quint64 ChaveOcorrencia(int processo, int sequencia)
{
    return (quint64(quint32(processo)) << 32) | quint32(sequencia);
}
// The characters that the pieces after the first hold, for every SQL occurrence of the result
// whose text (the first piece, which is all the search joins) fills a whole piece: the
// statement the log cut. The pieces are read through cdsAux, a few hundred runs at a time;
// occurrences whose statement was not cut are not in the map. Throws Db::DbError.
QHash<quint64, qint64> RestantesDosComandos(Db::ClientDataSet& cdsAux, const Db::ClientDataSet& cdsLog);
// The longest piece the log keeps of a statement.
constexpr int kTamanhoPecaSql = 3990;

// The warning of a search that ran out of memory, in the fetch or in the copy.
QString AvisoDeMemoria();

// The list statements of the window: the module and process pairs (restricted to the host's
// modules when given) and the configurations of the checked modules and processes (and of the
// host's modules only, and of "CENTRAL.EXE" the host's processes only, when given).
QString ComandoListaProcessos(const QStringList& modulosHost);
QString ComandoListaConfiguracoes(const QStringList& modulos, const QStringList& processos,
                                  const QStringList& modulosHost = {}, const QStringList& processosHost = {});

// The statement the SQL/XML viewer reads an occurrence's text with: its XML payload (kind "XML"),
// or the pieces of its statement in order (any other kind; "SQL" orders them by CONTADOR).
QString ComandoTextoDaOcorrencia(const QString& tipo, int processo, int sequencia);

// The items of the process list: the rows of cdsProcessos (fields MODULO, DESCRICAO) from
// first to last; with modules checked, only their processes; of the module "CENTRAL.EXE" only
// those among the host's process names (when the host gave any), checked or not. Letters a to z compare
// without regard to case.
QStringList ItensProcessos(const Db::ClientDataSet& cdsProcessos, const QStringList& modulosMarcados,
                           const QStringList& processosHost);

}  // namespace Sentinela
