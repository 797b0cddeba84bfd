#pragma once
// Providers: the source a client dataset gets its rows from.
//
// A DataSetProvider answers in the same process: it runs the command text a client dataset
// sends on its SQL dataset and hands back the result's fields and rows. A RemoteServer
// answers for providers that live on an application server: the client names the provider
// and the server runs the command text there. Both hand back a DataPacket.
//
// Threads: a provider answers on the thread of the client dataset that calls it: a
// DataSetProvider on its SQL dataset's connection thread, a RemoteServer on the thread that
// made its link (TransporteDataSnap.h).

#include "DbAccess.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

namespace Sentinela::Db {

// A named parameter of a client's command text, as the client set it.
struct CommandParam {
    QString name;
    QVariant value;  // QDateTime, an integer, QString or QByteArray
};

// The whole result of one command: its fields and its rows, row after row, field by field.
struct DataPacket {
    QList<FieldDef> fields;
    QList<QVariant> cells;

    qsizetype rowCount() const noexcept { return fields.isEmpty() ? 0 : cells.size() / fields.size(); }
};

// Reads the whole result of an opened SQL dataset into a packet and closes the dataset.
DataPacket readAll(SqlDataSet& dataSet);

// Applies client parameters to an SQL dataset by the type of each value.
void applyParams(SqlDataSet& dataSet, const QList<CommandParam>& params);

// The link to an application server: runs command text on one of the server's providers.
// The network side lives elsewhere; every failure is a DbError carrying the server's message.
class RemoteServer {
public:
    virtual ~RemoteServer() = default;
    virtual DataPacket runProviderCommand(const QString& providerName, const QString& commandText,
                                          const QList<CommandParam>& params) = 0;
};

// An in-process provider over an SQL dataset. It is found by its object name (for example
// "dspAux") among the children of the client dataset's parent.
class DataSetProvider : public QObject {
    Q_OBJECT
public:
    explicit DataSetProvider(const QString& name, QObject* parent = nullptr);

    // The dataset the provider runs on; not owned; null detaches it.
    void setDataSet(SqlDataSet* dataSet) noexcept { m_dataSet = dataSet; }
    SqlDataSet* dataSet() const noexcept { return m_dataSet; }

    // Whether a client may send its own command text (otherwise the dataset's own text runs).
    void setAllowCommandText(bool allow) noexcept { m_allowCommandText = allow; }
    bool allowCommandText() const noexcept { return m_allowCommandText; }

    // Runs the command text (or, when it is empty, the dataset's own) with the parameters and
    // returns the whole result. Throws DbError.
    DataPacket fetch(const QString& commandText, const QList<CommandParam>& params);

    // Called by fetch once the command has run and has a row, before the rows are read: the
    // moment a caller that replaces an earlier result with this one can let the earlier one go
    // (so that both never fill memory together). Empty: nothing is called.
    void setOnFirstRow(std::function<void()> onFirstRow) { m_onFirstRow = std::move(onFirstRow); }

private:
    SqlDataSet* m_dataSet = nullptr;
    bool m_allowCommandText = true;
    std::function<void()> m_onFirstRow;
};

}  // namespace Sentinela::Db
