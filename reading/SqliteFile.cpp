#include "SqliteFile.h"

#include <QFile>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <sys/stat.h>

namespace Sentinela::Follow {

namespace {

sqlite3* handleOf(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// SQLite's name of the main database file; empty for a database in memory or a temporary one.
QString fileNameOf(sqlite3* handle)
{
    const char* name = sqlite3_db_filename(handle, "main");
    return name && *name ? QString::fromUtf8(name) : QString();
}

// Whether the connection's file was deleted or moved since it was opened (by inode).
bool hasMoved(sqlite3* handle)
{
    int moved = 0;
    return sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

bool statOf(const QString& path, struct stat& info)
{
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

FileAtPath whatIsAt(const QString& path)
{
    struct stat info {};
    return statOf(path, info) ? FileAtPath::Replaced : FileAtPath::Missing;
}

}  // namespace

FileIdentity FileIdentity::ofSqlite(const QSqlDatabase& db, FileAtPath* state)
{
    if (state)
        *state = FileAtPath::Same;
    sqlite3* const handle = handleOf(db);
    if (!handle)
        return {};
    const QString path = fileNameOf(handle);
    if (path.isEmpty())
        return {};
    // The file at the path is the connection's when SQLite finds its inode there between two
    // stats that agree (so that no replacement slipped in between).
    struct stat before {}, after {};
    const bool same = statOf(path, before) && !hasMoved(handle) && statOf(path, after) &&
                      before.st_dev == after.st_dev && before.st_ino == after.st_ino;
    if (!same) {
        if (state)
            *state = whatIsAt(path);
        return {};
    }
    FileIdentity identity;
    identity.m_path = path;
    identity.m_device = quint64(after.st_dev);
    identity.m_inode = quint64(after.st_ino);
    return identity;
}

FileAtPath FileIdentity::check() const
{
    if (isNull())
        return FileAtPath::Same;
    struct stat info {};
    if (!statOf(m_path, info))
        return FileAtPath::Missing;
    return quint64(info.st_dev) == m_device && quint64(info.st_ino) == m_inode ? FileAtPath::Same
                                                                              : FileAtPath::Replaced;
}

FileAtPath sqliteFileAtPath(const QSqlDatabase& db)
{
    sqlite3* const handle = handleOf(db);
    if (!handle)
        return FileAtPath::Same;
    const QString path = fileNameOf(handle);
    if (path.isEmpty() || !hasMoved(handle))
        return FileAtPath::Same;
    return whatIsAt(path);
}

}  // namespace Sentinela::Follow
