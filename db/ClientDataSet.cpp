#include "ClientDataSet.h"

#include "CellValues.h"
#include "FilterParser.h"
#include "Textos.h"
#include <QCoreApplication>
#include <QDate>

#include <algorithm>
#include <numeric>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Db::ClientDataSet)
};

}  // namespace

namespace Sentinela::Db {

namespace {

bool isNumeric(int typeId)
{
    return isIntegral(typeId) || typeId == QMetaType::Double || typeId == QMetaType::Float;
}

// Orders two cell values: null first, numbers by value, date-times by time, texts by their
// characters; values of different kinds by their text form.
int compareValues(const QVariant& a, const QVariant& b)
{
    const bool aNull = a.isNull();
    const bool bNull = b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    const int ta = a.typeId();
    const int tb = b.typeId();
    if (isNumeric(ta) && isNumeric(tb)) {
        if (isIntegral(ta) && isIntegral(tb))
            return threeWay(a.toLongLong(), b.toLongLong());
        return threeWay(a.toDouble(), b.toDouble());
    }
    if (ta == QMetaType::QString && tb == QMetaType::QString)
        return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
    if (ta == QMetaType::QDateTime && tb == QMetaType::QDateTime)
        return threeWay(a.toDateTime(), b.toDateTime());
    if (ta == QMetaType::QDate && tb == QMetaType::QDate)
        return threeWay(a.toDate(), b.toDate());
    if (isNumeric(ta) != isNumeric(tb)) {
        bool okA = false, okB = false;
        const double da = a.toDouble(&okA);
        const double db = b.toDouble(&okB);
        if (okA && okB)
            return threeWay(da, db);
    }
    return QString::compare(textOf(a), textOf(b), Qt::CaseSensitive);
}

}  // namespace

QString displayText(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("");
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

// --- Filter ----------------------------------------------------------------------------------

// The filter in use: its conditions, each with the position of the field it tests.
struct ClientDataSet::ParsedFilter {
    struct Bound {
        int field;
        FilterParser::Condition condition;
    };
    std::vector<Bound> conditions;
};

// --- ClientDataSet ---------------------------------------------------------------------------

ClientDataSet::ClientDataSet(QObject* parent) : QAbstractTableModel(parent) {}

ClientDataSet::~ClientDataSet() = default;

ClientDataSet::UpdateGuard::UpdateGuard(ClientDataSet& dataSet) : m_dataSet(dataSet)
{
    m_dataSet.beginBulk();
}

ClientDataSet::UpdateGuard::~UpdateGuard()
{
    m_dataSet.endBulk();
}

void ClientDataSet::beginBulk()
{
    if (m_bulkDepth++ == 0)
        beginResetModel();
}

void ClientDataSet::endBulk()
{
    if (--m_bulkDepth == 0) {
        endResetModel();
        emit currentRecordChanged();
    }
}

void ClientDataSet::clearFieldDefs()
{
    if (active())
        throw DbError(Texto::tr("Não é possível alterar os campos de um conjunto de dados aberto"));
    m_fields.clear();
    m_fieldByName.clear();
}

void ClientDataSet::addFieldDef(const QString& name, QMetaType::Type type, int size)
{
    if (active())
        throw DbError(Texto::tr("Não é possível alterar os campos de um conjunto de dados aberto"));
    const QString key = MaiusculasAscii(name);
    if (m_fieldByName.contains(key))
        throw DbError(Texto::tr("Campo '%1' duplicado").arg(name));
    m_fieldByName.insert(key, int(m_fields.size()));
    m_fields.append(FieldDef{name, type, size});
}

void ClientDataSet::addFieldDefs(const QList<FieldDef>& fields)
{
    for (const FieldDef& f : fields)
        addFieldDef(f.name, f.type, f.size);
}

int ClientDataSet::fieldIndex(const QString& name) const
{
    return m_fieldByName.value(MaiusculasAscii(name), -1);
}

int ClientDataSet::requireField(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DbError(Texto::tr("Campo '%1' não encontrado").arg(name));
    return index;
}

void ClientDataSet::requireActive() const
{
    if (!active())
        throw DbError(Texto::tr("Operação não permitida em um conjunto de dados fechado"));
}

void ClientDataSet::requireBrowse() const
{
    requireActive();
    if (m_state != State::Browse)
        throw DbError(Texto::tr("O conjunto de dados está em edição"));
}

// --- Life cycle ------------------------------------------------------------------------------

void ClientDataSet::createDataSet()
{
    if (m_fields.isEmpty())
        throw DbError(Texto::tr("Nenhum campo definido para o conjunto de dados"));
    UpdateGuard guard(*this);
    m_cells.clear();
    m_removed = 0;
    m_physical.clear();
    m_view.clear();
    m_buffer.clear();
    m_stride = m_fields.size();
    m_state = State::Browse;
    resetRows();
}

void ClientDataSet::open()
{
    if (active())
        return;
    DataPacket packet;
    if (m_remoteServer) {
        if (m_providerName.isEmpty())
            throw DbError(Texto::tr("Nome do provedor não informado"));
        packet = m_remoteServer->runProviderCommand(m_providerName, m_commandText, m_params);
    } else {
        DataSetProvider* provider = m_provider;
        if (!provider && !m_providerName.isEmpty() && parent())
            provider = parent()->findChild<DataSetProvider*>(m_providerName, Qt::FindDirectChildrenOnly);
        if (!provider) {
            if (m_providerName.isEmpty())
                throw DbError(Texto::tr("O conjunto de dados não tem provedor nem dados"));
            throw DbError(Texto::tr("Provedor '%1' não encontrado").arg(m_providerName));
        }
        packet = provider->fetch(m_commandText, m_params);
    }
    loadPacket(std::move(packet));
}

void ClientDataSet::loadPacket(DataPacket&& packet)
{
    if (packet.fields.isEmpty())
        throw DbError(Texto::tr("O comando não devolveu campos"));
    UpdateGuard guard(*this);
    m_fields.clear();
    m_fieldByName.clear();
    for (const FieldDef& f : std::as_const(packet.fields)) {
        const QString key = MaiusculasAscii(f.name);
        if (!m_fieldByName.contains(key))  // a repeated column name reads as its first column
            m_fieldByName.insert(key, int(m_fields.size()));
        m_fields.append(FieldDef{f.name, f.type, f.size});
    }
    m_stride = m_fields.size();
    m_cells = std::move(packet.cells);
    m_removed = 0;
    m_physical.resize(std::size_t(m_cells.size() / m_stride));
    std::iota(m_physical.begin(), m_physical.end(), 0);
    m_buffer.clear();
    m_state = State::Browse;
    resetRows();
}

void ClientDataSet::close()
{
    UpdateGuard guard(*this);
    m_cells.clear();
    m_removed = 0;
    m_cells.squeeze();
    m_physical.clear();
    m_view.clear();
    m_buffer.clear();
    m_state = State::Inactive;
    m_cursor = -1;
    m_eof = m_bof = true;
}

void ClientDataSet::emptyDataSet()
{
    requireActive();
    UpdateGuard guard(*this);
    m_cells.clear();
    m_removed = 0;
    m_physical.clear();
    m_view.clear();
    m_buffer.clear();
    m_state = State::Browse;
    setCursor(-1);
}

void ClientDataSet::takeOverData(const ClientDataSet& source)
{
    if (&source == this)
        return;
    if (!source.active())
        throw DbError(Texto::tr("O conjunto de dados de origem está fechado"));
    DataPacket packet;
    packet.fields = source.m_fields;
    const qsizetype stride = source.m_stride;
    bool inOrder = true;
    for (std::size_t i = 0; i < source.m_physical.size() && inOrder; ++i)
        inOrder = source.m_physical[i] == int(i);
    if (inOrder) {
        packet.cells = source.m_cells.mid(0, qsizetype(source.m_physical.size()) * stride);
    } else {
        packet.cells.reserve(qsizetype(source.m_physical.size()) * stride);
        for (const int row : source.m_physical)
            for (qsizetype f = 0; f < stride; ++f)
                packet.cells.append(source.cell(row, int(f)));
    }
    loadPacket(std::move(packet));
}

// --- Index and filter --------------------------------------------------------------------------

void ClientDataSet::resolveIndex()
{
    m_indexKeys.clear();
    QString fields;
    bool descending = false;
    if (!m_indexName.isEmpty()) {
        const auto def = std::find_if(m_indexDefs.cbegin(), m_indexDefs.cend(), [this](const IndexDef& d) {
            return MaiusculasAscii(d.name) == MaiusculasAscii(m_indexName);
        });
        if (def == m_indexDefs.cend())
            throw DbError(Texto::tr("Índice '%1' não encontrado").arg(m_indexName));
        fields = def->fields;
        descending = def->descending;
    } else {
        fields = m_indexFieldNames;
    }
    std::vector<IndexKey> keys;
    for (const QString& part : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            keys.push_back(IndexKey{requireField(name), descending});
    }
    m_indexKeys = std::move(keys);
}

void ClientDataSet::resetRows()
{
    // Called with the views already told (inside an UpdateGuard).
    QString failure;
    try {
        resolveIndex();
    } catch (const DbError& e) {
        failure = e.message();
        m_indexKeys.clear();
    }
    m_parsedFilter.reset();
    if (m_filtered) {
        try {
            auto parsed = std::make_unique<ParsedFilter>();
            for (FilterParser::Condition& c : FilterParser::parse(m_filterText)) {
                const int field = requireField(c.fieldName);
                parsed->conditions.push_back(ParsedFilter::Bound{field, std::move(c)});
            }
            m_parsedFilter = std::move(parsed);
        } catch (const DbError& e) {
            if (failure.isEmpty())
                failure = e.message();
            m_filtered = false;
        }
    }
    rebuildView();
    setCursor(recordCount() > 0 ? 0 : -1);
    if (!failure.isEmpty())
        throw DbError(failure);
}

bool ClientDataSet::lessByIndex(int a, int b) const
{
    for (const IndexKey& key : m_indexKeys) {
        int order = compareValues(cell(a, key.field), cell(b, key.field));
        if (key.descending)
            order = -order;
        if (order != 0)
            return order < 0;
    }
    return false;
}

bool ClientDataSet::passesFilter(int storageRow) const
{
    if (!m_filtered || !m_parsedFilter)
        return true;
    for (const ParsedFilter::Bound& c : m_parsedFilter->conditions)
        if (!c.condition.matches(cell(storageRow, c.field)))
            return false;
    return true;
}

void ClientDataSet::rebuildView()
{
    m_view.clear();
    if (!usesView())
        return;
    m_view.reserve(m_physical.size());
    for (const int row : m_physical)
        if (passesFilter(row))
            m_view.push_back(row);
    if (!m_indexKeys.empty() && !sortViewByIntegerKeys())
        std::stable_sort(m_view.begin(), m_view.end(), [this](int a, int b) { return lessByIndex(a, b); });
}

bool ClientDataSet::sortViewByIntegerKeys()
{
    // The usual index (run and sequence numbers) sorts on plain integers taken out once.
    const std::size_t rows = m_view.size();
    const std::size_t width = m_indexKeys.size();
    std::vector<qint64> values(rows * width);
    std::vector<unsigned char> nulls(rows * width);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t k = 0; k < width; ++k) {
            const QVariant& v = cell(m_view[r], m_indexKeys[k].field);
            if (v.isNull())
                nulls[r * width + k] = 1;
            else if (isIntegral(v.typeId()))
                values[r * width + k] = v.toLongLong();
            else
                return false;
        }
    std::vector<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (std::size_t k = 0; k < width; ++k) {
            const std::size_t ia = std::size_t(a) * width + k;
            const std::size_t ib = std::size_t(b) * width + k;
            int cmp = nulls[ia] != nulls[ib] ? (nulls[ia] ? -1 : 1)
                                             : (nulls[ia] ? 0 : threeWay(values[ia], values[ib]));
            if (m_indexKeys[k].descending)
                cmp = -cmp;
            if (cmp != 0)
                return cmp < 0;
        }
        return false;
    });
    std::vector<int> sorted(rows);
    for (std::size_t r = 0; r < rows; ++r)
        sorted[r] = m_view[std::size_t(order[r])];
    m_view = std::move(sorted);
    return true;
}

