#pragma once
// The live monitor's configuration document, ConfigSentinela.monitor in the "Configuracoes"
// folder of the host program: the monitor's connection, DMS, refresh interval and detail
// setting, and the language of the windows' texts when a site sets one. The monitor window's
// LeConfiguracao and GravaConfiguracao take their values from here; reading and writing need
// no window.
// Any thread: reading and writing keep no state; two writers of one file at the same moment
// leave one of the two documents whole.

#include "Idioma.h"

#include <QString>

#include <optional>

namespace Sentinela {

struct ConfiguracaoMonitor {
    // The connection (Tipo, Host, DataBase, UserName, Passwd of the monitor's TBD).
    QString Tipo;
    QString Host;
    QString DataBase;
    QString UserName;
    QString Passwd;  // the plain password; it is stored protected
    QString DMS;
    int intervalo = 1;  // refresh interval in seconds, 1 to 1200
    bool logDetalhado = false;
    // On reading: whether a LOGDETALHADO entry was found. When it was not, the monitor keeps
    // its detail setting as it was and logDetalhado means nothing.
    bool campoDetalheEncontrado = false;
    // The language of the windows' texts ("en", "pt_BR"; Idioma.h), the Campo IDIOMA of the
    // document; empty: none set (the entry is then not written), the system's language.
    QString idioma;
};

inline constexpr int kIntervaloMinimo = 1;
inline constexpr int kIntervaloMaximo = 1200;
inline constexpr char kModuloMonitor[] = "Sentinela.dll";

// The host program's folder followed by Configuracoes/ConfigSentinela.monitor.
QString caminhoConfiguracaoMonitor();

// Reads the document. std::nullopt when it is not the monitor's (its Destino/Modulo is not
// exactly "Sentinela.dll"): the caller then takes no value from it. Throws ConfiguracaoError
// when the file cannot be read or parsed.
std::optional<ConfiguracaoMonitor> leConfiguracaoMonitor(const QString& path);

// Writes the document (two lines, ISO-8859-1), replacing the file only once the whole new
// content is written. The "Configuracoes" folder is not created. Throws ConfiguracaoError.
void gravaConfiguracaoMonitor(const QString& path, const ConfiguracaoMonitor& values);

// The document's content as written to the file.
QByteArray conteudoConfiguracaoMonitor(const ConfiguracaoMonitor& values);

// The language of the windows' texts: the document's IDIOMA when it names one; else, when the
// program that opens them has chosen a language (a Traducao lives: the command line's --lang),
// that one; else the system's. A document that cannot be read gives no setting (the window
// reports it when it reads the document itself). Throws nothing but std::bad_alloc.
Idioma idiomaDasJanelas();

}  // namespace Sentinela
