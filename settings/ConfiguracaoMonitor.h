#pragma once
// The live monitor's configuration document, ConfigSentinela.monitor in the "Configuracoes"
// folder of the host program: the monitor's connection, DMS, refresh interval and detail
// setting. The monitor window's LeConfiguracao and GravaConfiguracao take their values from
// here; reading and writing need no window.
// Any thread: reading and writing keep no state; two writers of one file at the same moment
// leave one of the two documents whole.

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

}  // namespace Sentinela