void ClientDataSet::addIndexDef(const QString& name, const QString& fields, bool descending)
{
    m_indexDefs.append(IndexDef{name, fields, descending});
}

void ClientDataSet::clearIndexDefs()
{
    m_indexDefs.clear();
}

void ClientDataSet::setIndexName(const QString& name)
{
    useIndex(name, QString());
}

void ClientDataSet::setIndexFieldNames(const QString& fields)
{
    useIndex(QString(), fields);
}

void ClientDataSet::useIndex(const QString& name, const QString& fields)
{
    m_indexName = name;
    m_indexFieldNames = fields;
    if (!active())
        return;
    if (m_state != State::Browse)
        post();
    const int current = m_cursor >= 0 ? storageRowAt(m_cursor) : -1;
    UpdateGuard guard(*this);
    resetRows();
    // The current record stays current in the new order.
    for (int p = 0; current >= 0 && p < recordCount(); ++p)
        if (storageRowAt(p) == current) {
            setCursor(p);
            break;
        }
}

void ClientDataSet::setFilter(const QString& text)
{
    const QString previous = m_filterText;
    m_filterText = text;
    if (!active() || !m_filtered)
        return;
    if (m_state != State::Browse)
        post();
    UpdateGuard guard(*this);
    try {
        resetRows();
    } catch (const DbError&) {
        // Keep the previous filter in use.
        m_filterText = previous;
        m_filtered = true;
        resetRows();
        throw;
    }
}

