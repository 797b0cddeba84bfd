/*
 * Turns the rows of the data source's dataset into cells, headers and row colours. attach()
 * follows the dataset's model signals and repeats them as this model's own, with the same row
 * numbers on both sides. data() picks the column, then reads its field by name or computes a value
 * from several fields, and formats the result for display. The colours come from the row's TIPO,
 * SEQUENCIA and ULTIMO_REGISTRO fields, whether or not a column shows them.
 */
#include "GridViewModel.h"

#include "MonitorFont.h"
#include "PalavrasDoLog.h"
#include "Textos.h"

#include <QDateTime>

namespace Sentinela::MonitorUi {

namespace {

// Date-times that a driver returns as ISO text are shown as the datasets show date-times.
QString cellText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        // The pattern yyyy-MM-ddTHH:mm:ss has 19 characters, with the dash at 4 and the T at 10.
        // The size is tested first, which keeps at() within the text. Text that looks right but
        // does not parse is shown as it stands.
        if (text.size() >= 19 && text.at(4) == QLatin1Char('-') && text.at(10) == QLatin1Char('T')) {
            const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (dateTime.isValid())
                return Db::displayText(dateTime);
        }
    }
    return Db::displayText(value);
}

// A date-time as a driver returns it: a QDateTime, or ISO text (SQLite).
QDateTime comoDataHora(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

}  // namespace

QString DuracaoTexto(qint64 segundos)
{
    if (segundos < 0)
        return {};
    // 93784 seconds give 1 day and a rest of 7384, which is 2 h, 3 min and 4 s: "1 d 02:03:04".
    // Without a full day the hours are not padded, so 7384 alone gives "2:03:04".
    const qint64 dias = segundos / 86400;
    const qint64 resto = segundos % 86400;
    const QString horas = QStringLiteral("%1:%2:%3")
                              .arg(resto / 3600, dias > 0 ? 2 : 1, 10, QLatin1Char('0'))
                              .arg(resto % 3600 / 60, 2, 10, QLatin1Char('0'))
                              .arg(resto % 60, 2, 10, QLatin1Char('0'));
    return dias > 0 ? QStringLiteral("%1 d %2").arg(dias).arg(horas) : horas;
}

GridViewModel::GridViewModel(DataSource* source, bool completeViewColours, QObject* parent)
    : QAbstractTableModel(parent), m_source(source), m_colours(completeViewColours)
{
    connect(m_source, &DataSource::dataSetChanged, this, &GridViewModel::attach);
    // A dataset set before this model existed has already sent its signal, so the first attach is
    // made by hand.
    attach();
}

