#pragma once
// How the web server reaches its log: a link is one connection to the log, opened by the thread
// that uses it and used by that thread only (as every QSqlDatabase). The server asks its opener
// for a link on each of its reading threads and on the follower's; the command line opens
// links by the log's name (tools/ServeCommand.cpp), a test by its own means.
//
// The opener is called on the thread that will use the link, and may be called from several
// threads at once; it throws Db::DbError (in Portuguese) when the log cannot be opened.

#include <QSqlDatabase>

#include <functional>
#include <memory>

namespace Sentinela::Web {

class LogLink {
public:
    virtual ~LogLink() = default;
    // The open connection.
    virtual QSqlDatabase database() = 0;
    // Closes the connection and opens it again (after a failure). Throws Db::DbError, and the
    // link stays closed.
    virtual void reopen() = 0;
};

using OpenLogLink = std::function<std::unique_ptr<LogLink>()>;

}  // namespace Sentinela::Web