void ClientDataSet::setFiltered(bool on)
{
    if (!active()) {
        m_filtered = on;
        return;
    }
    if (m_state != State::Browse)
        post();
    UpdateGuard guard(*this);
    m_filtered = on;
    resetRows();
}

// --- Navigation ------------------------------------------------------------------------------

int ClientDataSet::recordCount() const noexcept
{
    if (!active())
        return 0;
    return int(usesView() ? m_view.size() : m_physical.size());
}

int ClientDataSet::storageRowAt(int visiblePosition) const
{
    return usesView() ? m_view[std::size_t(visiblePosition)] : m_physical[std::size_t(visiblePosition)];
}

void ClientDataSet::setCursor(int position)
{
    const int count = recordCount();
    m_cursor = count == 0 ? -1 : std::clamp(position, 0, count - 1);
    m_eof = m_bof = count == 0;
    if (m_bulkDepth == 0)
        emit currentRecordChanged();
}

void ClientDataSet::first()
{
    requireActive();
    if (m_state != State::Browse)
        post();
    setCursor(0);
    m_bof = true;
}

void ClientDataSet::last()
{
    requireActive();
    if (m_state != State::Browse)
        post();
    setCursor(recordCount() - 1);
    m_eof = true;
}

void ClientDataSet::next()
{
    requireActive();
    if (m_state != State::Browse)
        post();
    if (m_cursor >= 0 && m_cursor + 1 < recordCount()) {
        setCursor(m_cursor + 1);
    } else {
        m_eof = true;
    }
}

