#include "ConsultaLog.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlDriver>

#include <sqlite3.h>

#include <string>

#include <new>
#include <vector>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::ConsultaLog)
};

}  // namespace

namespace Sentinela {

using Db::ClientDataSet;
using Db::DbError;

namespace {


// The run's number as the other kinds read it, a whole number: PostgreSQL reads its numeric
// column as a real number, which shows 1000000 as "1e+06".
const char* const kProcesso = " ILP.PROCESSO,";
const char* const kProcessoPostgreSQL = " cast(ILP.PROCESSO as bigint) PROCESSO,";

const char* const kListaSelecao =
    " ILP.MODULO,"
    " ILP.CONFIGURACAO,"
    " ILP.DESCRICAO,"
    " ILP.INICIO,"
    " ILP.FIM,"
    " ILP.STATUS,"
    " ILO.SEQUENCIA,"
    " ILO.EXECUCAO,"
    " ILO.DESCRICAO MENSAGEM,"
    " case"
    "   when ILO.TIPO = 'E' then 'Erro'"
    "   when ILO.TIPO = 'N' then 'Normal'"
    "   when ILO.TIPO = 'S' then 'SQL'"
    "   when ILO.TIPO = 'X' then 'XML'"
    " end TIPO,"
    " case"
    "   when ILO.ENTRADA_SAIDA = 'S' then 'Saída'"
    "   when ILO.ENTRADA_SAIDA = 'E' then 'Entrada'"
    " end ENTRADA_SAIDA,"
    " ILO.DETALHADO,"
    " ILX.XML,"
    " ILS.SQL";

const char* const kOrigem =
    " from ITC_LOG_PROCESSO ILP"
    " left outer join ITC_LOG_OCORRENCIA ILO on (ILO.PROCESSO = ILP.PROCESSO)"
    " left outer join ITC_LOG_SQL ILS on (ILS.PROCESSO = ILO.PROCESSO and ILS.SEQUENCIA = ILO.SEQUENCIA"
    " and ILS.CONTADOR = 0)"
    " left outer join ITC_LOG_XML ILX on (ILX.PROCESSO = ILO.PROCESSO and ILX.SEQUENCIA = ILO.SEQUENCIA)";

const char* const kOrdem = " Order by ILP.PROCESSO, ILO.SEQUENCIA ";

// Columns that hold date-times even where the driver reports them as text (SQLite).
bool colunaDataHora(const Db::FieldDef& campo)
{
    if (campo.type == QMetaType::QDateTime || campo.type == QMetaType::QDate)
        return true;
    const QString nome = MaiusculasAscii(campo.name);
    return nome == QLatin1String("INICIO") || nome == QLatin1String("FIM") || nome == QLatin1String("EXECUCAO");
}

int digitos(QStringView texto, qsizetype inicio, qsizetype quantos)
{
    int valor = 0;
    for (qsizetype i = inicio; i < inicio + quantos; ++i) {
        const char16_t c = texto[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        valor = valor * 10 + (c - u'0');
    }
    return valor;
}

// A wall-clock date and time to the second. The log's date-times are what the clock of the
// host showed; they carry no zone. Read as local times, some of them do not exist (the hour
// a daylight saving change skips) and every one costs a time-zone lookup; tagged as UTC they
// stay exactly what was written and print as written.
QDateTime relogioDeParede(const QDate& data, const QTime& tempo)
{
    if (!data.isValid() || !tempo.isValid())
        return {};
    return QDateTime(data, QTime(tempo.hour(), tempo.minute(), tempo.second()), Qt::UTC);
}

// The wall clock a text spells: the form the SQLite driver stores, "yyyy-MM-ddTHH:mm:ss" with
// or without ".zzz", read field by field; any other ISO form through Qt's parser, keeping the
// date and time it read whether or not they exist in the local zone.
QDateTime dataHoraDoTexto(QStringView texto)
{
    texto = texto.trimmed();
    const bool formaDoDriver = (texto.size() == 19 || (texto.size() == 23 && texto[19] == u'.')) &&
                               texto[4] == u'-' && texto[7] == u'-' && texto[10] == u'T' && texto[13] == u':' &&
                               texto[16] == u':';
    if (formaDoDriver) {
        const int ano = digitos(texto, 0, 4), mes = digitos(texto, 5, 2), dia = digitos(texto, 8, 2);
        const int hora = digitos(texto, 11, 2), minuto = digitos(texto, 14, 2), segundo = digitos(texto, 17, 2);
        const bool fracao = texto.size() == 19 || digitos(texto, 20, 3) >= 0;
        const QDate data(ano, mes, dia);
        const QTime tempo(hora, minuto, segundo);
        if (fracao && ano > 0 && data.isValid() && tempo.isValid())
            return relogioDeParede(data, tempo);
    }
    const QDateTime lido = QDateTime::fromString(texto.toString(), Qt::ISODateWithMs);
    return relogioDeParede(lido.date(), lido.time());
}

const QVariant kDataHoraVazia{QMetaType(QMetaType::QDateTime)};

QVariant comoVariant(const QDateTime& valor)
{
    return valor.isValid() ? QVariant(valor) : kDataHoraVazia;
}

// The value as its text form shows it, without blanks at both ends: texts are trimmed.
QVariant formaDeTexto(QVariant valor)
{
    if (valor.isNull())
        return valor;
    switch (valor.typeId()) {
    case QMetaType::QString: {
        const QString& texto = *static_cast<const QString*>(valor.constData());
        if (texto.isEmpty() || (!ehBranco(texto.front()) && !ehBranco(texto.back())))
            return valor;
        return RetiraBrancos(texto);
    }
    case QMetaType::QByteArray:
        return RetiraBrancos(QString::fromUtf8(valor.toByteArray()));
    default:
        return valor;
    }
}

}  // namespace

QVariant LeDataHora(const QVariant& valor)
{
    if (valor.isNull())
        return kDataHoraVazia;
    switch (valor.typeId()) {
    case QMetaType::QDateTime: {
        // The drivers build local date-times; one that the local zone lacks is invalid but
        // keeps the date and the time it was given.
        const QDateTime lido = *static_cast<const QDateTime*>(valor.constData());
        return comoVariant(relogioDeParede(lido.date(), lido.time()));
    }
    case QMetaType::QDate:
        return comoVariant(relogioDeParede(valor.toDate(), QTime(0, 0)));
    case QMetaType::QString:
        return comoVariant(dataHoraDoTexto(*static_cast<const QString*>(valor.constData())));
    case QMetaType::QByteArray:
        return comoVariant(dataHoraDoTexto(QString::fromUtf8(valor.toByteArray())));
    default:
        return kDataHoraVazia;
    }
}

namespace {

QString textoDoComando(const QVariant& valor)
{
    if (valor.isNull())
        return {};
    if (valor.typeId() == QMetaType::QByteArray)
        return QString::fromLocal8Bit(valor.toByteArray());
    return valor.toString();
}

}  // namespace

const QList<ColunaResultado>& ColunasResultado()
{
    // The captions are source texts of the translations (context "Sentinela::ConsultaLog"):
    // TituloColuna() gives them in the language in use.
    static const QList<ColunaResultado> colunas{
        {"PROCESSO", QT_TRANSLATE_NOOP("Sentinela::ConsultaLog", "Cód. Execução"), true},
        {"DESCRICAO", QT_TRANSLATE_NOOP("Sentinela::ConsultaLog", "Processo"), true},
        {"EXECUCAO", QT_TRANSLATE_NOOP("Sentinela::ConsultaLog", "Data/Hora"), true},
        {"MODULO", QT_TRANSLATE_NOOP("Sentinela::ConsultaLog", "Módulo"), true},
        {"CONFIGURACAO", QT_TRANSLATE_NOOP("Sentinela::ConsultaLog", "Configuração"), false},
        {"MENSAGEM", QT_TRANSLATE_NOOP("Sentinela::ConsultaLog", "Mensagem Log"), true},
        {"TIPO", QT_TRANSLATE_NOOP("Sentinela::ConsultaLog", "Tipo"), false},
    };
    return colunas;
}

QString TituloColuna(const ColunaResultado& coluna)
{
    return QCoreApplication::translate("Sentinela::ConsultaLog", coluna.titulo);
}

QStringList SeparaLista(const QString& texto, QChar separador)
{
    QStringList pecas;
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        const qsizetype pos = texto.indexOf(separador, inicio);
        if (pos < 0) {
            pecas << texto.mid(inicio);
            break;
        }
        pecas << texto.mid(inicio, pos - inicio);
        inicio = pos + 1;
    }
    return pecas;
}

QString ListaLiteraisSQL(const QStringList& valores, const QString& separador)
{
    QString lista;
    for (const QString& valor : valores)
        lista += Db::quoted(valor) + separador;
    return RetiraVirgulas(lista);
}

TipoBanco TipoBancoDe(const QString& nome)
{
    const QString n = MaiusculasAscii(RetiraBrancos(nome));
    if (n.contains(QLatin1String("SQL SERVER")) || n == QLatin1String("SQLSERVER") || n == QLatin1String("MSSQL"))
        return TipoBanco::SqlServer;
    if (n.contains(QLatin1String("ORACLE")))
        return TipoBanco::Oracle;
    if (n.contains(QLatin1String("FIREBIRD")) || n.contains(QLatin1String("INTERBASE")))
        return TipoBanco::Firebird;
    if (n.contains(QLatin1String("INFORMIX")))
        return TipoBanco::Informix;
    if (n.contains(QLatin1String("POSTGRES")))
        return TipoBanco::PostgreSQL;
    if (n.contains(QLatin1String("SQLITE")))
        return TipoBanco::SQLite;
    return TipoBanco::Desconhecido;
}

int LimiteRegistros(const QString& qtdRegistros)
{
    const QString qtd = RetiraBrancos(qtdRegistros);
    if (qtd.isEmpty())
        return -1;
    bool ok = false;
    const int n = qtd.toInt(&ok);
    if (!ok)
        throw DbError(Texto::tr("'%1' não é um valor inteiro válido").arg(qtd));
    if (n < 0)
        throw DbError(Texto::tr("'%1' não é uma quantidade de registros válida: informe zero ou mais, ou deixe "
                                "o campo vazio para trazer todos.")
                          .arg(qtd));
    return n;
}

namespace {

// The folded form of U+00C0 to U+00FF: the accented letters as their plain capital, the
// others in capitals (Æ, Ð, Ø, Þ), the signs and ß as they are.
constexpr char16_t kDobraLatin1[65] =
    u"AAAAAA\u00C6CEEEEIIII\u00D0NOOOOO\u00D7\u00D8UUUUY\u00DE\u00DF"
    u"AAAAAA\u00C6CEEEEIIII\u00D0NOOOOO\u00F7\u00D8UUUUY\u00DEY";
constexpr char32_t kYComTrema = 0x178;  // Ÿ, the capital of ÿ

char32_t dobra(char32_t c)
{
    if (c < 0x80)
        return c >= U'a' && c <= U'z' ? c - 32 : c;
    if (c >= 0xC0 && c <= 0xFF)
        return kDobraLatin1[c - 0xC0];
    if (c == kYComTrema)
        return U'Y';
    return QChar::toUpper(c);
}

// The letters whose folded form is a plain capital A to Z, and those capitals, in the same
// order: what the database's translate() or replace() does after its upper(). Without the
// small letters, only the capitals (upper() made the small ones capitals).
QString letrasComAcento(bool minusculas)
{
    QString letras;
    for (char32_t c = 0xC0; c <= 0xFF; ++c)
        if (kDobraLatin1[c - 0xC0] < 0x80 && (minusculas || c < 0xE0))
            letras += QChar(char16_t(c));
    letras += QChar(char16_t(kYComTrema));
    return letras;
}
QString letrasSemAcento(bool minusculas)
{
    QString letras;
    for (char32_t c = 0xC0; c <= 0xFF; ++c)
        if (kDobraLatin1[c - 0xC0] < 0x80 && (minusculas || c < 0xE0))
            letras += QChar(kDobraLatin1[c - 0xC0]);
    letras += QLatin1Char('Y');
    return letras;
}

// SENTINELA_DOBRA(text): DobraTexto on SQLite's UTF-8, byte by byte where it can.
void dobraSqlite(sqlite3_context* contexto, int, sqlite3_value** argumentos)
{
    if (sqlite3_value_type(argumentos[0]) == SQLITE_NULL) {
        sqlite3_result_null(contexto);
        return;
    }
    const auto* p = sqlite3_value_text(argumentos[0]);
    const int n = sqlite3_value_bytes(argumentos[0]);
    thread_local std::string saida;
    saida.clear();
    saida.reserve(std::size_t(n));
    const auto escreve = [](char32_t c) {
        if (c < 0x80) {
            saida += char(c);
        } else if (c < 0x800) {
            saida += char(0xC0 | (c >> 6));
            saida += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            saida += char(0xE0 | (c >> 12));
            saida += char(0x80 | ((c >> 6) & 0x3F));
            saida += char(0x80 | (c & 0x3F));
        } else {
            saida += char(0xF0 | (c >> 18));
            saida += char(0x80 | ((c >> 12) & 0x3F));
            saida += char(0x80 | ((c >> 6) & 0x3F));
            saida += char(0x80 | (c & 0x3F));
        }
    };
    for (int i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            saida += char(b >= 'a' && b <= 'z' ? b - 32 : b);
            ++i;
            continue;
        }
        // A sequence of 2 to 4 bytes; a broken one goes out as it is, byte by byte.
        const int comprimento = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        bool inteiro = comprimento > 1 && i + comprimento <= n;
        char32_t c = comprimento == 2 ? b & 0x1F : comprimento == 3 ? b & 0x0F : b & 0x07;
        for (int k = 1; inteiro && k < comprimento; ++k) {
            inteiro = (p[i + k] & 0xC0) == 0x80;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        if (!inteiro) {
            saida += char(b);
            ++i;
            continue;
        }
        escreve(dobra(c));
        i += comprimento;
    }
    sqlite3_result_text(contexto, saida.data(), int(saida.size()), SQLITE_TRANSIENT);
}

}  // namespace

QString DobraTexto(const QString& texto)
{
    QString dobrado;
    dobrado.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            const char32_t u = dobra(QChar::surrogateToUcs4(c, texto.at(i + 1)));
            dobrado += QString::fromUcs4(&u, 1);
            ++i;
            continue;
        }
        dobrado += QChar(char16_t(dobra(c.unicode())));
    }
    return dobrado;
}

