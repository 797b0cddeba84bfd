#pragma once
// What every export does at the boundary with the host: the texts it receives, the calling
// thread's last error, and the guarantee that no C++ exception leaves the library.

#include "sentinela.h"

#include "Error.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>

#include <exception>
#include <utility>

namespace Sentinela::Boundary {

// A zero-terminated UTF-16 text of the host (null is the empty text), valid for the call.
QString hostText(SentinelaTexto text);
// A length-prefixed wide text of the host (null is the empty text), valid for the call.
QString hostLongText(SentinelaTextoLongo text);

void clearLastError();
void setLastError(const QString& message);
SentinelaTexto lastError();

// The host's connection: a connection the library opened for it (OwnedConnection.h), else the
// address of the host's QSqlDatabase; throws when the host passed none, or a handle that is
// closed or of another thread. (Defined in OwnedConnection.cpp.)
QSqlDatabase& connection(SentinelaConexao* conexao);
// The host's counter; throws when the host passed no address.
int32_t& counter(int32_t* sequencia);

// Runs the body of an export: clears the last error on entry, keeps the message of anything
// thrown as the last error and returns `onError` instead.
template <typename Result, typename Body>
Result guarded(Result onError, Body&& body) noexcept
{
    try {
        clearLastError();
        return std::forward<Body>(body)();
    } catch (const std::exception& error) {
        setLastError(errorMessage(error));
    } catch (...) {
        setLastError(QCoreApplication::translate("Sentinela::Boundary::HostBoundary",
                                                 "Erro desconhecido na biblioteca Sentinela"));
    }
    return onError;
}

template <typename Body>
void guarded(Body&& body) noexcept
{
    guarded(0, [&] {
        std::forward<Body>(body)();
        return 0;
    });
}

}  // namespace Sentinela::Boundary
