#pragma once
// The writers of the execution log: run registration and closing, the occurrence writer, the
// statement, payload and exception records, and the trace file beside the host program.
// They work only through the connection the host passes.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <mutex>
#include <stdexcept>

namespace Sentinela {

// An error of the trace file writer after the file was opened; it is passed to the host.
class TraceFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The writer lock: one re-entrant lock for the library instance, alive from load to unload.
std::recursive_mutex& writerLock();

// "dd/mm/yyyy - hh:nn" of the build.
QString buildStamp();
// The first IPv4 address listed for the local host, or an empty text.
QString localIPv4Address();

int32_t IncluiProcesso(QSqlDatabase& Conexao, const QString& Modulo, const QString& Configuracao,
                       const QString& Descricao);
void EncerraProcesso(QSqlDatabase& Conexao, int32_t Processo, const QString& Status);
void GravaOcorrencia(QSqlDatabase& Conexao, int32_t Processo, int32_t& Sequencia, const QString& Descricao,
                     const QString& Tipo, const QString& EntradaSaida, const QString& Detalhado);
void GravaExcecaoLog(QSqlDatabase& Conexao, int32_t Processo, int32_t& Sequencia, const QString& Mensagem);
void GravaSQLLog(QSqlDatabase& Conexao, int32_t Processo, int32_t& Sequencia, const QString& Descricao,
                 const QString& Texto, bool GravaOcorrenciaTambem);
void GravaXMLLog(QSqlDatabase& Conexao, int32_t Processo, int32_t Sequencia, const QString& EntradaSaida,
                 const QString& Descricao, const QString& Texto, bool GravaOcorrenciaTambem);

// Trace file: "ONDServer_<yyyymmdd>_1.log" in the host program's folder, written only when
// it exists.
QString traceFilePath(const QDate& day);
void GravaArquivoLog(const QString& Texto);

// The pieces a statement text is stored in (at most 3990 characters each).
QStringList splitStatement(const QString& Texto);

}  // namespace Sentinela