QString PadraoMensagem(const TFiltroPesquisa& filtro, TipoBanco tipo)
{
    if (RetiraBrancos(filtro.Mensagem).isEmpty())
        return {};
    QString texto = filtro.Mensagem;
    if (filtro.Literal) {
        QString escapado;
        for (const QChar c : std::as_const(texto)) {
            if (c == u'!' || c == u'%' || c == u'_')
                escapado += QLatin1Char('!');
            escapado += c;
        }
        texto = escapado;
    }
    const bool dobra = tipo == TipoBanco::SQLite || tipo == TipoBanco::PostgreSQL || tipo == TipoBanco::Firebird;
    return QLatin1Char('%') + (dobra ? DobraTexto(texto) : MaiusculasAscii(texto)) + QLatin1Char('%');
}

QString TextoDataHoraSqlite(const QDateTime& valor)
{
    return valor.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') +
           valor.time().toString(QStringLiteral("HH:mm:ss.zzz"));
}

void PreparaConexao(const QSqlDatabase& db)
{
    const QSqlDriver* driver = db.driver();
    if (!driver)
        return;
    const QVariant v = driver->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return;
    sqlite3* conexao = *static_cast<sqlite3* const*>(v.constData());
    if (!conexao)
        return;
    const int rc = sqlite3_create_function_v2(conexao, "SENTINELA_DOBRA", 1,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                              dobraSqlite, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(Texto::tr("Não foi possível preparar a conexão para a pesquisa: %1")
                          .arg(QString::fromUtf8(sqlite3_errmsg(conexao))));
}

namespace {

// The message's pattern (bound as :parametro) against a text, both folded (DobraTexto): the
// text by the database, the pattern here. PostgreSQL's like takes a backslash for an escape
// character unless told otherwise; a literal search escapes with "!" on every kind.
QString condicaoDoTexto(const QString& texto, const QString& parametro, const TFiltroPesquisa& filtro, TipoBanco tipo)
{
    QString coluna;
    QString padrao = QLatin1Char(':') + parametro;
    switch (tipo) {
    case TipoBanco::SQLite:
        coluna = QStringLiteral("SENTINELA_DOBRA(") + texto + QLatin1Char(')');
        break;
    case TipoBanco::PostgreSQL:
        coluna = QStringLiteral("translate(upper(") + texto + QStringLiteral("), ") + Db::quoted(letrasComAcento(true)) +
                 QStringLiteral(", ") + Db::quoted(letrasSemAcento(true)) + QLatin1Char(')');
        break;
    case TipoBanco::Firebird: {
        // No translate() before Firebird 4: one replace() a letter, on the capitals upper() left.
        coluna = QStringLiteral("upper(") + texto + QLatin1Char(')');
        const QString com = letrasComAcento(false), sem = letrasSemAcento(false);
        for (qsizetype i = 0; i < com.size(); ++i)
            coluna = QStringLiteral("replace(") + coluna + QStringLiteral(", '") + com.at(i) + QStringLiteral("', '") +
                     sem.at(i) + QStringLiteral("')");
        // The parameter takes the type of the other side; a long pattern would not fit it.
        padrao = QStringLiteral("cast(") + padrao + QStringLiteral(" as varchar(4000))");
        break;
    }
    default:
        // The database's own upper() on both sides, as far as each kind's goes.
        coluna = QStringLiteral("upper(") + texto + QLatin1Char(')');
        padrao = QStringLiteral("upper(") + padrao + QLatin1Char(')');
        break;
    }
    QString condicao = coluna + QStringLiteral(" like ") + padrao;
    if (filtro.Literal)
        condicao += QStringLiteral(" escape '!'");
    else if (tipo == TipoBanco::PostgreSQL)
        condicao += QStringLiteral(" escape ''");
    return condicao;
}

}  // namespace

QStringList CondicoesPesquisa(const TFiltroPesquisa& filtro, TipoBanco tipo)
{
    QStringList condicoes;
    if (!filtro.Modulos.isEmpty())
        condicoes << QStringLiteral(" ILP.MODULO in (") + ListaLiteraisSQL(filtro.Modulos) + QLatin1Char(')');
    if (!filtro.Processos.isEmpty())
        condicoes << QStringLiteral(" ILP.DESCRICAO in (") + ListaLiteraisSQL(filtro.Processos) + QLatin1Char(')');
    if (!filtro.Configuracoes.isEmpty())
        condicoes << QStringLiteral(" ILP.CONFIGURACAO in (") + ListaLiteraisSQL(filtro.Configuracoes) +
                         QLatin1Char(')');
    // The host's access, whatever is checked: its modules, and of "CENTRAL.EXE" its processes
    // (names compared in capitals on both sides, by the database's own upper()).
    if (!filtro.ModulosHost.isEmpty())
        condicoes << QStringLiteral(" ILP.MODULO in (") + ListaLiteraisSQL(filtro.ModulosHost) + QLatin1Char(')');
    if (!filtro.ProcessosHost.isEmpty()) {
        QStringList nomes;
        for (const QString& nome : filtro.ProcessosHost)
            nomes << QStringLiteral("upper(") + Db::quoted(nome) + QLatin1Char(')');
        condicoes << QStringLiteral(" (upper(ILP.MODULO) <> 'CENTRAL.EXE' or upper(ILP.DESCRICAO) in (") +
                         nomes.join(QStringLiteral(", ")) + QStringLiteral("))");
    }
    if (TemDataHora(filtro.DataIni))
        condicoes << QStringLiteral("ILP.INICIO >= :dataini");
    if (TemDataHora(filtro.DataFim))
        condicoes << QStringLiteral("ILP.INICIO <= :datafim");
    if (filtro.TipoLog == 0)
        condicoes << QStringLiteral("ILO.DETALHADO = 'N'");
    else if (filtro.TipoLog == 1)
        condicoes << QStringLiteral("ILO.DETALHADO = 'S'");

    QStringList tipos;
    if (filtro.Erro)
        tipos << QStringLiteral("E");
    if (filtro.Normal)
        tipos << QStringLiteral("N");
    if (filtro.Sql)
        tipos << QStringLiteral("S");
    if (filtro.Xml)
        tipos << QStringLiteral("X");
    if (!tipos.isEmpty())
        condicoes << QStringLiteral(" ILO.TIPO in (") + ListaLiteraisSQL(tipos, QStringLiteral(",")) + QLatin1Char(')');

    // The message folded on both sides of "like" (DobraTexto): the column by the database, the
    // pattern here. PostgreSQL's like takes a backslash for an escape character unless told
    // otherwise; a literal search escapes with "!" on every kind.
    if (!RetiraBrancos(filtro.Mensagem).isEmpty()) {
        QString condicao = condicaoDoTexto(QStringLiteral("ILO.DESCRICAO"), QStringLiteral("mensagem"), filtro, tipo);
        if (filtro.EmTextos) {
            QString pecas = QStringLiteral("coalesce(ANT.SQL, '') || PEC.SQL");
            // The payload's bytes as UTF-8 text where the column is binary.
            const QString xml = QStringLiteral("TXT.XML");
            QString payload = xml;
            if (tipo == TipoBanco::PostgreSQL)
                payload = QStringLiteral("convert_from(") + xml + QStringLiteral(", 'UTF8')");
            else if (tipo == TipoBanco::Firebird)
                payload = QStringLiteral("cast(TXT.XML as blob sub_type text character set UTF8)");
            else if (tipo == TipoBanco::SqlServer)
                pecas = QStringLiteral("coalesce(ANT.SQL, '') + PEC.SQL");
            condicao = QStringLiteral("(") + condicao +
                       QStringLiteral(" or exists (select 1 from ITC_LOG_SQL PEC left outer join ITC_LOG_SQL ANT on"
                                      " (ANT.PROCESSO = PEC.PROCESSO and ANT.SEQUENCIA = PEC.SEQUENCIA and"
                                      " ANT.CONTADOR = PEC.CONTADOR - 1)"
                                      " where PEC.PROCESSO = ILO.PROCESSO and PEC.SEQUENCIA = ILO.SEQUENCIA and ") +
                       condicaoDoTexto(pecas, QStringLiteral("mensagemsql"), filtro, tipo) +
                       QStringLiteral(") or exists (select 1 from ITC_LOG_XML TXT"
                                      " where TXT.PROCESSO = ILO.PROCESSO and TXT.SEQUENCIA = ILO.SEQUENCIA and ") +
                       condicaoDoTexto(payload, QStringLiteral("mensagemxml"), filtro, tipo) + QStringLiteral("))");
        }
        condicoes << condicao;
    }
    return condicoes;
}

QString ComandoPesquisa(const TFiltroPesquisa& filtro, const QString& tipoConexao, OrdemPesquisa ordem)
{
    const int limite = LimiteRegistros(filtro.QtdRegistros);
    const TipoBanco tipo = TipoBancoDe(tipoConexao);
    const QStringList condicoes = CondicoesPesquisa(filtro, tipo);
    const bool limitado = limite >= 0 && tipo != TipoBanco::Desconhecido;
    const QString n = QString::number(limite);

    QString comando = QStringLiteral("select ");
    if (limitado && tipo == TipoBanco::SqlServer)
        comando += QStringLiteral("top ") + n + QLatin1Char(' ');
    else if (limitado && (tipo == TipoBanco::Firebird || tipo == TipoBanco::Informix))
        comando += QStringLiteral("first ") + n + QLatin1Char(' ');
    comando += QLatin1String(tipo == TipoBanco::PostgreSQL ? kProcessoPostgreSQL : kProcesso);
    comando += QString::fromUtf8(kListaSelecao);
    comando += QString::fromUtf8(kOrigem);
    for (qsizetype i = 0; i < condicoes.size(); ++i)
        comando += (i == 0 ? QStringLiteral(" where ") : QStringLiteral(" and ")) + condicoes.at(i);
    const bool maisNovoPrimeiro = ordem == OrdemPesquisa::MaisNovoPrimeiro;
    if (!limitado)
        return comando + (maisNovoPrimeiro ? QStringLiteral(" Order by ILP.PROCESSO desc, ILO.SEQUENCIA desc ")
                                           : QString::fromUtf8(kOrdem));

    // The newest rows first, limited, then (for the window) back in the ascending order its
    // copy reverses.
    comando += QStringLiteral(" Order by ILP.PROCESSO desc, ILO.SEQUENCIA desc");
    switch (tipo) {
    case TipoBanco::SQLite:
    case TipoBanco::PostgreSQL:
        comando += QStringLiteral(" limit ") + n;
        break;
    case TipoBanco::Oracle:
        comando = QStringLiteral("select * from (") + comando + QStringLiteral(") where ROWNUM <= ") + n;
        break;
    default:
        break;
    }
    return QStringLiteral("select * from (") + comando +
           (maisNovoPrimeiro ? QStringLiteral(") ULTIMOS Order by PROCESSO desc, SEQUENCIA desc ")
                             : QStringLiteral(") ULTIMOS Order by PROCESSO, SEQUENCIA "));
}

void AbrePesquisa(ClientDataSet& cdsAux, const TFiltroPesquisa& filtro, const QString& tipoConexao)
{
    const QString comando = ComandoPesquisa(filtro, tipoConexao);
    cdsAux.close();
    cdsAux.setCommandText(comando);
    AtribuiParametros(cdsAux, filtro, TipoBancoDe(tipoConexao));
    // The provider in the process, when there is one, runs on a connection of ours to prepare.
    if (cdsAux.parent() && !cdsAux.providerName().isEmpty())
        if (const auto* provedor =
                cdsAux.parent()->findChild<Db::DataSetProvider*>(cdsAux.providerName(), Qt::FindDirectChildrenOnly))
            if (provedor->dataSet())
                PreparaConexao(provedor->dataSet()->database());
    cdsAux.open();
}

std::unique_ptr<ClientDataSet> CriaCdsLog(const ClientDataSet& cdsAux, QObject* owner)
{
    auto cdsLog = std::make_unique<ClientDataSet>(owner);
    cdsLog->setObjectName(QStringLiteral("cdsLog"));
    const QList<Db::FieldDef>& campos = cdsAux.fieldDefs();
    for (qsizetype i = 0; i + 2 < campos.size(); ++i) {
        const Db::FieldDef& campo = campos.at(i);
        const QMetaType::Type tipo = colunaDataHora(campo) ? QMetaType::QDateTime : campo.type;
        cdsLog->addFieldDef(campo.name, tipo, campo.size);
    }
    cdsLog->addFieldDef(QStringLiteral("COMANDO"), QMetaType::QString, 150000);
    cdsLog->createDataSet();
    cdsLog->setLogChanges(false);
    return cdsLog;
}

namespace {

// The warning of a copy that stopped, from the reason.
QString avisoDaCopia(const QString& motivo, bool semMemoria)
{
    if (semMemoria)
        return AvisoDeMemoria();
    if (MaiusculasAscii(motivo).contains(QLatin1String("INSUFFICIENT MEMORY")))
        return Texto::tr("A pesquisa retornou muitos resultados. Tente um período menor ou inclua mais filtros "
                         "de pesquisa. Motivo: ") +
               motivo;
    return Texto::tr("Não foi possivel realizar a pesquisa. Motivo: ") + motivo;
}

bool mesmoTexto(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != QMetaType::QString || b.typeId() != QMetaType::QString)
        return false;
    const QString& ta = *static_cast<const QString*>(a.constData());
    const QString& tb = *static_cast<const QString*>(b.constData());
    return ta.size() == tb.size() && (ta.isSharedWith(tb) || ta == tb);
}

// What the copy does with one row's cells, whichever way the cells travel.
class FormaDasLinhas {
public:
    FormaDasLinhas(const ClientDataSet& cdsAux, int copiados)
        : FCopiados(copiados), FCampoSql(cdsAux.fieldIndex(QStringLiteral("SQL"))),
          FCampoXml(cdsAux.fieldIndex(QStringLiteral("XML"))), FDataHora(std::size_t(std::max(copiados, 0))),
          FTextoAnterior(FDataHora.size()), FFormaAnterior(FDataHora.size())
    {
        for (int f = 0; f < copiados; ++f)
            FDataHora[std::size_t(f)] = colunaDataHora(cdsAux.fieldDefs().at(f));
    }

    int campoSql() const noexcept { return FCampoSql; }
    int campoXml() const noexcept { return FCampoXml; }

    // The copied form of a cell: texts trimmed, date-times read as the wall clock. The run's
    // columns repeat on each of its occurrences: the same date text gives the same date-time
    // as on the row before, and a text equal to the row before's shares its characters.
    QVariant celula(int f, QVariant&& valor, const QVariant* anterior)
    {
        if (FDataHora[std::size_t(f)]) {
            QVariant& texto = FTextoAnterior[std::size_t(f)];
            if (mesmoTexto(valor, texto))
                return FFormaAnterior[std::size_t(f)];
            FFormaAnterior[std::size_t(f)] = LeDataHora(valor);
            texto = std::move(valor);
            return FFormaAnterior[std::size_t(f)];
        }
        QVariant forma = formaDeTexto(std::move(valor));
        if (anterior && mesmoTexto(forma, *anterior))
            return *anterior;
        return forma;
    }

    // COMANDO: the SQL text when there is one, the XML payload otherwise.
    static QVariant comando(const QVariant& sql, const QVariant& xml)
    {
        QString texto = textoDoComando(sql);
        if (texto.isEmpty())
            texto = textoDoComando(xml);
        return texto.isNull() ? QVariant() : QVariant(texto);
    }

private:
    int FCopiados;
    int FCampoSql;
    int FCampoXml;
    std::vector<bool> FDataHora;
    std::vector<QVariant> FTextoAnterior;  // a date-time column's value on the row before, as read
    std::vector<QVariant> FFormaAnterior;  // and what it became
};

}  // namespace

