#include "Error.h"

#include <new>

namespace Sentinela {

Error::Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

QString errorMessage(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->message();
    // The standard library's texts only name the failure's kind; this one a person can act on.
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return QStringLiteral("Memória insuficiente para concluir a operação.");
    return QString::fromUtf8(error.what());
}

}  // namespace Sentinela