void ClientDataSet::prior()
{
    requireActive();
    if (m_state != State::Browse)
        post();
    if (m_cursor > 0) {
        setCursor(m_cursor - 1);
    } else {
        m_bof = true;
    }
}

void ClientDataSet::setRecNo(int position)
{
    requireActive();
    if (m_state != State::Browse)
        post();
    setCursor(position);
}

// --- Editing ---------------------------------------------------------------------------------

void ClientDataSet::insert()
{
    requireActive();
    if (m_state != State::Browse)
        post();
    m_buffer = QList<QVariant>(m_stride);
    m_appending = false;
    m_state = State::Insert;
}

void ClientDataSet::append()
{
    insert();
    m_appending = true;
}

void ClientDataSet::edit()
{
    requireActive();
    if (m_state != State::Browse)
        post();
    if (m_cursor < 0) {
        insert();
        return;
    }
    const int row = storageRowAt(m_cursor);
    m_buffer = m_cells.mid(qsizetype(row) * m_stride, m_stride);
    m_state = State::Edit;
}

void ClientDataSet::setFieldValue(const QString& name, const QVariant& value)
{
    setFieldValue(requireField(name), value);
}

void ClientDataSet::setFieldValue(int field, const QVariant& value)
{
    if (m_state != State::Insert && m_state != State::Edit)
        throw DbError(Texto::tr("O conjunto de dados não está em modo de inclusão ou edição"));
    if (field < 0 || field >= fieldCount())
        throw DbError(Texto::tr("Campo %1 não existe").arg(field));
    m_buffer[field] = value;
}