QString CopiaResultado(ClientDataSet& cdsAux, ClientDataSet& cdsLog, const std::function<void()>& aCadaBloco, int limite)
{
    const int copiados = cdsLog.fieldCount() - 1;  // every field but COMANDO
    const int origem = cdsAux.fieldCount();
    FormaDasLinhas forma(cdsAux, copiados);
    const int linhas = cdsAux.recordCount();
    const int primeira = limite >= 0 && limite < linhas ? linhas - limite : 0;

    // A fresh cdsLog over the whole of cdsAux as loaded: the cells move, in place, from
    // cdsAux's storage into cdsLog's (no second copy of the result, no record buffer per row).
    const bool emBloco = cdsLog.active() && cdsLog.state() == ClientDataSet::State::Browse &&
                         cdsLog.recordCount() == 0 && copiados >= 0 && copiados <= origem - 2 &&
                         cdsAux.active() && cdsAux.state() == ClientDataSet::State::Browse && !cdsAux.filtered() &&
                         cdsAux.indexName().isEmpty() && cdsAux.indexFieldNames().isEmpty() && cdsAux.cellsInLoadOrder();
    QString motivo;
    bool semMemoria = false;
    if (emBloco) {
        QList<QVariant> celulas;
        qsizetype prontas = 0;  // rows already in their place in cdsLog's form
        const qsizetype destino = copiados + 1;
        try {
            celulas = cdsAux.takeCells();
            QVariant* c = celulas.data();
            for (int linha = primeira; linha < linhas; ++linha) {
                QVariant* de = c + qsizetype(linha) * origem;
                QVariant* para = c + prontas * destino;
                const QVariant* anterior = prontas > 0 ? para - destino : nullptr;
                QVariant comando = FormaDasLinhas::comando(forma.campoSql() >= 0 ? de[forma.campoSql()] : QVariant(),
                                                           forma.campoXml() >= 0 ? de[forma.campoXml()] : QVariant());
                // Forward, cell by cell: a cell is written only where one already read was.
                for (int f = 0; f < copiados; ++f)
                    para[f] = forma.celula(f, std::move(de[f]), anterior ? anterior + f : nullptr);
                for (int f = copiados; f < origem; ++f)
                    if (para + copiados != de + f)
                        de[f] = QVariant();
                para[copiados] = std::move(comando);
                ++prontas;
                if (aCadaBloco && (linha & 0xFFF) == 0xFFF)
                    aCadaBloco();
            }
        } catch (const std::bad_alloc&) {
            semMemoria = true;
        } catch (const std::exception& erro) {
            motivo = errorMessage(erro);
        }
        // The rows copied so far stay, also after an error.
        celulas.resize(prontas * destino);
        celulas.squeeze();
        try {
            cdsLog.setRows(std::move(celulas), true);
        } catch (const std::bad_alloc&) {
            semMemoria = true;
        }
        return motivo.isNull() && !semMemoria ? QString() : avisoDaCopia(motivo, semMemoria);
    }

    try {
        ClientDataSet::UpdateGuard umaVez(cdsLog);
        cdsLog.reserve(cdsLog.recordCount() + linhas - primeira);
        std::vector<QVariant> anterior(std::size_t(std::max(copiados, 0)));
        for (int linha = primeira; linha < linhas; ++linha) {
            cdsLog.insert();
            for (int f = 0; f < copiados; ++f) {
                QVariant valor = forma.celula(f, cdsAux.value(linha, f), linha > primeira ? &anterior[std::size_t(f)] : nullptr);
                anterior[std::size_t(f)] = valor;
                cdsLog.setFieldValue(f, std::move(valor));
            }
            cdsLog.setFieldValue(copiados, FormaDasLinhas::comando(cdsAux.value(linha, forma.campoSql()),
                                                                   cdsAux.value(linha, forma.campoXml())));
            cdsLog.post();
            if (aCadaBloco && (linha & 0xFFF) == 0xFFF)
                aCadaBloco();
        }
    } catch (const std::bad_alloc&) {
        semMemoria = true;
    } catch (const std::exception& erro) {
        motivo = errorMessage(erro);
    }
    if (motivo.isNull() && !semMemoria)
        return {};
    if (cdsLog.state() == ClientDataSet::State::Insert)
        cdsLog.cancel();
    return avisoDaCopia(motivo, semMemoria);
}

