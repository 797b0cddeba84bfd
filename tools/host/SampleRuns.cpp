/*
 * Records three sample runs through the library's C exports: one that completes, one with an
 * exception and one left open. Each run is created first, and the number returned then goes into
 * every call that adds to it or closes it. After most calls a shared step prints the library's
 * last error, if there is one, and pauses, so a failure does not stop the sequence.
 */
#include "SampleRuns.h"

#include "Terminal.h"

#include "DbAccess.h"
#include "sentinela.h"

#include <QCoreApplication>
#include <QThread>

#include <string>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

}  // namespace

namespace Sentinela::Cli {

namespace {

// Owns a UTF-16 copy of the text for the length of a call. As a temporary argument it lives until
// the call's full expression ends, so the pointer must not be kept beyond that.
struct Text {
    std::u16string value;
    explicit Text(const QString& s) : value(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())) {}
    operator const char16_t*() const { return value.c_str(); }
};

}  // namespace

// Blocks the calling thread while it pauses: step() runs 10 times, so pauseMs = 500 takes at least
// 5 seconds.
int recordSampleRuns(QSqlDatabase& db, int pauseMs)
{
    // The exports take the connection as an opaque handle, here the address of the caller's own
    // QSqlDatabase, which must stay alive through all the calls.
    auto* conexao = reinterpret_cast<SentinelaConexao*>(&db);
    const auto step = [pauseMs] {
        const QString error = QString::fromUtf16(SentinelaUltimoErro());
        if (!error.isEmpty())
            err(Texto::tr("erro: %1\n").arg(error));
        if (pauseMs > 0)
            QThread::msleep(pauseMs);
    };

    // A run that completes.
    const int32_t first = IncluiProcesso(conexao, Text(u"CENTRAL.EXE"_qs), Text(u"Filial Centro"_qs),
                                         Text(u"Importação de pedidos"_qs));
    // The first number is kept apart because run is reused for the later runs.
    int32_t run = first;
    int32_t sequencia = 1;
    GravaOcorrenciaLog(conexao, run, &sequencia, Text(u"Iniciando processamento"_qs), Text(u"N"_qs), Text(u"S"_qs),
                       Text(u"N"_qs));
    step();
    const QString statement = u"select PEDIDO, CLIENTE from PEDIDOS where SITUACAO = 'A'"_qs;
    // This text comes from the library's own allocator and goes back to it once the call that
    // reads it has returned.
    char16_t* longText = SentinelaAlocaTextoLongo(reinterpret_cast<const char16_t*>(statement.utf16()),
                                                  int32_t(statement.size()));
    GravaSQLLog(conexao, run, &sequencia, Text(u"Pedidos em aberto"_qs), longText, 1);
    SentinelaLiberaTextoLongo(longText);
    step();
    // Takes sequencia by value, unlike the calls around it, so it cannot move the counter.
    GravaXMLLog(conexao, run, sequencia, Text(u"S"_qs), Text(QString()),
                Text(u"<pedido numero=\"7\"><cliente>Açaí &amp; Cia</cliente></pedido>"_qs), 1);
    step();
    GravaOcorrenciaLog(conexao, run, &sequencia, Text(u"3 pedidos importados"_qs), Text(u"N"_qs), Text(u"E"_qs),
                       Text(u"N"_qs));
    step();
    EncerraProcesso(conexao, run, Text(u"C"_qs));
    step();

    // A run that meets an error: closed with C, stored as E.
    run = IncluiProcesso(conexao, Text(u"CENTRAL.EXE"_qs), Text(u"Filial Sul"_qs), Text(u"Exportação de notas"_qs));
    // Each run counts its occurrences from 1 again.
    sequencia = 1;
    GravaOcorrenciaLog(conexao, run, &sequencia, Text(u"Iniciando processamento"_qs), Text(u"N"_qs), Text(u"S"_qs),
                       Text(u"N"_qs));
    step();
    GravaExcecaoLog(conexao, run, &sequencia, Text(u"Nota 1234 recusada pelo destino"_qs));
    step();
    EncerraProcesso(conexao, run, Text(u"C"_qs));
    step();

    // A run still in progress.
    run = IncluiProcesso(conexao, Text(u"AGENDADOR.EXE"_qs), Text(u"Padrão"_qs), Text(u"Sincronização de estoque"_qs));
    sequencia = 1;
    GravaOcorrenciaLog(conexao, run, &sequencia, Text(u"Iniciando processamento"_qs), Text(u"N"_qs), Text(u"S"_qs),
                       Text(u"N"_qs));
    step();
    GravaOcorrenciaLog(conexao, run, &sequencia, Text(u"Lendo 120 itens"_qs), Text(u"N"_qs), Text(u"E"_qs), Text(u"S"_qs));
    step();
    // The number of the first run, from which the caller can list what was recorded.
    return first;
}

}  // namespace Sentinela::Cli
