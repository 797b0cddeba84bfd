#include "HostBoundary.h"

#include "DbAccess.h"

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Boundary::HostBoundary)
};

}  // namespace

namespace Sentinela::Boundary {

namespace {
thread_local std::u16string t_lastError;
}

QString hostText(SentinelaTexto text)
{
    // The host's characters, read in place: they stay the host's and live for the call, and
    // nothing the library keeps after a call refers to them (copies are made where a text is
    // kept: a changed or joined text detaches, the drivers' bound values copy it).
    if (!text)
        return QString();
    return QString::fromRawData(reinterpret_cast<const QChar*>(text), qsizetype(std::char_traits<char16_t>::length(text)));
}

QString hostLongText(SentinelaTextoLongo text)
{
    if (!text)
        return QString();
    int32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const char*>(text) - sizeof(int32_t), sizeof(int32_t));
    if (bytes <= 0)
        return QString();
    // Read in place, as the other texts: the host's text lives for the call, and a statement of
    // 100 MB is never copied whole (its pieces are written from it one by one).
    return QString::fromRawData(reinterpret_cast<const QChar*>(text), bytes / 2);
}

void clearLastError()
{
    t_lastError.clear();
}

void setLastError(const QString& message)
{
    t_lastError.assign(reinterpret_cast<const char16_t*>(message.utf16()), size_t(message.size()));
}

SentinelaTexto lastError()
{
    return t_lastError.c_str();
}

int32_t& counter(int32_t* sequencia)
{
    if (!sequencia)
        throw Db::DbError(Texto::tr("Sequência nula: o programa não passou o endereço do contador de ocorrências"));
    return *sequencia;
}

}  // namespace Sentinela::Boundary