QHash<quint64, qint64> RestantesDosComandos(ClientDataSet& cdsAux, const ClientDataSet& cdsLog)
{
    QHash<quint64, qint64> restantes;
    const int fProcesso = cdsLog.fieldIndex(QStringLiteral("PROCESSO"));
    const int fTipo = cdsLog.fieldIndex(QStringLiteral("TIPO"));
    const int fComando = cdsLog.fieldIndex(QStringLiteral("COMANDO"));
    if (fProcesso < 0 || fTipo < 0 || fComando < 0)
        return restantes;
    // The runs with a statement that fills its first piece (a writer that keeps a character
    // pair whole may leave one character less).
    QList<qint64> processos;
    QSet<qint64> vistos;
    for (int linha = 0; linha < cdsLog.recordCount(); ++linha) {
        const QVariant comando = cdsLog.value(linha, fComando);
        if (comando.isNull() || Db::displayText(cdsLog.value(linha, fTipo)) != QLatin1String("SQL") ||
            comando.toString().size() < kTamanhoPecaSql - 1)
            continue;
        const qint64 processo = cdsLog.value(linha, fProcesso).toLongLong();
        if (!vistos.contains(processo)) {
            vistos.insert(processo);
            processos << processo;
        }
    }
    constexpr qsizetype kPorComando = 500;
    for (qsizetype inicio = 0; inicio < processos.size(); inicio += kPorComando) {
        QStringList numeros;
        for (qsizetype i = inicio; i < std::min(processos.size(), inicio + kPorComando); ++i)
            numeros << QString::number(processos.at(i));
        cdsAux.close();
        cdsAux.setCommandText(QStringLiteral("select PROCESSO, SEQUENCIA, SQL from ITC_LOG_SQL where CONTADOR > 0 and "
                                             "PROCESSO in (") +
                              numeros.join(QLatin1Char(',')) + QLatin1Char(')'));
        cdsAux.open();
        for (int linha = 0; linha < cdsAux.recordCount(); ++linha)
            restantes[ChaveOcorrencia(cdsAux.value(linha, 0).toInt(), cdsAux.value(linha, 1).toInt())] +=
                textoDoComando(cdsAux.value(linha, 2)).size();
        cdsAux.close();
    }
    return restantes;
}