void GridViewModel::attach()
{
    // The reset spans the whole switch, because no row or index of the old dataset holds for the
    // new one. Without a dataset rowCount() is 0 afterwards.
    beginResetModel();
    for (auto* c : {&m_reset, &m_resetDone, &m_changed, &m_inserted, &m_removed, &m_layout})
        disconnect(*c);
    if (Db::ClientDataSet* ds = m_source->dataSet()) {
        m_reset = connect(ds, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        m_resetDone = connect(ds, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
        // The change is widened to the whole row: one field, such as TIPO or FIM, can alter the
        // row's colours or a computed cell in another column. The columns here also do not follow
        // the dataset's positions. Without columns there is no valid last index to send.
        m_changed = connect(ds, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
            if (!m_columns.empty())
                emit dataChanged(index(a.row(), 0), index(b.row(), int(m_columns.size()) - 1));
        });
        m_inserted = connect(ds, &QAbstractItemModel::rowsAboutToBeInserted, this,
                             [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
        connect(ds, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
        m_removed = connect(ds, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                            [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); });
        connect(ds, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
        m_layout = connect(ds, &QObject::destroyed, this, [this] { m_source->setDataSet(nullptr); });
    }
    endResetModel();
}

int GridViewModel::rowCount(const QModelIndex& parent) const
{
    const Db::ClientDataSet* ds = dataSet();
    return parent.isValid() || !ds || !ds->active() ? 0 : ds->recordCount();
}

int GridViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridViewModel::fieldValue(int row, const QString& field) const
{
    const Db::ClientDataSet* ds = dataSet();
    const int position = ds ? ds->fieldIndex(field) : -1;
    // A position of 0 or more also proves that ds is not null. The null value for a missing field
    // ends up as an empty cell.
    return position < 0 ? QVariant() : ds->value(row, position);
}

QVariant GridViewModel::computedValue(int row, GridColumn::Computed computed) const
{
    switch (computed) {
    case GridColumn::Computed::Duration: {
        const QVariant fim = fieldValue(row, QStringLiteral("FIM"));
        // A run counts as going on when it has no end, or when its status says so even though an
        // end is filled in. The comparison uses the stored word, not the translated one that
        // data() shows.
        if (fim.isNull() || fieldValue(row, QStringLiteral("STATUS")).toString() == QLatin1String("Andamento"))
            return tr("em andamento");
        const QDateTime inicio = comoDataHora(fieldValue(row, QStringLiteral("INICIO")));
        const QDateTime termino = comoDataHora(fim);
        if (!inicio.isValid() || !termino.isValid())
            return QString();
        // From 10:00:00 to 11:02:05 is 3725 seconds, shown as "1:02:05". An end before the start
        // gives a negative count and so an empty text.
        return DuracaoTexto(inicio.secsTo(termino));
    }
    case GridColumn::Computed::None:
        break;
    }
    return {};
}

QColor GridViewModel::inactiveCaptionColour()
{
    return QColor(191, 205, 219);
}

bool GridViewModel::mostraPalavra(int row, const QString& fieldName) const
{
    // The words the statement writes for the log's codes, and the closing line's description.
    const QString field = MaiusculasAscii(fieldName);
    // The name is compared in upper case because a column may spell its field in lower case, as
    // descricao_ocorrencia does.
    if (field == QLatin1String("TIPO") || field == QLatin1String("STATUS") || field == QLatin1String("ENTRADA_SAIDA"))
        return true;
    return field == QLatin1String("DESCRICAO_OCORRENCIA") && dataSet()->hasField(QStringLiteral("ULTIMO_REGISTRO")) &&
           fieldValue(row, QStringLiteral("ULTIMO_REGISTRO")).toString() == QLatin1String("S");
}

QVariant GridViewModel::data(const QModelIndex& index, int role) const
{
    // The row test also rules out a missing or inactive dataset, as rowCount() is then 0. The code
    // below, mostraPalavra() included, relies on this when it uses the dataset without a null
    // test.
    if (!index.isValid() || index.column() >= int(m_columns.size()) || index.row() >= rowCount())
        return {};
    const GridColumn* column = m_columns[std::size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (column->computed != GridColumn::Computed::None)
            return computedValue(index.row(), column->computed);
        if (mostraPalavra(index.row(), column->fieldName))
            return palavraMostrada(cellText(fieldValue(index.row(), column->fieldName)));
        return cellText(fieldValue(index.row(), column->fieldName));
    case Qt::EditRole:
        if (column->computed != GridColumn::Computed::None)
            return computedValue(index.row(), column->computed);
        // The edit role gives the field's raw value, neither formatted nor translated.
        return fieldValue(index.row(), column->fieldName);
    default:
        break;
    }
    if (!m_colours)
        return {};
    const Db::ClientDataSet* ds = dataSet();
    const bool temTipo = ds->hasField(QStringLiteral("TIPO"));
    const bool temSequencia = ds->hasField(QStringLiteral("SEQUENCIA"));
    const bool temUltimo = ds->hasField(QStringLiteral("ULTIMO_REGISTRO"));
    const auto primeira = [&] {
        bool ok = false;
        return temSequencia && fieldValue(index.row(), QStringLiteral("SEQUENCIA")).toLongLong(&ok) == 1 && ok;
    };
    const auto encerramento = [&] {
        return temUltimo && fieldValue(index.row(), QStringLiteral("ULTIMO_REGISTRO")).toString() == QLatin1String("S");
    };
    switch (role) {
    case Qt::ForegroundRole: {
        // The first and the closing rows have a light background of their own: their text is
        // dark whatever the palette (a dark one's text is light).
        const bool clara = encerramento() || primeira();
        // Errors keep red letters on light rows too, in a darker shade: an error with SEQUENCIA 1
        // gets (176, 0, 0) on the green background.
        if (temTipo && fieldValue(index.row(), QStringLiteral("TIPO")).toString() == QLatin1String("Erro"))
            return clara ? QColor(176, 0, 0) : QColor(255, 0, 0);
        if (clara)
            return QColor(Qt::black);
        return {};
    }
    case Qt::BackgroundRole:
        // The closing test comes first, so a row that is both first and closing gets the closing
        // colour.
        if (encerramento())
            return inactiveCaptionColour();
        if (primeira())
            return QColor(192, 220, 192);
        return {};
    case Qt::FontRole:
        if (primeira() || encerramento()) {
            QFont font = tahoma(11, true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant GridViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows get no header text, so the narrow vertical header of the summary grid stays blank.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(m_columns.size()))
        return m_columns[std::size_t(section)]->caption;
    return {};
}

Qt::ItemFlags GridViewModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace Sentinela::MonitorUi