void ClientDataSet::setFieldValue(int field, QVariant&& value)
{
    if (m_state != State::Insert && m_state != State::Edit)
        throw DbError(Texto::tr("O conjunto de dados não está em modo de inclusão ou edição"));
    if (field < 0 || field >= fieldCount())
        throw DbError(Texto::tr("Campo %1 não existe").arg(field));
    m_buffer[field] = std::move(value);
}

void ClientDataSet::reserve(int rows)
{
    if (rows > 0 && m_stride > 0)
        m_cells.reserve(qsizetype(rows) * m_stride);
}

bool ClientDataSet::cellsInLoadOrder() const noexcept
{
    for (std::size_t i = 0; i < m_physical.size(); ++i)
        if (m_physical[i] != int(i))
            return false;
    return true;
}

QList<QVariant> ClientDataSet::takeCells()
{
    requireBrowse();
    if (!cellsInLoadOrder())
        throw DbError(Texto::tr("As linhas do conjunto de dados não estão na ordem em que foram carregadas"));
    UpdateGuard guard(*this);
    QList<QVariant> cells = std::move(m_cells);
    m_cells = QList<QVariant>();
    m_removed = 0;
    cells.resize(qsizetype(m_physical.size()) * m_stride);
    m_physical.clear();
    m_view.clear();
    setCursor(-1);
    return cells;
}

void ClientDataSet::setRows(QList<QVariant>&& cells, bool reversed)
{
    requireBrowse();
    if (m_stride <= 0 || cells.size() % m_stride != 0)
        throw DbError(Texto::tr("As células não formam linhas inteiras do conjunto de dados"));
    UpdateGuard guard(*this);
    m_cells = std::move(cells);
    m_removed = 0;
    const int rows = int(m_cells.size() / m_stride);
    m_physical.resize(std::size_t(rows));
    if (reversed)
        for (int i = 0; i < rows; ++i)
            m_physical[std::size_t(i)] = rows - 1 - i;
    else
        std::iota(m_physical.begin(), m_physical.end(), 0);
    resetRows();
}

void ClientDataSet::post()
{
    if (m_state == State::Insert)
        postNew();
    else if (m_state == State::Edit)
        postEdit();
}

void ClientDataSet::cancel()
{
    if (m_state == State::Insert || m_state == State::Edit) {
        m_buffer.clear();
        m_state = State::Browse;
    }
}

void ClientDataSet::postNew()
{
    const int row = int(m_cells.size() / m_stride);
    m_cells.append(std::move(m_buffer));
    m_buffer = QList<QVariant>();
    m_state = State::Browse;

    // Where the record goes in the physical order: after the last one, or in front of the
    // current one.
    std::size_t physicalPosition = m_physical.size();
    if (!m_appending && m_cursor >= 0) {
        if (!usesView()) {
            physicalPosition = std::size_t(m_cursor);
        } else {
            const int current = m_view[std::size_t(m_cursor)];
            physicalPosition = std::size_t(std::find(m_physical.begin(), m_physical.end(), current) - m_physical.begin());
        }
    } else if (!m_appending) {
        physicalPosition = 0;
    }

    const bool notify = m_bulkDepth == 0;
    if (!usesView()) {
        const int position = int(physicalPosition);
        if (notify)
            beginInsertRows({}, position, position);
        m_physical.insert(m_physical.begin() + std::ptrdiff_t(physicalPosition), row);
        if (notify)
            endInsertRows();
        setCursor(position);
        return;
    }

    m_physical.insert(m_physical.begin() + std::ptrdiff_t(physicalPosition), row);
    if (!passesFilter(row)) {
        setCursor(m_cursor);
        return;
    }
    std::size_t viewPosition;
    if (!m_indexKeys.empty()) {
        const auto less = [this](int a, int b) { return lessByIndex(a, b); };
        viewPosition = std::size_t(
            (m_appending ? std::upper_bound(m_view.begin(), m_view.end(), row, less)
                         : std::lower_bound(m_view.begin(), m_view.end(), row, less)) -
            m_view.begin());
    } else {
        viewPosition = m_appending || m_cursor < 0 ? m_view.size() : std::size_t(m_cursor);
        if (!m_appending && m_cursor < 0)
            viewPosition = 0;
    }
    const int position = int(viewPosition);
    if (notify)
        beginInsertRows({}, position, position);
    m_view.insert(m_view.begin() + std::ptrdiff_t(viewPosition), row);
    if (notify)
        endInsertRows();
    setCursor(position);
}

