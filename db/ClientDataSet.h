#pragma once
// ClientDataSet: an in-memory table with a record cursor, and a Qt table model over it.
//
// Field definitions (name, type, size) are set by hand or taken from a statement's result;
// rows are inserted in front of the current record or appended, and posted. An index
// (fields separated by ";", optionally descending) and a filter of simple conditions
// (" PROCESSO = 57", "TIPO = 'Erro' and DETALHADO = 'N'") decide which rows are seen and in
// which order. A client dataset that names a provider gets its rows by sending its command
// text to that provider: an in-process DataSetProvider among its parent's children, or the
// provider of that name on a RemoteServer.
//
// Storage: the cells of all rows in one flat list (row after row), the physical order of the
// rows as a deque of row numbers (so inserting in front of the first row costs nothing) and,
// while an index or a filter is in use, the visible order as a vector of row numbers.
// Field names compare without regard to the case of the letters A to Z.
//
// Threads: a client dataset is a Qt model, used on the thread it lives on (the window's, or a
// command's); it is not safe to share between threads. A dataset that runs statements does so
// on its connection's thread (DbAccess.h). The dataset owns its rows; a provider it names is
// only looked up, never owned.

#include "DbAccess.h"
#include "Provider.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <deque>
#include <memory>
#include <vector>

