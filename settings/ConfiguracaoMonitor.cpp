#include "ConfiguracaoMonitor.h"

#include "Textos.h"
#include "ONDSchema.h"
#include "Platform.h"
#include "ProtecaoSenha.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::ConfiguracaoMonitor)
};

}  // namespace

namespace Sentinela {

namespace {

const char kDeclaracao[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
const char kCampoDetalhe[] = "LOGDETALHADO";
const char kCampoIdioma[] = "IDIOMA";

// ISO-8859-1 bytes of the element's XML text. Characters the encoding lacks, and line breaks
// inside values (which would split the element's line), become character references, so
// every value reads back as it was written.
QByteArray latin1Line(const QString& xml)
{
    QByteArray bytes;
    bytes.reserve(xml.size());
    for (const char32_t c : xml.toUcs4()) {
        if (c == U'\r' || c == U'\n' || c > 0xFF)
            bytes += "&#x" + QByteArray::number(quint32(c), 16).toUpper() + ';';
        else
            bytes += char(c);
    }
    return bytes;
}

}  // namespace

QString caminhoConfiguracaoMonitor()
{
    return Platform::hostExecutableFolder() + QStringLiteral("Configuracoes/ConfigSentinela.monitor");
}

QByteArray conteudoConfiguracaoMonitor(const ConfiguracaoMonitor& values)
{
    TXMLTSelecao selecao = NovaSelecao();
    selecao.setNome(QStringLiteral("ConfigLogmonitor"));
    selecao.setDescricao(QStringLiteral("Configuração de conexão de banco de dados para consulta ao log de processamento"));
    TXMLTBanco banco = selecao.Origem().Banco();
    banco.setTipo(values.Tipo);
    banco.setHost(values.Host);
    banco.setDataBase(values.DataBase);
    banco.setUser(values.UserName);
    banco.setPasswd(ProtecaoSenha::protege(values.Passwd));
    banco.setDMS(values.DMS);
    selecao.Destino().setModulo(QLatin1String(kModuloMonitor));
    selecao.Agendamento().setIntervalo(QString::number(std::clamp(values.intervalo, kIntervaloMinimo, kIntervaloMaximo)));
    TXMLTCampo campo = selecao.Campos().Add();
    campo.setSequencia(QStringLiteral("1"));
    campo.setNome(QLatin1String(kCampoDetalhe));
    campo.setValor(values.logDetalhado ? QStringLiteral("S") : QStringLiteral("N"));
    if (!values.idioma.isEmpty()) {
        TXMLTCampo idioma = selecao.Campos().Add();
        idioma.setSequencia(QStringLiteral("2"));
        idioma.setNome(QLatin1String(kCampoIdioma));
        idioma.setValor(values.idioma);
    }

    return QByteArray(kDeclaracao) + "\r\n" + latin1Line(selecao.XML()) + "\r\n";
}

void gravaConfiguracaoMonitor(const QString& path, const ConfiguracaoMonitor& values)
{
    const QByteArray content = conteudoConfiguracaoMonitor(values);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ConfiguracaoError(Texto::tr("Não foi possível gravar o documento de configuração %1: %2")
                                    .arg(QDir::toNativeSeparators(path), file.errorString()));
    if (file.write(content) != content.size() || !file.commit())
        throw ConfiguracaoError(Texto::tr("Não foi possível gravar o documento de configuração %1: %2")
                                    .arg(QDir::toNativeSeparators(path), file.errorString()));
}

std::optional<ConfiguracaoMonitor> leConfiguracaoMonitor(const QString& path)
{
    TXMLTSelecao selecao = AbreSelecao(path);
    if (selecao.Destino().Modulo() != QLatin1String(kModuloMonitor))
        return std::nullopt;

    ConfiguracaoMonitor values;
    TXMLTBanco banco = selecao.Origem().Banco();
    values.Tipo = banco.Tipo();
    values.Host = banco.Host();
    values.DataBase = banco.DataBase();
    values.UserName = banco.User();
    values.Passwd = ProtecaoSenha::desprotege(banco.Passwd());
    values.DMS = banco.DMS();

    bool numeric = false;
    const int intervalo = selecao.Agendamento().Intervalo().toInt(&numeric);
    values.intervalo = numeric ? std::clamp(intervalo, kIntervaloMinimo, kIntervaloMaximo) : kIntervaloMinimo;

    const TXMLTCampos campos = selecao.Campos();
    for (int i = 0; i < campos.Count(); ++i) {
        const TXMLTCampo campo = campos.Campo(i);
        if (MaiusculasAscii(campo.Nome()) == QLatin1String(kCampoDetalhe)) {
            values.campoDetalheEncontrado = true;
            values.logDetalhado = campo.Valor() == QLatin1String("S");
        } else if (MaiusculasAscii(campo.Nome()) == QLatin1String(kCampoIdioma)) {
            values.idioma = campo.Valor();
        }
    }
    return values;
}

Idioma idiomaDasJanelas()
{
    QString configurado;
    try {
        // Only the entry of the language: the password is not unprotected for it.
        const QString path = caminhoConfiguracaoMonitor();
        if (QFileInfo::exists(path)) {
            TXMLTSelecao selecao = AbreSelecao(path);
            if (selecao.Destino().Modulo() == QLatin1String(kModuloMonitor)) {
                const TXMLTCampos campos = selecao.Campos();
                for (int i = 0; i < campos.Count(); ++i)
                    if (MaiusculasAscii(campos.Campo(i).Nome()) == QLatin1String(kCampoIdioma))
                        configurado = campos.Campo(i).Valor();
            }
        }
    } catch (...) {
        // No setting from a document that cannot be read.
    }
    if (const std::optional<Idioma> idioma = idiomaDoNome(configurado))
        return *idioma;
    return idiomaDoPrograma().value_or(idiomaDoSistema());
}

}  // namespace Sentinela