QString AvisoDeMemoria()
{
    return Texto::tr("A pesquisa retornou muitos resultados. Tente um período menor ou inclua mais filtros de "
                     "pesquisa. Motivo: memória insuficiente para esta operação.");
}

QString ComandoListaProcessos(const QStringList& modulosHost)
{
    QString comando = QStringLiteral("select distinct MODULO, DESCRICAO from ITC_LOG_PROCESSO");
    if (!modulosHost.isEmpty())
        comando += QStringLiteral(" where MODULO in (") + ListaLiteraisSQL(modulosHost, QStringLiteral(",")) +
                   QLatin1Char(')');
    comando += QStringLiteral(" order by MODULO, DESCRICAO ");
    return comando;
}

QString ComandoListaConfiguracoes(const QStringList& modulos, const QStringList& processos,
                                  const QStringList& modulosHost, const QStringList& processosHost)
{
    QStringList condicoes;
    // Of "CENTRAL.EXE", the configurations of the host's processes only (as the search).
    if (!processosHost.isEmpty()) {
        QStringList nomes;
        for (const QString& nome : processosHost)
            nomes << QStringLiteral("upper(") + Db::quoted(nome) + QLatin1Char(')');
        condicoes << QStringLiteral(" (upper(MODULO) <> 'CENTRAL.EXE' or upper(DESCRICAO) in (") +
                         nomes.join(QStringLiteral(", ")) + QStringLiteral("))");
    }
    if (!modulos.isEmpty())
        condicoes << QStringLiteral(" MODULO in (") + ListaLiteraisSQL(modulos) + QLatin1Char(')');
    else if (!modulosHost.isEmpty())
        condicoes << QStringLiteral(" MODULO in (") + ListaLiteraisSQL(modulosHost) + QLatin1Char(')');
    if (!processos.isEmpty())
        condicoes << QStringLiteral("DESCRICAO in (") + ListaLiteraisSQL(processos) + QLatin1Char(')');
    QString comando = QStringLiteral("select distinct CONFIGURACAO from ITC_LOG_PROCESSO");
    for (qsizetype i = 0; i < condicoes.size(); ++i)
        comando += (i == 0 ? QStringLiteral(" where ") : QStringLiteral(" and ")) + condicoes.at(i);
    comando += QStringLiteral(" order by 1 ");
    return comando;
}

