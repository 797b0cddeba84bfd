#pragma once
// One answer of the web server, as its reading threads hand it to the thread that owns the
// sockets. Plain values; any thread.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace Sentinela::Web {

struct Reply {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;  // beyond the type, the length and the server's own

    static Reply json(const QByteArray& body, int status = 200);
    // {"error": reason}, with the status.
    static Reply error(int status, const QString& reason);
};

}  // namespace Sentinela::Web
