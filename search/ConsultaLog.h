#pragma once
// ConsultaLog: the search of the log without its window.
//
// It turns the filters of the search window into the one SELECT statement over the four log
// tables, runs it through the data module's client query (cdsAux) and copies the result into
// the window's own result dataset (cdsLog), newest run first. It also holds the statements and
// the list logic behind the window's module, process and configuration lists.
//
// Every value that comes from a list or from the message edit reaches the database as an SQL
// string literal (Db::quoted); the two dates are bound parameters; the record limit is written
// as the decimal digits of an integer.

#include "ClientDataSet.h"

#include "Textos.h"

#include <QDateTime>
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
    QString QtdRegistros;       // edtQtdRegistros' text (without blanks at both ends)
};

// A date-time of the log as the wall clock it holds, to the second, tagged as UTC so that no
// time zone can make it invalid or move it (a time that a daylight saving change skipped stays
// what was written); a null QDateTime variant when the value is empty or cannot be read as a
// date-time. Values come as the drivers give them: QDateTime, QDate or ISO text.
QVariant LeDataHora(const QVariant& valor);

// The record-limit fragment of one database kind ("ORACLE" or "SQL SERVER") for the record
// count, on a connection of the given kind (ConexaoDB's Tipo), or an empty text. Throws
// Db::DbError when the count is not an integer.
QString LimiteRegistros(const QString& tipo, const QString& qtdRegistros, const QString& tipoConexao);

// The conditions of the search, in their order.
QStringList CondicoesPesquisa(const TFiltroPesquisa& filtro, const QString& tipoConexao);
// The whole statement of the search.
QString ComandoPesquisa(const TFiltroPesquisa& filtro, const QString& tipoConexao);

// Closes cdsAux, gives it the statement and its date parameters and opens it.
void AbrePesquisa(Db::ClientDataSet& cdsAux, const TFiltroPesquisa& filtro, const QString& tipoConexao);

// A new, open cdsLog with the fields of the search result except XML and SQL, followed by the
// memo COMANDO.
std::unique_ptr<Db::ClientDataSet> CriaCdsLog(const Db::ClientDataSet& cdsAux, QObject* owner = nullptr);

// Copies every row of cdsAux, first to last, into cdsLog, each in front of the one copied
// before it, with texts trimmed and COMANDO filled (the SQL text, else the XML payload).
// An error stops the copy; the rows copied so far stay, and the result is the warning to show
// ("A pesquisa retornou muitos resultados. ..." or "Não foi possivel realizar a pesquisa. ...").
// Empty when every row was copied. aCadaBloco, when set, is called every few thousand rows.
QString CopiaResultado(const Db::ClientDataSet& cdsAux, Db::ClientDataSet& cdsLog,
                       const std::function<void()>& aCadaBloco = {});

// The list statements of the window: the module and process pairs (restricted to the host's
// modules when given) and the configurations of the checked modules and processes.
QString ComandoListaProcessos(const QStringList& modulosHost);
QString ComandoListaConfiguracoes(const QStringList& modulos, const QStringList& processos);

// The items of the process list: the rows of cdsProcessos (fields MODULO, DESCRICAO) from
// first to last; with modules checked, only their processes, and of the module "CENTRAL.EXE"
// only those among the host's process names (when the host gave any). Letters a to z compare
// without regard to case.
QStringList ItensProcessos(const Db::ClientDataSet& cdsProcessos, const QStringList& modulosMarcados,
                           const QStringList& processosHost);

}  // namespace Sentinela