QString ComandoTextoDaOcorrencia(const QString& tipo, int processo, int sequencia)
{
    QString comando = tipo == QLatin1String("XML") ? QStringLiteral(" Select XML CAMPO from ITC_LOG_XML ")
                                                   : QStringLiteral(" Select SQL CAMPO, CONTADOR from ITC_LOG_SQL ");
    comando += QStringLiteral(" where PROCESSO = ") + QString::number(processo) + QStringLiteral("   and SEQUENCIA = ") +
               QString::number(sequencia);
    if (tipo == QLatin1String("SQL"))
        comando += QStringLiteral(" order by CONTADOR");
    return comando;
}

QStringList ItensProcessos(const ClientDataSet& cdsProcessos, const QStringList& modulosMarcados,
                           const QStringList& processosHost)
{
    QStringList hostMaiusculas;
    for (const QString& nome : processosHost)
        hostMaiusculas << MaiusculasAscii(nome);
    QStringList marcadosMaiusculas;
    for (const QString& modulo : modulosMarcados)
        marcadosMaiusculas << MaiusculasAscii(modulo);

    const int campoModulo = cdsProcessos.fieldIndex(QStringLiteral("MODULO"));
    const int campoDescricao = cdsProcessos.fieldIndex(QStringLiteral("DESCRICAO"));
    QStringList itens;
    const int linhas = cdsProcessos.recordCount();
    for (int linha = 0; linha < linhas; ++linha) {
        const QString descricao = Db::displayText(cdsProcessos.value(linha, campoDescricao));
        const QString modulo = MaiusculasAscii(Db::displayText(cdsProcessos.value(linha, campoModulo)));
        if (marcadosMaiusculas.isEmpty()) {
            // Nothing checked: every process the host allows.
            if (hostMaiusculas.isEmpty() || modulo != QLatin1String("CENTRAL.EXE") ||
                hostMaiusculas.contains(MaiusculasAscii(descricao)))
                itens << descricao;
            continue;
        }
        for (const QString& marcado : std::as_const(marcadosMaiusculas)) {
            if (marcado != modulo)
                continue;
            if (!hostMaiusculas.isEmpty() && modulo == QLatin1String("CENTRAL.EXE")) {
                if (hostMaiusculas.contains(MaiusculasAscii(descricao)))
                    itens << descricao;
            } else {
                itens << descricao;
            }
        }
    }
    return itens;
}

}  // namespace Sentinela
