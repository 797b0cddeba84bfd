// C++ convenience over the C interface of Sentinela (header only).
//
// Takes Qt types, makes the length-prefixed statement text itself, and turns an error that the
// library hands back to the host into a sentinela::Error exception, on the host's side of the
// boundary.
#pragma once

#include "sentinela.h"

#include <QSqlDatabase>
#include <QString>

#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace sentinela {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

namespace detail {
inline const char16_t* text(const QString& s)
{
    return reinterpret_cast<const char16_t*>(s.utf16());
}
inline SentinelaConexao* connection(QSqlDatabase& db)
{
    return reinterpret_cast<SentinelaConexao*>(&db);
}
inline void check()
{
    const char16_t* error = SentinelaUltimoErro();
    if (error && *error)
        throw Error(QString::fromUtf16(error));
}
struct LongTextDeleter {
    void operator()(char16_t* p) const noexcept { SentinelaLiberaTextoLongo(p); }
};
}  // namespace detail

// One run of a process: registered on construction of a Run, closed with encerra(). A Run
// closes what it opened: one destroyed while its run is open closes it,
//  - during the unwinding of an exception (destroyed by a throw that leaves its scope): with an
//    exception occurrence and status E. The exception's own text cannot be seen from there; run
//    the work through executa() to have it recorded;
//  - otherwise (the host returned without encerra()): with status C (E when the run has an
//    error occurrence, as EncerraProcesso decides).
// Errors while closing from the destructor are not thrown; they stay as the thread's last error
// (SentinelaUltimoErro). A Run moves (the moved-from one closes nothing) and does not copy.
// The connection must outlive it; one thread, as every call on the connection.
class Run {
public:
    // On the host's own QSqlDatabase.
    Run(QSqlDatabase& db, const QString& modulo, const QString& configuracao, const QString& descricao)
        : Run(detail::connection(db), modulo, configuracao, descricao)
    {
    }
    // On a connection of SentinelaAbreConexao (or any the C interface takes).
    Run(SentinelaConexao* conexao, const QString& modulo, const QString& configuracao, const QString& descricao)
        : m_conexao(conexao),
          m_processo(IncluiProcesso(conexao, detail::text(modulo), detail::text(configuracao), detail::text(descricao)))
    {
        detail::check();
        if (m_processo < 0)
            throw Error(QStringLiteral("O processo não foi registrado no log"));
        m_aberto = true;
    }
    Run(Run&& other) noexcept { take(other); }
    // Closes this run first, as its destruction would.
    Run& operator=(Run&& other) noexcept
    {
        if (this != &other) {
            closeOnExit();
            take(other);
        }
        return *this;
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() { closeOnExit(); }

    int32_t processo() const noexcept { return m_processo; }
    int32_t sequencia() const noexcept { return m_sequencia; }
    // Whether the run is registered and not closed yet (false after a move from it).
    bool aberto() const noexcept { return m_aberto; }

    void ocorrencia(const QString& descricao, const QString& tipo = QStringLiteral("N"),
                    const QString& entradaSaida = QStringLiteral("S"), const QString& detalhado = QStringLiteral("N"))
    {
        GravaOcorrenciaLog(m_conexao, m_processo, &m_sequencia, detail::text(descricao), detail::text(tipo),
                           detail::text(entradaSaida), detail::text(detalhado));
        detail::check();
    }
    void sql(const QString& descricao, const QString& comando, bool gravaOcorrenciaTambem = true)
    {
        const std::unique_ptr<char16_t, detail::LongTextDeleter> longText(
            SentinelaAlocaTextoLongo(detail::text(comando), int32_t(comando.size())));
        if (!longText && !comando.isEmpty())
            throw Error(QStringLiteral("Memória insuficiente para o comando SQL"));
        GravaSQLLog(m_conexao, m_processo, &m_sequencia, detail::text(descricao), longText.get(), gravaOcorrenciaTambem);
        detail::check();
    }
    void xml(const QString& entradaSaida, const QString& descricao, const QString& payload,
             bool gravaOcorrenciaTambem = true)
    {
        GravaXMLLog(m_conexao, m_processo, m_sequencia, detail::text(entradaSaida), detail::text(descricao),
                    detail::text(payload), gravaOcorrenciaTambem);
        detail::check();
    }
    void excecao(const QString& mensagem)
    {
        GravaExcecaoLog(m_conexao, m_processo, &m_sequencia, detail::text(mensagem));
        detail::check();
    }
    // Closes the run. A run closed (or moved from) is not closed again.
    void encerra(const QString& status = QStringLiteral("C"))
    {
        EncerraProcesso(m_conexao, m_processo, detail::text(status));
        detail::check();
        m_aberto = false;
    }

    // Runs work(*this) and closes the run with status C when it returns; when it throws, records
    // the exception's text as an exception occurrence, closes the run with status E, and lets the
    // exception go on. Returns what work returns.
    template <typename Work>
    decltype(auto) executa(Work&& work)
    {
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Work&, Run&>>) {
                work(*this);
                encerra();
            } else {
                decltype(auto) result = work(*this);
                encerra();
                return result;
            }
        } catch (const Error& error) {
            closeWithError(error.message());
            throw;
        } catch (const std::exception& error) {
            closeWithError(QString::fromLocal8Bit(error.what()));
            throw;
        } catch (...) {
            closeWithError(QStringLiteral("exceção desconhecida (não derivada de std::exception)"));
            throw;
        }
    }

private:
    void take(Run& other) noexcept
    {
        m_conexao = other.m_conexao;
        m_processo = other.m_processo;
        m_sequencia = other.m_sequencia;
        m_aberto = other.m_aberto;
        m_excecoes = other.m_excecoes;
        other.m_aberto = false;
    }
    void closeWithError(const QString& mensagem) noexcept
    {
        if (!m_aberto)
            return;
        m_aberto = false;
        try {
            GravaExcecaoLog(m_conexao, m_processo, &m_sequencia, detail::text(mensagem));
        } catch (...) {
            // No memory for the text: the run is still closed below.
        }
        EncerraProcesso(m_conexao, m_processo, u"E");
    }
    void closeOnExit() noexcept
    {
        if (!m_aberto)
            return;
        if (std::uncaught_exceptions() > m_excecoes) {
            closeWithError(QStringLiteral("O processo terminou por uma exceção que deixou o escopo da execução "
                                          "(sentinela::Run destruída durante o tratamento da exceção)"));
        } else {
            m_aberto = false;
            EncerraProcesso(m_conexao, m_processo, u"C");
        }
    }

    SentinelaConexao* m_conexao = nullptr;
    int32_t m_processo = -1;
    int32_t m_sequencia = 1;
    bool m_aberto = false;
    // Exceptions in flight where the Run was made: more of them at its destruction means one is
    // passing through its scope.
    int m_excecoes = std::uncaught_exceptions();
};

}  // namespace sentinela
