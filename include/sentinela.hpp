// C++ convenience over the C interface of Sentinela (header only).
//
// Takes Qt types, makes the length-prefixed statement text itself, and turns an error that the
// library hands back to the host into a sentinela::Error exception, on the host's side of the
// boundary.
#pragma once

#include "sentinela.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <stdexcept>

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

// One run of a process: registered on construction of a Run, closed with encerra().
class Run {
public:
    Run(QSqlDatabase& db, const QString& modulo, const QString& configuracao, const QString& descricao)
        : m_db(db),
          m_processo(IncluiProcesso(detail::connection(db), detail::text(modulo), detail::text(configuracao),
                                    detail::text(descricao)))
    {
        detail::check();
        if (m_processo < 0)
            throw Error(QStringLiteral("O processo não foi registrado no log"));
    }

    int32_t processo() const noexcept { return m_processo; }
    int32_t sequencia() const noexcept { return m_sequencia; }

    void ocorrencia(const QString& descricao, const QString& tipo = QStringLiteral("N"),
                    const QString& entradaSaida = QStringLiteral("S"), const QString& detalhado = QStringLiteral("N"))
    {
        GravaOcorrenciaLog(detail::connection(m_db), m_processo, &m_sequencia, detail::text(descricao),
                           detail::text(tipo), detail::text(entradaSaida), detail::text(detalhado));
        detail::check();
    }
    void sql(const QString& descricao, const QString& comando, bool gravaOcorrenciaTambem = true)
    {
        const std::unique_ptr<char16_t, detail::LongTextDeleter> longText(
            SentinelaAlocaTextoLongo(detail::text(comando), int32_t(comando.size())));
        if (!longText && !comando.isEmpty())
            throw Error(QStringLiteral("Memória insuficiente para o comando SQL"));
        GravaSQLLog(detail::connection(m_db), m_processo, &m_sequencia, detail::text(descricao), longText.get(),
                    gravaOcorrenciaTambem);
        detail::check();
    }
    void xml(const QString& entradaSaida, const QString& descricao, const QString& payload,
             bool gravaOcorrenciaTambem = true)
    {
        GravaXMLLog(detail::connection(m_db), m_processo, m_sequencia, detail::text(entradaSaida),
                    detail::text(descricao), detail::text(payload), gravaOcorrenciaTambem);
        detail::check();
    }
    void excecao(const QString& mensagem)
    {
        GravaExcecaoLog(detail::connection(m_db), m_processo, &m_sequencia, detail::text(mensagem));
        detail::check();
    }
    void encerra(const QString& status = QStringLiteral("C"))
    {
        EncerraProcesso(detail::connection(m_db), m_processo, detail::text(status));
        detail::check();
    }

private:
    QSqlDatabase& m_db;
    int32_t m_processo;
    int32_t m_sequencia = 1;
};

}  // namespace sentinela