namespace Sentinela::Db {

struct IndexDef {
    QString name;
    QString fields;  // "PROCESSO;SEQUENCIA"
    bool descending = false;
};

class ClientDataSet : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Insert, Edit };

    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    // --- Structure -------------------------------------------------------------------------
    // Field definitions can change only while the dataset is closed.
    void clearFieldDefs();
    void addFieldDef(const QString& name, QMetaType::Type type, int size = 0);
    void addFieldDefs(const QList<FieldDef>& fields);
    const QList<FieldDef>& fieldDefs() const noexcept { return m_fields; }
    int fieldCount() const noexcept { return int(m_fields.size()); }
    // The position of a field (case-insensitive), or -1.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    // Change logging is not kept; the setting is accepted for callers that switch it off.
    void setLogChanges(bool on) noexcept { m_logChanges = on; }
    bool logChanges() const noexcept { return m_logChanges; }

    // --- Life cycle ------------------------------------------------------------------------
    // Creates empty storage from the field definitions and opens the dataset.
    void createDataSet();
    // With a provider (or a remote server): runs the command text and loads its result, whose
    // fields replace the field definitions. Without one the dataset must have been created.
    void open();
    // Closes the dataset; its rows are dropped (the field definitions stay).
    void close();
    bool active() const noexcept { return m_state != State::Inactive; }
    State state() const noexcept { return m_state; }
    // Removes every row; the dataset stays open.
    void emptyDataSet();
    // Takes over the fields and all rows of another open dataset (also rows its filter
    // hides), in its physical order. The own index and filter settings apply to them.
    void takeOverData(const ClientDataSet& source);

    // --- Navigation (over the visible rows) ------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    bool eof() const noexcept { return m_eof; }
    bool bof() const noexcept { return m_bof; }
    bool isEmpty() const noexcept { return recordCount() == 0; }
    int recordCount() const noexcept;
    // 0-based position of the current record among the visible rows, or -1 when there is none.
    int recNo() const noexcept { return m_cursor; }
    void setRecNo(int position);

    // --- Editing ---------------------------------------------------------------------------
    // Starts a new record that, once posted, stands in front of the current record.
    void insert();
    // Starts a new record that, once posted, stands after the last record.
    void append();
    // Starts changing the current record.
    void edit();
    // Stores the record being inserted or edited; it becomes the current record.
    void post();
    void cancel();
    void setFieldValue(const QString& name, const QVariant& value);
    void setFieldValue(int field, const QVariant& value);
    void setFieldValue(int field, QVariant&& value);
    // Room for this many rows in all, so that a copy of a known number of rows does not grow
    // the storage step by step (which also leaves up to half of it unused).
    void reserve(int rows);

    // --- Changing rows by key (a reader that applies what changed to the rows shown) -------
    // The visible position of the row whose fields of the active index hold these values (in
    // the index's order; fewer values: the first row that starts so), or -1. A binary search
    // of the index: needs one (DbError otherwise).
    int findKey(const QList<QVariant>& key) const;
    // Replaces every value of the row at a visible position, which keeps its place: the values
    // of the index's fields stay as they are. The views are told the row changed.
    void setRowValues(int position, const QList<QVariant>& values);
    // Takes the row at a visible position out; the views are told. Its cells are reused once
    // the rows taken out outnumber the rows kept.
    void removeRow(int position);

    // --- Moving whole results --------------------------------------------------------------
    // For readers that move a whole result into another dataset instead of copying it cell by
    // cell. takeCells hands over every cell, row after row in the physical order, and leaves
    // the dataset open and empty; it is allowed only while the physical order is the order
    // the rows were loaded or appended in (no row inserted in front of another; index and
    // filter do not matter). Throws DbError otherwise.
    bool cellsInLoadOrder() const noexcept;
    QList<QVariant> takeCells();
    // Replaces every row by the cells given, row after row, fieldCount() cells each; with
    // reversed the last row given comes first in the physical order. The views are reset
    // once; the cursor goes to the first row. Throws DbError when the cells do not fill whole
    // rows or the dataset is not open.
    void setRows(QList<QVariant>&& cells, bool reversed);

    // --- Reading the current record (the record being edited while inserting or editing) --
    QVariant fieldValue(const QString& name) const;
    QVariant fieldValue(int field) const;
    bool isNull(const QString& name) const { return fieldValue(name).isNull(); }
    int fieldAsInteger(const QString& name) const;
    QString fieldAsText(const QString& name) const;
    QDateTime fieldAsDateTime(const QString& name) const;
    // A visible row's value, by position.
    QVariant value(int row, int field) const;

    // --- Indexes ---------------------------------------------------------------------------
    void addIndexDef(const QString& name, const QString& fields, bool descending = false);
    void clearIndexDefs();
    const QList<IndexDef>& indexDefs() const noexcept { return m_indexDefs; }
    // The index in use, by name; empty: the physical order. Throws DbError for an unknown name
    // or a field the dataset lacks.
    void setIndexName(const QString& name);
    const QString& indexName() const noexcept { return m_indexName; }
    // An ascending index on the fields ("PROCESSO" or "A;B") without a definition of its own.
    void setIndexFieldNames(const QString& fields);
    const QString& indexFieldNames() const noexcept { return m_indexFieldNames; }

    // --- Filter ----------------------------------------------------------------------------
    // Conditions "FIELD op literal" joined by "and"; op is =, <>, <, <=, > or >=; a literal is
    // a number or a text in single quotes (inner quotes doubled); FilterParser.h has the whole
    // language. A field that is null never matches. An invalid text, or a field the dataset
    // lacks, is reported (DbError) when the filter comes into use.
    void setFilter(const QString& text);
    const QString& filter() const noexcept { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const noexcept { return m_filtered; }

    // --- Provider --------------------------------------------------------------------------
    void setProviderName(const QString& name) { m_providerName = name; }
    const QString& providerName() const noexcept { return m_providerName; }
    // A provider to use instead of looking the name up among the parent's children; not owned.
    void setProvider(DataSetProvider* provider) noexcept { m_provider = provider; }
    // When set, the provider named providerName() on this server answers; not owned.
    void setRemoteServer(RemoteServer* server) noexcept { m_remoteServer = server; }
    RemoteServer* remoteServer() const noexcept { return m_remoteServer; }
    // The command text sent to the provider; setting it clears the parameters.
    void setCommandText(const QString& text);
    const QString& commandText() const noexcept { return m_commandText; }
    void setParamDateTime(const QString& name, const QDateTime& value);
    void setParamInteger(const QString& name, qint64 value);
    void setParamText(const QString& name, const QString& value);
    const QList<CommandParam>& params() const noexcept { return m_params; }

    // --- Bulk changes ----------------------------------------------------------------------
    // While a guard lives, views get no per-row notice; they are reset once at the end.
    class UpdateGuard {
    public:
        explicit UpdateGuard(ClientDataSet& dataSet);
        ~UpdateGuard();
        UpdateGuard(const UpdateGuard&) = delete;
        UpdateGuard& operator=(const UpdateGuard&) = delete;

    private:
        ClientDataSet& m_dataSet;
    };

    // --- Qt model --------------------------------------------------------------------------
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The current record moved (recNo() tells where) or the rows were rebuilt.
    void currentRecordChanged();

private:
    struct IndexKey {
        int field;
        bool descending;
    };
    struct ParsedFilter;

    int storageRowAt(int visiblePosition) const;
    const QVariant& cell(int storageRow, int field) const { return m_cells[qsizetype(storageRow) * m_stride + field]; }
    int requireField(const QString& name) const;
    void requireActive() const;
    void requireBrowse() const;
    bool usesView() const noexcept { return !m_indexKeys.empty() || m_filtered; }
    bool lessByIndex(int a, int b) const;
    bool passesFilter(int storageRow) const;
    void resolveIndex();
    void useIndex(const QString& name, const QString& fields);
    void rebuildView();
    bool sortViewByIntegerKeys();
    void resetRows();  // rebuilds the view and tells the views; cursor to the first row
    void loadPacket(DataPacket&& packet);
    void setCursor(int position);
    void postNew();
    void postEdit();
    void beginBulk();
    void endBulk();
    void compact();

    QList<FieldDef> m_fields;
    QHash<QString, int> m_fieldByName;  // upper-case name -> position
    qsizetype m_stride = 0;
    QList<QVariant> m_cells;          // row after row
    std::deque<int> m_physical;       // storage rows in their physical order
    std::vector<int> m_view;          // visible storage rows while an index or a filter is used
    int m_removed = 0;                // storage rows taken out (removeRow), not yet reused

    State m_state = State::Inactive;
    int m_cursor = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_appending = false;
    QList<QVariant> m_buffer;  // the record being inserted or edited

    QList<IndexDef> m_indexDefs;
    QString m_indexName;
    QString m_indexFieldNames;
    std::vector<IndexKey> m_indexKeys;

    QString m_filterText;
    bool m_filtered = false;
    std::unique_ptr<ParsedFilter> m_parsedFilter;

    bool m_logChanges = true;
    int m_bulkDepth = 0;

    QString m_providerName;
    DataSetProvider* m_provider = nullptr;
    RemoteServer* m_remoteServer = nullptr;
    QString m_commandText;
    QList<CommandParam> m_params;
};

// The text form of a value as the datasets show it: date-times as "dd/MM/yyyy hh:mm:ss",
// bytes as UTF-8 text, null as an empty text.
QString displayText(const QVariant& value);

}  // namespace Sentinela::Db
