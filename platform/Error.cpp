#include "Error.h"

#include <QCoreApplication>

#include <new>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Error)
};

}  // namespace

namespace Sentinela {

Error::Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

QString errorMessage(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->message();
    // The standard library's texts only name the failure's kind; this one a person can act on.
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return Texto::tr("Memória insuficiente para concluir a operação.");
    return QString::fromUtf8(error.what());
}

}  // namespace Sentinela