void ClientDataSet::postEdit()
{
    const int row = storageRowAt(m_cursor);
    std::copy(m_buffer.cbegin(), m_buffer.cend(), m_cells.begin() + qsizetype(row) * m_stride);
    m_buffer.clear();
    m_state = State::Browse;
    if (!usesView()) {
        if (m_bulkDepth == 0)
            emit dataChanged(index(m_cursor, 0), index(m_cursor, fieldCount() - 1));
        return;
    }
    // The record may move in the index or leave the filter.
    UpdateGuard guard(*this);
    rebuildView();
    const auto found = std::find(m_view.begin(), m_view.end(), row);
    setCursor(found == m_view.end() ? m_cursor : int(found - m_view.begin()));
}

// --- Changing rows by key ------------------------------------------------------------------

int ClientDataSet::findKey(const QList<QVariant>& key) const
{
    requireBrowse();
    if (m_indexKeys.empty())
        throw DbError(Texto::tr("O conjunto de dados não tem índice"));
    const std::size_t used = std::min(std::size_t(key.size()), m_indexKeys.size());
    // The order of a row against the key: below 0 when it comes first.
    const auto order = [&](int storageRow) {
        for (std::size_t k = 0; k < used; ++k) {
            int o = compareValues(cell(storageRow, m_indexKeys[k].field), key.at(qsizetype(k)));
            if (m_indexKeys[k].descending)
                o = -o;
            if (o != 0)
                return o;
        }
        return 0;
    };
    const auto found = std::partition_point(m_view.begin(), m_view.end(), [&](int row) { return order(row) < 0; });
    if (found == m_view.end() || order(*found) != 0)
        return -1;
    return int(found - m_view.begin());
}

void ClientDataSet::setRowValues(int position, const QList<QVariant>& values)
{
    requireBrowse();
    if (position < 0 || position >= recordCount())
        throw DbError(Texto::tr("Linha %1 não existe").arg(position));
    if (values.size() != m_stride)
        throw DbError(Texto::tr("A linha não tem um valor por campo"));
    const int row = storageRowAt(position);
    std::copy(values.cbegin(), values.cend(), m_cells.begin() + qsizetype(row) * m_stride);
    if (m_bulkDepth == 0)
        emit dataChanged(index(position, 0), index(position, fieldCount() - 1));
}

void ClientDataSet::removeRow(int position)
{
    requireBrowse();
    if (position < 0 || position >= recordCount())
        throw DbError(Texto::tr("Linha %1 não existe").arg(position));
    const int row = storageRowAt(position);
    const bool notify = m_bulkDepth == 0;
    if (notify)
        beginRemoveRows({}, position, position);
    if (usesView())
        m_view.erase(m_view.begin() + position);
    // Rows taken out are mostly the oldest, which stand at the end of the physical order.
    m_physical.erase(std::next(std::find(m_physical.rbegin(), m_physical.rend(), row)).base());
    for (qsizetype f = 0; f < m_stride; ++f)
        m_cells[qsizetype(row) * m_stride + f] = QVariant();
    ++m_removed;
    if (notify)
        endRemoveRows();
    if (m_cursor >= position && m_cursor > 0)
        setCursor(m_cursor - 1);
    else
        setCursor(m_cursor);
    if (m_removed > int(m_physical.size()) + 4096)
        compact();
}

