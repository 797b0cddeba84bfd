#pragma once
// Whether an SQLite connection still reads the file at its path.
//
// A connection keeps the file it opened: when that file is deleted, or another one takes its
// path (moved over it, or created after a delete), the connection goes on reading and writing
// the old one without a word, and what others write at the path from then on never reaches it.
// One stat of the path tells: the file there must be the one the connection opened, by device
// and inode.
//
// Any thread; the connection is only asked (for its handle and file name) by the thread that
// uses it, as every QSqlDatabase.

#include <QSqlDatabase>
#include <QString>

namespace Sentinela::Follow {

enum class FileAtPath {
    Same,      // the connection reads the file at its path (or is no connection to a file)
    Replaced,  // another file is at the path now
    Missing,   // nothing is at the path (or it cannot be looked at)
};

// A file by its path and identity, as it was when taken.
class FileIdentity {
public:
    FileIdentity() = default;

    // The file an open SQLite connection reads (SQLite's absolute name of its main database).
    // Null for a connection of another driver, a closed one, or one to no file (":memory:",
    // a temporary database). When the connection's file is no longer at its path already,
    // *state says so and the identity is null.
    static FileIdentity ofSqlite(const QSqlDatabase& db, FileAtPath* state = nullptr);

    bool isNull() const noexcept { return m_path.isEmpty(); }
    const QString& path() const noexcept { return m_path; }

    // What is at the path now, compared with this file: one stat. Same for a null identity.
    FileAtPath check() const;

private:
    QString m_path;
    quint64 m_device = 0;
    quint64 m_inode = 0;
};

// Whether an open SQLite connection still reads the file at its path (SQLite's own check, by
// inode, then a stat that tells a missing file from a replaced one). Same for anything that is
// not an SQLite connection to a file.
FileAtPath sqliteFileAtPath(const QSqlDatabase& db);

}  // namespace Sentinela::Follow
