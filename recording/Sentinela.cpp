// The library's exported entry points. Each recording export passes its arguments on to the
// writer of the same name; errors that are the host's to handle come back as the calling
// thread's last error, never as an exception.

#include "sentinela.h"

#include "BuildStamp.h"
#include "HostBoundary.h"
#include "ONDFuncoes.h"
#include "OwnedConnection.h"
#include "Spool.h"

#include <cstdlib>
#include <cstring>
#include <limits>

using namespace Sentinela;
using Boundary::guarded;
using Boundary::hostText;

namespace Sentinela::Windows {
// recording/WindowEntryPoints.cpp
void releaseConnection(SentinelaConexao* conexao) noexcept;
}  // namespace Sentinela::Windows

namespace {
// "1.0.0 (dd/mm/yyyy - hh:nn)": the version and the build stamp, a constant of the library.
constexpr char16_t kVersion[] = u"" SENTINELA_VERSAO " (" SENTINELA_BUILD_STAMP u")";
}  // namespace

extern "C" {

SENTINELA_API int32_t SENTINELA_CALL IncluiProcesso(SentinelaConexao* Conexao, SentinelaTexto Modulo,
                                                    SentinelaTexto Configuracao, SentinelaTexto Descricao)
{
    // The writer's number goes back to the host, and -1 takes its place when the lambda fails;
    // converting the connection and the texts happens inside it too, so a bad argument ends the
    // same way.
    return guarded<int32_t>(-1, [&] {
        return Sentinela::IncluiProcesso(Boundary::connection(Conexao), hostText(Modulo), hostText(Configuracao),
                                         hostText(Descricao));
    });
}

SENTINELA_API void SENTINELA_CALL GravaXMLLog(SentinelaConexao* Conexao, int32_t Processo, int32_t Sequencia,
                                              SentinelaTexto EntradaSaida, SentinelaTexto Descricao,
                                              SentinelaTexto Texto, SentinelaBool GravaOcorrenciaTambem)
{
    guarded([&] {
        // The flag is compared with 0, so 1 and -1 both count as yes.
        Sentinela::GravaXMLLog(Boundary::connection(Conexao), Processo, Sequencia, hostText(EntradaSaida),
                               hostText(Descricao), hostText(Texto), GravaOcorrenciaTambem != 0);
    });
}

SENTINELA_API void SENTINELA_CALL EncerraProcesso(SentinelaConexao* Conexao, int32_t Processo, SentinelaTexto Status)
{
    guarded([&] { Sentinela::EncerraProcesso(Boundary::connection(Conexao), Processo, hostText(Status)); });
}

SENTINELA_API void SENTINELA_CALL GravaExcecaoLog(SentinelaConexao* Conexao, int32_t Processo, int32_t* Sequencia,
                                                  SentinelaTexto Mensagem)
{
    guarded([&] {
        Sentinela::GravaExcecaoLog(Boundary::connection(Conexao), Processo, Boundary::counter(Sequencia),
                                   hostText(Mensagem));
    });
}

SENTINELA_API void SENTINELA_CALL GravaSQLLog(SentinelaConexao* Conexao, int32_t Processo, int32_t* Sequencia,
                                              SentinelaTexto Descricao, SentinelaTextoLongo Texto,
                                              SentinelaBool GravaOcorrenciaTambem)
{
    guarded([&] {
        // Texto is a SentinelaTextoLongo and needs its own conversion; the other texts go through
        // hostText.
        Sentinela::GravaSQLLog(Boundary::connection(Conexao), Processo, Boundary::counter(Sequencia),
                               hostText(Descricao), Boundary::hostLongText(Texto), GravaOcorrenciaTambem != 0);
    });
}

SENTINELA_API void SENTINELA_CALL GravaOcorrenciaLog(SentinelaConexao* Conexao, int32_t Processo, int32_t* Sequencia,
                                                     SentinelaTexto Descricao, SentinelaTexto Tipo,
                                                     SentinelaTexto EntradaSaida, SentinelaTexto Detalhado)
{
    guarded([&] {
        Sentinela::GravaOcorrencia(Boundary::connection(Conexao), Processo, Boundary::counter(Sequencia),
                                   hostText(Descricao), hostText(Tipo), hostText(EntradaSaida), hostText(Detalhado));
    });
}

SENTINELA_API void SENTINELA_CALL SentinelaLiberaConexao(SentinelaConexao* Conexao)
{
    guarded([&] {
        // Null is a no-op, tested before Boundary::connection gets to see it; the return leaves
        // only the lambda.
        if (!Conexao)
            return;
        // Both releases below work on the resolved QSqlDatabase, not on the argument, which may be
        // a handle of the library's. SentinelaFechaConexao passes the window side the same kind of
        // address.
        QSqlDatabase& db = Boundary::connection(Conexao);
        Sentinela::LiberaConexao(db);
        Windows::releaseConnection(reinterpret_cast<SentinelaConexao*>(&db));
    });
}

SENTINELA_API SentinelaConexao* SENTINELA_CALL SentinelaAbreConexao(SentinelaTexto NomeDoLog, SentinelaTexto Senha)
{
    return guarded<SentinelaConexao*>(nullptr, [&] {
        // A null Senha becomes nullopt, which lets open() look for the password elsewhere; an
        // empty text that is not null still counts as a password given.
        return Owned::open(hostText(NomeDoLog), Senha ? std::optional<QString>(hostText(Senha)) : std::nullopt);
    });
}

SENTINELA_API void SENTINELA_CALL SentinelaFechaConexao(SentinelaConexao* Conexao)
{
    guarded([&] {
        // The windows are released first, while the connection still exists. For a closed handle
        // or one of another thread find() throws, so nothing is released and close() is not
        // reached. An address that is no handle gives null here and is left for close() to refuse.
        if (Conexao) {
            if (QSqlDatabase* db = Owned::find(Conexao))
                Windows::releaseConnection(reinterpret_cast<SentinelaConexao*>(db));
        }
        Owned::close(Conexao);
    });
}

SENTINELA_API SentinelaTexto SENTINELA_CALL SentinelaVersao(void)
{
    // The one export here that clears the last error by hand, as it does not run through guarded.
    // The text returned is a constant array, so the host must not free it.
    Boundary::clearLastError();
    return kVersion;
}

SENTINELA_API void SENTINELA_CALL SentinelaDiarioLocal(SentinelaBool Ativo, SentinelaTexto Pasta)
{
    guarded([&] { Spool::configure(Ativo != 0, hostText(Pasta)); });
}

SENTINELA_API SentinelaTexto SENTINELA_CALL SentinelaUltimoErro(void)
{
    return Boundary::lastError();
}

// Lays out one block as a 4-byte length in bytes, the characters and a 2-byte terminator, and
// returns the address of the characters. For 3 characters that is 4 + 6 + 2 = 12 bytes, a prefix
// of 6 and a result 4 bytes into the block. Failure is a null result only; no last error is set.
SENTINELA_API char16_t* SENTINELA_CALL SentinelaAlocaTextoLongo(const char16_t* Texto, int32_t Comprimento)
{
    // A null Texto is accepted only with length 0. The upper limit, 1073741819 characters, keeps
    // the byte count at 2147483638, so the prefix fits an int32_t even with the 6 extra bytes
    // added.
    if (Comprimento < 0 || (Comprimento > 0 && !Texto) ||
        Comprimento > (std::numeric_limits<int32_t>::max() - 8) / 2)
        return nullptr;
    const size_t bytes = size_t(Comprimento) * 2;
    auto* block = static_cast<char*>(std::malloc(sizeof(int32_t) + bytes + 2));
    if (!block)
        return nullptr;
    const int32_t prefix = int32_t(bytes);
    std::memcpy(block, &prefix, sizeof prefix);
    auto* characters = reinterpret_cast<char16_t*>(block + sizeof(int32_t));
    // Skipped for length 0, where Texto may be null and memcpy must not be given it.
    if (bytes)
        std::memcpy(characters, Texto, bytes);
    characters[Comprimento] = u'\0';
    return characters;
}

// Takes only what SentinelaAlocaTextoLongo returned: it steps back over the 4-byte prefix to reach
// the address malloc gave. Any other pointer would make free() work on an address it never handed
// out.
SENTINELA_API void SENTINELA_CALL SentinelaLiberaTextoLongo(char16_t* Texto)
{
    if (Texto)
        std::free(reinterpret_cast<char*>(Texto) - sizeof(int32_t));
}

}  // extern "C"