void ClientDataSet::compact()
{
    // The rows kept, in storage order, renumbered; the visible positions do not change.
    const int rows = int(m_cells.size() / m_stride);
    std::vector<int> kept(std::size_t(rows), -1);
    for (const int row : m_physical)
        kept[std::size_t(row)] = 0;
    QList<QVariant> cells;
    cells.reserve(qsizetype(m_physical.size()) * m_stride);
    int next = 0;
    for (int row = 0; row < rows; ++row) {
        if (kept[std::size_t(row)] < 0)
            continue;
        kept[std::size_t(row)] = next++;
        for (qsizetype f = 0; f < m_stride; ++f)
            cells.append(std::move(m_cells[qsizetype(row) * m_stride + f]));
    }
    m_cells = std::move(cells);
    for (int& row : m_physical)
        row = kept[std::size_t(row)];
    for (int& row : m_view)
        row = kept[std::size_t(row)];
    m_removed = 0;
}

// --- Reading ---------------------------------------------------------------------------------

QVariant ClientDataSet::fieldValue(const QString& name) const
{
    return fieldValue(requireField(name));
}

QVariant ClientDataSet::fieldValue(int field) const
{
    requireActive();
    if (field < 0 || field >= fieldCount())
        throw DbError(Texto::tr("Campo %1 não existe").arg(field));
    if (m_state == State::Insert || m_state == State::Edit)
        return m_buffer.at(field);
    if (m_cursor < 0)
        return {};
    return cell(storageRowAt(m_cursor), field);
}

int ClientDataSet::fieldAsInteger(const QString& name) const
{
    const QVariant v = fieldValue(name);
    if (v.isNull())
        return 0;
    bool ok = false;
    const qlonglong value = v.toLongLong(&ok);
    if (ok)
        return int(value);
    const double d = v.toDouble(&ok);
    if (!ok)
        throw DbError(Texto::tr("'%1' não é um valor inteiro válido").arg(v.toString()));
    return int(d);
}

QString ClientDataSet::fieldAsText(const QString& name) const
{
    return displayText(fieldValue(name));
}

QDateTime ClientDataSet::fieldAsDateTime(const QString& name) const
{
    const QVariant v = fieldValue(name);
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QString: {
        const QString text = v.toString();
        QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!parsed.isValid())
            parsed = QDateTime::fromString(text, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (!parsed.isValid())
            throw DbError(Texto::tr("'%1' não é uma data e hora válida").arg(text));
        return parsed;
    }
    default:
        if (v.canConvert<QDateTime>())
            return v.toDateTime();
        throw DbError(Texto::tr("'%1' não é uma data e hora válida").arg(v.toString()));
    }
}

QVariant ClientDataSet::value(int row, int field) const
{
    if (!active() || row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        return {};
    return cell(storageRowAt(row), field);
}

// --- Provider --------------------------------------------------------------------------------

void ClientDataSet::setCommandText(const QString& text)
{
    m_commandText = text;
    m_params.clear();
}

void ClientDataSet::setParamDateTime(const QString& name, const QDateTime& value)
{
    m_params.append({name, QVariant(value)});
}

void ClientDataSet::setParamInteger(const QString& name, qint64 value)
{
    m_params.append({name, QVariant(value)});
}

void ClientDataSet::setParamText(const QString& name, const QString& value)
{
    m_params.append({name, QVariant(value.isNull() ? QStringLiteral("") : value)});
}

// --- Qt model --------------------------------------------------------------------------------

int ClientDataSet::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : recordCount();
}

int ClientDataSet::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !active() ? 0 : fieldCount();
}

QVariant ClientDataSet::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(value(index.row(), index.column()));
    case Qt::EditRole:
        return value(index.row(), index.column());
    default:
        return {};
    }
}

QVariant ClientDataSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < fieldCount() ? QVariant(m_fields.at(section).name) : QVariant();
    return section + 1;
}

}  // namespace Sentinela::Db
