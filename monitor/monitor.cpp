/*
 * Shows a process log in a window that refreshes itself on a timer, as complete log lines or as
 * one summary row per run. TfrmMonitor reads the filter controls into a TParConsulta, the data
 * module runs the query, and the result reaches both grids through one DataSource. Each grid
 * stacks a GridViewModel, which reads cells straight from the data set, under a FilterRowModel
 * that hides rows by the text typed above the columns. FormShow must run before the first refresh,
 * because it opens the connection, fills the check lists and attaches the data set. FormClose
 * saves the settings before it releases the data module. bLcProcessando keeps timer ticks out
 * while the window is being set up or a timer refresh is running.
 */
#include "monitor.h"

#include "Textos.h"
#include "ConfigConexao.h"
#include "ConfiguracaoMonitor.h"
#include "DbAccess.h"
#include "ErrorBox.h"
#include "ONDSchema.h"
#include "ViewText.h"
#include "udmSentinela.h"
#include "PesquisaLog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QStylePainter>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace Sentinela {

namespace {

const QColor kTeal(0, 128, 128);

// The opener lives in a function-local static, so it is built on first use and can be set before
// any window exists. One opener serves the whole process, and the reference lets
// setAbrePesquisaLog and btnPesquisarClick work on the same object.
TfrmMonitor::AbrePesquisaLog& abrePesquisaLog()
{
    static TfrmMonitor::AbrePesquisaLog opener;
    return opener;
}

// The family asked for is DejaVu Sans, and Qt substitutes another when it is not installed. The
// height is in pixels, which fits the fixed pixel heights of the panels that hold the text.
QFont tahoma(int pixelHeight, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

// The parent owns the frame, so callers keep a plain pointer and do not delete it.
QFrame* panel(const QString& name, QWidget* parent, bool bevel = true)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(bevel ? QFrame::StyledPanel : QFrame::NoFrame);
    return frame;
}

// The busy cursor for long work.
struct CursorOcupado {
    // Override cursors form a stack: CarregaModulos, CarregaProcessos and CarregaConfiguracoes
    // nest three of these, and each destructor takes off just its own. The destructor also runs
    // when a query throws, so the busy cursor does not outlive the work. A copy would restore once
    // too often, which is why copying is deleted.
    CursorOcupado() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorOcupado() { QApplication::restoreOverrideCursor(); }
    CursorOcupado(const CursorOcupado&) = delete;
    CursorOcupado& operator=(const CursorOcupado&) = delete;
};

// Date-times that a driver returns as ISO text are shown as the datasets show date-times.
QString cellText(const QVariant& value)
{
    // Only text shaped like YYYY-MM-DDTHH:MM:SS is tried as a date: at least 19 characters, with a
    // hyphen at index 4 and a T at index 10. Cheap tests come first because this runs for each
    // painted cell. Text that has the shape but does not parse falls through and is shown as it
    // is.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.size() >= 19 && text.at(4) == QLatin1Char('-') && text.at(10) == QLatin1Char('T')) {
            const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (dateTime.isValid())
                return Db::displayText(dateTime);
        }
    }
    return Db::displayText(value);
}

}  // namespace

namespace MonitorUi {

// ----- CheckListDropDown -----------------------------------------------------------------

CheckListDropDown::CheckListDropDown(QWidget* parent) : QComboBox(parent), m_items(new QStandardItemModel(this))
{
    // The tick state lives in the model's items and nowhere else; the closed box, ListaMarcados
    // and the queries all derive from it.
    setModel(m_items);
    // Mouse events of the open list arrive at the view's viewport, not at the combo box, so the
    // filter goes there. Without it a click would choose an item and close the list instead of
    // ticking it.
    view()->viewport()->installEventFilter(this);
    // The box is sized for 12 characters rather than for its longest item, so a long process name
    // cannot widen the settings row. showPopup makes up for it by widening the open list.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
}

// The ticks go with the items, so a list that is filled again starts with nothing ticked. The
// repaint is needed because the closed box shows the ticked texts.
void CheckListDropDown::clearItems()
{
    m_items->clear();
    update();
}

void CheckListDropDown::appendItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    // The item is enabled and checkable but not selectable, as a row here is ticked and not
    // chosen.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // The state is set even though it is unticked: a view draws a check box only for an item that
    // has a value in this role.
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    m_items->appendRow(item);
    // QComboBox makes the first row current when it is inserted into an empty list. This control
    // has no current item, so the index is put back to -1 after each insertion.
    setCurrentIndex(-1);
}

int CheckListDropDown::itemCount() const
{
    return m_items->rowCount();
}

// The index must lie between 0 and itemCount() - 1. QStandardItemModel::item returns null outside
// that range and the result is used unchecked, here as in isTicked and setTicked.
QString CheckListDropDown::itemTextAt(int index) const
{
    return m_items->item(index)->text();
}

bool CheckListDropDown::isTicked(int index) const
{
    return m_items->item(index)->checkState() == Qt::Checked;
}

void CheckListDropDown::setTicked(int index, bool ticked)
{
    m_items->item(index)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    update();
}

// Texts come in list order, not in the order in which they were ticked.
QStringList CheckListDropDown::tickedTexts() const
{
    QStringList texts;
    for (int i = 0; i < itemCount(); ++i)
        if (isTicked(i))
            texts << itemTextAt(i);
    return texts;
}

QString CheckListDropDown::shownText() const
{
    return tickedTexts().join(QStringLiteral("; "));
}

// Turns a press and release on the same row into a tick and keeps both from the combo box.
// Returning true ends the event here; other events, such as movement and keys, go on to QComboBox.
bool CheckListDropDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view()->viewport())
        return QComboBox::eventFilter(watched, event);
    const auto itemAt = [this](QEvent* e) {
        return view()->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a quick pair arrives as a double click, not as a press. It is recorded
    // the same way, so two fast clicks toggle twice and leave the item as it was.
    case QEvent::MouseButtonDblClick: {
        const QModelIndex index = itemAt(event);
        m_pressedRow = index.isValid() ? index.row() : -1;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // Only a click inside the open list toggles: the release of the press that opened it
        // lands on whatever item then lies under the pointer, and ticks nothing.
        const QModelIndex index = itemAt(event);
        // The validity test is needed besides the comparison: a release outside the items has row
        // -1, which would equal the -1 that means no press. Pressing on row 2 and releasing on row
        // 3 ticks neither.
        if (index.isValid() && index.row() == m_pressedRow)
            setTicked(index.row(), !isTicked(index.row()));
        m_pressedRow = -1;
        return true;  // the list stays open
    }
    default:
        return QComboBox::eventFilter(watched, event);
    }
}

// The popup must already be laid out, because its borders and scroll bar are measured as the
// difference between the popup's width and the viewport's. With a widest item of 240, a popup of
// 200 and a viewport of 180, the result is 240 + 20 = 260.
int CheckListDropDown::popupWidthForItems() const
{
    // Each item is drawn as a checkable menu item: the style says how wide one must be for its
    // text to show whole.
    const QFontMetrics metrics(view()->font());
    int widest = 0;
    for (int i = 0; i < itemCount(); ++i) {
        QStyleOptionMenuItem option;
        option.initFrom(view());
        option.text = itemTextAt(i);
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.checkType = QStyleOptionMenuItem::NonExclusive;
        option.checked = isTicked(i);
        option.font = view()->font();
        const QSize text(metrics.horizontalAdvance(option.text), metrics.height());
        widest = std::max(widest, view()->style()->sizeFromContents(QStyle::CT_MenuItem, &option, text, view()).width());
    }
    QWidget* popup = view()->window();
    const int frame = popup->width() - view()->viewport()->width();
    return widest + frame;
}

// QComboBox first places the popup as usual; it is then widened to its items and pushed back onto
// the screen.
void CheckListDropDown::showPopup()
{
    // A press left over from an earlier opening is forgotten. The release that follows the opening
    // click then finds -1, matches no row and ticks nothing.
    m_pressedRow = -1;
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    // When the view sits in the same top-level window as the combo box there is no separate popup,
    // and resizing would change the whole dialog.
    if (popup == window())
        return;
    const QRect screen = popup->screen() ? popup->screen()->availableGeometry() : QRect();
    QRect geometry = popup->geometry();
    int width = std::max(geometry.width(), popupWidthForItems());
    if (screen.isValid()) {
        // The width is limited before the position is corrected, so that both edges can fit. On a
        // screen from 0 to 1919, a popup at 1800 that is 300 wide ends at 2099; moving its right
        // edge to 1919 puts its left edge at 1620.
        width = std::min(width, screen.width());
        geometry.setWidth(width);
        if (geometry.right() > screen.right())
            geometry.moveRight(screen.right());
        if (geometry.left() < screen.left())
            geometry.moveLeft(screen.left());
    } else {
        geometry.setWidth(width);
    }
    popup->setGeometry(geometry);
}

// Opening the control's own popup also takes the focus away, with PopupFocusReason, and that does
// not count as leaving. The dependent lists are therefore reloaded once the user has finished with
// the control, not at every tick.
void CheckListDropDown::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        emit exited();
}

void CheckListDropDown::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // With no current item the style option carries no text of its own, so the ticked texts are
    // put in before the label is drawn.
    option.currentText = shownText();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// Builds the inside of an SQL IN (...) list: each ticked text passes through Db::quoted and is
// followed by a comma, and RetiraVirgulas is applied to the whole. CarregaProcessos and
// CarregaConfiguracoes take an empty result as no restriction and leave the condition out, since
// IN () would not be valid SQL.
QString ListaMarcados(const CheckListDropDown& lista)
{
    QString texto;
    for (int i = 0; i < lista.itemCount(); ++i)
        if (lista.isTicked(i))
            texto += Db::quoted(lista.itemTextAt(i)) + QStringLiteral(", ");
    return RetiraVirgulas(texto);
}

// ----- DataSource, columns, models -------------------------------------------------------

void DataSource::setDataSet(Db::ClientDataSet* dataSet)
{
    // Setting the same data set again must not emit: each dataSetChanged resets both grid models,
    // which costs the views their selection and place.
    if (m_dataSet == dataSet)
        return;
    m_dataSet = dataSet;
    emit dataSetChanged();
}

// The parent, the model in this program, owns the column. The object name is also the stem of the
// name given to the filter edit above it.
GridColumn::GridColumn(const QString& name, const QString& fieldName_, const QString& caption_, int width_,
                       int bestFitMaxWidth_, bool visible_, QObject* parent, Computed computed_)
    : QObject(parent), fieldName(fieldName_), caption(caption_), width(width_), bestFitMaxWidth(bestFitMaxWidth_),
      visible(visible_), computed(computed_)
{
    setObjectName(name);
}

// Hours get two digits only when days stand before them. 7384 seconds give 2:03:04, and 93784
// seconds give 1 d 02:03:04, since 93784 - 86400 = 7384. A negative span, an end before its start,
// gives an empty text.
QString DuracaoTexto(qint64 segundos)
{
    if (segundos < 0)
        return {};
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
    // The source may already hold a data set when the model is made, so attach is also called
    // directly and not just on the next change.
    connect(m_source, &DataSource::dataSetChanged, this, &GridViewModel::attach);
    attach();
}

// Switches the model to the source's current data set. Rows and values are read from the data set
// on demand, so the change is wrapped in a model reset: the views drop the indexes they hold
// before the rows behind them become different ones.
void GridViewModel::attach()
{
    beginResetModel();
    for (auto* c : {&m_reset, &m_resetDone, &m_changed, &m_inserted, &m_removed, &m_layout})
        disconnect(*c);
    if (Db::ClientDataSet* ds = m_source->dataSet()) {
        m_reset = connect(ds, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        m_resetDone = connect(ds, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
        // The data set's column numbers mean nothing in the grid, and one field can affect the
        // duration, the colours and the font of a row. A change is therefore passed on for whole
        // rows. Without columns there is no valid last index, so nothing is sent.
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
        // When the data set is destroyed first, clearing the source calls attach again and leaves
        // the models with no rows instead of a dangling pointer.
        m_layout = connect(ds, &QObject::destroyed, this, [this] { m_source->setDataSet(nullptr); });
    }
    endResetModel();
}

// Rows map one to one to the data set's records. A closed data set counts as empty, which is how
// semConexao empties the grids. A valid parent gives 0 because this is a table and its cells have
// no children.
int GridViewModel::rowCount(const QModelIndex& parent) const
{
    const Db::ClientDataSet* ds = dataSet();
    return parent.isValid() || !ds || !ds->active() ? 0 : ds->recordCount();
}

int GridViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// The field is looked up by name at each call, as the result behind the source can change its
// fields. A name that the current result lacks gives a null value, so a grid made for one form of
// the log shows blanks over the other instead of failing.
QVariant GridViewModel::fieldValue(int row, const QString& field) const
{
    const Db::ClientDataSet* ds = dataSet();
    const int position = ds ? ds->fieldIndex(field) : -1;
    return position < 0 ? QVariant() : ds->value(row, position);
}

namespace {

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

// A run counts as still going when FIM is null or when STATUS says so, even if FIM has a value.
// From 10:00:00 to 10:05:07 there are 307 seconds, shown as 0:05:07. Dates that cannot be read
// give an empty cell.
QVariant GridViewModel::computedValue(int row, GridColumn::Computed computed) const
{
    switch (computed) {
    case GridColumn::Computed::Duration: {
        const QVariant fim = fieldValue(row, QStringLiteral("FIM"));
        if (fim.isNull() || fieldValue(row, QStringLiteral("STATUS")).toString() == QLatin1String("Andamento"))
            return QStringLiteral("em andamento");
        const QDateTime inicio = comoDataHora(fieldValue(row, QStringLiteral("INICIO")));
        const QDateTime termino = comoDataHora(fim);
        if (!inicio.isValid() || !termino.isValid())
            return QString();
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

// Text roles are answered first and for both grids; colours and fonts follow only when the model
// was made with completeViewColours. The display role gives formatted text, while the edit role
// gives the value as the data set holds it.
QVariant GridViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= int(m_columns.size()) || index.row() >= rowCount())
        return {};
    const GridColumn* column = m_columns[std::size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (column->computed != GridColumn::Computed::None)
            return computedValue(index.row(), column->computed);
        return cellText(fieldValue(index.row(), column->fieldName));
    case Qt::EditRole:
        if (column->computed != GridColumn::Computed::None)
            return computedValue(index.row(), column->computed);
        return fieldValue(index.row(), column->fieldName);
    default:
        break;
    }
    if (!m_colours)
        return {};
    // No null test is needed here: index.row() was below rowCount(), and rowCount() is 0 unless
    // there is an open data set.
    const Db::ClientDataSet* ds = dataSet();
    const bool temTipo = ds->hasField(QStringLiteral("TIPO"));
    const bool temSequencia = ds->hasField(QStringLiteral("SEQUENCIA"));
    const bool temUltimo = ds->hasField(QStringLiteral("ULTIMO_REGISTRO"));
    // The first line of a run has SEQUENCIA 1. The value must really convert to a number, so a
    // null or textual one does not count.
    const auto primeira = [&] {
        bool ok = false;
        return temSequencia && fieldValue(index.row(), QStringLiteral("SEQUENCIA")).toLongLong(&ok) == 1 && ok;
    };
    const auto encerramento = [&] {
        return temUltimo && fieldValue(index.row(), QStringLiteral("ULTIMO_REGISTRO")).toString() == QLatin1String("S");
    };
    switch (role) {
    case Qt::ForegroundRole:
        if (temTipo && fieldValue(index.row(), QStringLiteral("TIPO")).toString() == QLatin1String("Erro"))
            return QColor(255, 0, 0);
        return {};
    case Qt::BackgroundRole:
        // The closing mark is tested first, so a row that is both the first and the closing line
        // gets the closing colour. The bold font applies to either.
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
    // Vertical headers get no text, so the row handles of the summary grid stay blank.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(m_columns.size()))
        return m_columns[std::size_t(section)]->caption;
    return {};
}

Qt::ItemFlags GridViewModel::flags(const QModelIndex& index) const
{
    // Leaving out ItemIsEditable keeps the log read-only whatever edit triggers a view has.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// An empty text removes the column's entry instead of storing it, so filterAcceptsRow loops only
// over columns that really filter. invalidateFilter makes the proxy test its rows again at once.
void FilterRowModel::setColumnFilter(int column, const QString& text)
{
    if (text.isEmpty())
        m_filters.remove(column);
    else
        m_filters.insert(column, text);
    invalidateFilter();
}

QString FilterRowModel::columnFilter(int column) const
{
    return m_filters.value(column);
}

// A row must match in every filtered column. The test looks for the typed text anywhere in the
// displayed text, ignoring case, so it also works on calculated columns: typing andamento above
// Duração keeps the runs shown as em andamento. The map's key is the source model's column number.
bool FilterRowModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        const QString cell = sourceModel()->index(sourceRow, it.key(), sourceParent).data(Qt::DisplayRole).toString();
        if (!cell.contains(it.value(), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// The model must have all its columns before this constructor runs, because the filter edits and
// column widths are made once, here, from model->columns(). A column added later would get
// neither.
FilterRowGrid::FilterRowGrid(const QString& gridName, const QString& viewName, GridViewModel* model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(gridName);
    m_filter = new FilterRowModel(this);
    m_filter->setObjectName(viewName + QStringLiteral("Filtro"));
    m_filter->setSourceModel(model);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_filterBar = new QWidget(this);
    m_filterBar->setObjectName(viewName + QStringLiteral("LinhaFiltro"));
    m_view = new QTableView(this);
    m_view->setObjectName(viewName);
    m_view->setModel(m_filter);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(false);
    m_view->verticalHeader()->setVisible(false);
    m_view->verticalHeader()->setDefaultSectionSize(20);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setWordWrap(false);

    for (int c = 0; c < int(model->columns().size()); ++c) {
        const GridColumn* column = model->columns()[std::size_t(c)];
        // Hidden columns get an edit as well, so that a position in m_edits equals the column
        // number; placeFilterEdits and filterEdit rely on that.
        auto* edit = new QLineEdit(m_filterBar);
        edit->setObjectName(column->objectName() + QStringLiteral("Filtro"));
        edit->setPlaceholderText(QStringLiteral("Filtrar"));
        edit->setClearButtonEnabled(true);
        // The column number is captured by value, since the loop variable is gone by the time the
        // user types.
        connect(edit, &QLineEdit::textChanged, this, [this, c](const QString& text) { m_filter->setColumnFilter(c, text); });
        m_edits.push_back(edit);
        if (column->width > 0) {
            // The widths were chosen for a narrower font: a date-time column is never narrower
            // than its text in the font the grid really uses.
            // Rows can be bold, so the bold font is the measure.
            QFont bold = m_view->font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            int width = column->width;
            const QString field = MaiusculasAscii(column->fieldName);
            // The 12 extra pixels leave room around the text. The configured width is a lower
            // limit here: if the sample date measures 130 pixels, a column set to 120 becomes 142.
            if (field == QLatin1String("EXECUCAO") || field == QLatin1String("INICIO") || field == QLatin1String("FIM"))
                width = std::max(width, metrics.horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 12);
            else if (field == QLatin1String("TIPO") || field == QLatin1String("STATUS"))
                width = std::max(width, metrics.horizontalAdvance(QStringLiteral("Concluído")) + 12);
            m_view->setColumnWidth(c, width);
        }
        // A hidden column keeps its place in the model, so numbering stays the same for filters
        // and cells.
        m_view->setColumnHidden(c, !column->visible);
    }
    m_filterBar->setFixedHeight(m_edits.empty() ? 0 : m_edits.front()->sizeHint().height());
    layout->addWidget(m_filterBar);
    layout->addWidget(m_view, 1);

    QHeaderView* header = m_view->horizontalHeader();
    // The edits are not part of the header, so anything that moves a section must move them too:
    // resizing, reordering, a new header geometry and horizontal scrolling. Showing and resizing
    // the widgets themselves come through eventFilter.
    connect(header, &QHeaderView::sectionResized, this, &FilterRowGrid::placeFilterEdits);
    connect(header, &QHeaderView::sectionMoved, this, &FilterRowGrid::placeFilterEdits);
    connect(header, &QHeaderView::geometriesChanged, this, &FilterRowGrid::placeFilterEdits);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &FilterRowGrid::placeFilterEdits);
    m_view->installEventFilter(this);
    m_filterBar->installEventFilter(this);
}

QLineEdit* FilterRowGrid::filterEdit(int column) const
{
    // Gives null for a column that does not exist, so the caller must test the result.
    return column >= 0 && column < int(m_edits.size()) ? m_edits[std::size_t(column)] : nullptr;
}

// Translates a row as seen, with the filter applied, to the data set's record number. If the
// filter hides records 0 and 1, view row 0 is record 2. A row that is not shown gives -1.
int FilterRowGrid::dataSetRow(int viewRow) const
{
    const QModelIndex index = m_filter->mapToSource(m_filter->index(viewRow, 0));
    return index.isValid() ? index.row() : -1;
}

bool FilterRowGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: the edits are placed and it continues to its widget.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        placeFilterEdits();
    return QWidget::eventFilter(watched, event);
}

void FilterRowGrid::placeFilterEdits()
{
    // Each filter edit stands exactly above its column.
    const QHeaderView* header = m_view->horizontalHeader();
    const int offset = m_view->viewport()->geometry().left() + m_view->frameWidth() * 0;
    for (int c = 0; c < int(m_edits.size()); ++c) {
        QLineEdit* edit = m_edits[std::size_t(c)];
        if (header->isSectionHidden(c)) {
            edit->hide();
            continue;
        }
        // sectionViewportPosition already accounts for horizontal scrolling. The viewport's left
        // edge adds the width taken by the row handles, without which the edits of the summary
        // grid would stand too far left. A section at 135 with the viewport starting at 9 puts the
        // edit at 144.
        const int x = header->sectionViewportPosition(c) + offset;
        edit->setGeometry(x, 0, header->sectionSize(c), m_filterBar->height());
        edit->show();
    }
}

}  // namespace MonitorUi

using MonitorUi::CheckListDropDown;
using MonitorUi::GridColumn;
using MonitorUi::GridViewModel;

// ----- TfrmMonitor -----------------------------------------------------------------------

void TfrmMonitor::setAbrePesquisaLog(AbrePesquisaLog opener)
{
    // Applies to every monitor window of the process. When no opener is set, btnPesquisarClick
    // opens TfrmPesquisaLog itself.
    abrePesquisaLog() = std::move(opener);
}

// Builds the controls, connects them and creates the data module, but opens no connection and runs
// no query; that waits for FormShow. The order within matters: columns before their grid, and
// initial values before the connections, so that setting a value here does not call a slot.
TfrmMonitor::TfrmMonitor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMonitor"));
    setWindowTitle(QStringLiteral("Monitor do Log de Execução do Ondara"));
    setFont(tahoma(11));
    resize(765, 495);
    setWindowState(Qt::WindowMaximized);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnlgeral = panel(QStringLiteral("pnlgeral"), this, false);
    outer->addWidget(pnlgeral);
    auto* geral = new QVBoxLayout(pnlgeral);
    geral->setContentsMargins(0, 0, 0, 0);
    geral->setSpacing(0);

    // Header: title and settings.
    pnlCabecalho = panel(QStringLiteral("pnlCabecalho"), pnlgeral);
    pnlCabecalho->setFixedHeight(184);
    geral->addWidget(pnlCabecalho);
    auto* cabecalho = new QVBoxLayout(pnlCabecalho);
    cabecalho->setContentsMargins(1, 1, 1, 1);
    cabecalho->setSpacing(0);

    pnltitulo = new QLabel(QStringLiteral("Monitorando processamento do dia"), pnlCabecalho);
    pnltitulo->setObjectName(QStringLiteral("pnltitulo"));
    pnltitulo->setFixedHeight(39);
    pnltitulo->setAlignment(Qt::AlignCenter);
    pnltitulo->setFrameShape(QFrame::StyledPanel);
    pnltitulo->setFont(tahoma(21, true));
    {
        QPalette palette = pnltitulo->palette();
        palette.setColor(QPalette::WindowText, kTeal);
        pnltitulo->setPalette(palette);
    }
    auto* titulo = new QHBoxLayout(pnltitulo);
    titulo->setContentsMargins(2, 1, 2, 1);
    titulo->addStretch();
    jvbtbtnatualizalog = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload),
                                         QStringLiteral("Atualizar Log"), pnltitulo);
    jvbtbtnatualizalog->setObjectName(QStringLiteral("jvbtbtnatualizalog"));
    jvbtbtnatualizalog->setToolTip(QStringLiteral("Atualiza informações do log"));
    jvbtbtnatualizalog->setFixedWidth(104);
    jvbtbtnatualizalog->setMaximumHeight(37);
    jvbtbtnatualizalog->setFont(tahoma(12, true));
    // In a QDialog, Enter presses an auto-default button. With that off, Enter typed in a filter
    // edit or in the record count does not start a refresh or open another window; the other
    // buttons are set likewise.
    jvbtbtnatualizalog->setAutoDefault(false);
    {
        QPalette palette = jvbtbtnatualizalog->palette();
        palette.setColor(QPalette::ButtonText, kTeal);
        jvbtbtnatualizalog->setPalette(palette);
    }
    titulo->addWidget(jvbtbtnatualizalog);
    cabecalho->addWidget(pnltitulo);

    pnlConfig = panel(QStringLiteral("pnlConfig"), pnlCabecalho);
    cabecalho->addWidget(pnlConfig, 1);
    auto* config = new QVBoxLayout(pnlConfig);
    config->setContentsMargins(2, 0, 2, 2);
    config->setSpacing(0);

    pnlbarra = panel(QStringLiteral("pnlbarra"), pnlConfig, false);
    pnlbarra->setFixedHeight(48);
    auto* barra = new QHBoxLayout(pnlbarra);
    barra->setContentsMargins(4, 0, 0, 0);
    trIntervalo = new QSlider(Qt::Horizontal, pnlbarra);
    trIntervalo->setObjectName(QStringLiteral("trIntervalo"));
    trIntervalo->setRange(kIntervaloMinimo, kIntervaloMaximo);
    trIntervalo->setTickPosition(QSlider::TicksBelow);
    trIntervalo->setTickInterval(12);
    trIntervalo->setPageStep(12);
    trIntervalo->setValue(1);
    barra->addWidget(trIntervalo, 1);
    pnltempo = new QLabel(pnlbarra);
    pnltempo->setObjectName(QStringLiteral("pnltempo"));
    pnltempo->setFixedWidth(90);
    pnltempo->setAlignment(Qt::AlignCenter);
    pnltempo->setFont(tahoma(13, true));
    {
        QPalette palette = pnltempo->palette();
        palette.setColor(QPalette::WindowText, kTeal);
        pnltempo->setPalette(palette);
    }
    barra->addWidget(pnltempo);
    btnPausa = new QPushButton(style()->standardIcon(QStyle::SP_MediaPause), QStringLiteral("Pausar"), pnlbarra);
    btnPausa->setObjectName(QStringLiteral("btnPausa"));
    // The checked state of this button is the pause state itself: pausado() reads it, and no
    // separate flag is kept.
    btnPausa->setCheckable(true);
    btnPausa->setAutoDefault(false);
    btnPausa->setToolTip(QStringLiteral("Suspende a atualização automática enquanto você lê o log"));
    barra->addWidget(btnPausa);
    barra->addSpacing(4);
    config->addWidget(pnlbarra);

    auto* filtros = new QHBoxLayout;
    filtros->setSpacing(6);
    config->addLayout(filtros, 1);

    auto* colunaLog = new QVBoxLayout;
    rgblog = new QGroupBox(QStringLiteral("Exibir Log:"), pnlConfig);
    rgblog->setObjectName(QStringLiteral("rgblog"));
    rgblogItens = new QButtonGroup(rgblog);
    rgblogItens->setObjectName(QStringLiteral("rgblogItens"));
    {
        auto* grid = new QGridLayout(rgblog);
        grid->setContentsMargins(6, 2, 6, 2);
        const QString itens[] = {QStringLiteral("Completo"), QStringLiteral("Resumido")};
        for (int i = 0; i < 2; ++i) {
            auto* radio = new QRadioButton(itens[i], rgblog);
            radio->setObjectName(QStringLiteral("rgblogItem%1").arg(i));
            // The ids carry meaning: 0 is the complete log and 1 the summary. tipoLogSelecionado
            // returns them, and AtualizaLog and MostraPainelDoLog test for 0.
            rgblogItens->addButton(radio, i);
            grid->addWidget(radio, 0, i);
        }
        rgblogItens->button(1)->setChecked(true);
    }
    colunaLog->addWidget(rgblog);
    chkDetalhado = new QCheckBox(QStringLiteral("Exibir Log Detalhado"), pnlConfig);
    chkDetalhado->setObjectName(QStringLiteral("chkDetalhado"));
    colunaLog->addWidget(chkDetalhado);
    colunaLog->addStretch();
    filtros->addLayout(colunaLog);

    // The box and list arguments are references to the member pointers, so the helper both creates
    // the controls and fills in the members that the rest of the class uses.
    const auto checkList = [&](QGroupBox*& box, const char* boxName, const QString& caption,
                               CheckListDropDown*& list, const char* listName) {
        box = new QGroupBox(caption, pnlConfig);
        box->setObjectName(QLatin1String(boxName));
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(6, 2, 6, 2);
        list = new CheckListDropDown(box);
        list->setObjectName(QLatin1String(listName));
        layout->addWidget(list);
        layout->addStretch();
        filtros->addWidget(box, 1);
    };
    checkList(cxgrpbxmodulo, "cxgrpbxmodulo", QStringLiteral("Módulo - dll"), cbbModulos, "cbbModulos");
    checkList(cxgrpbxProcessos, "cxgrpbxProcessos", QStringLiteral("Processos"), cbbProcessos, "cbbProcessos");
    checkList(cbbConfig, "cbbConfig", QStringLiteral("Configuração"), cbbConfiguracao, "cbbConfiguracao");

    cbbminutos = new QGroupBox(QStringLiteral("Retrição de Log"), pnlConfig);
    cbbminutos->setObjectName(QStringLiteral("cbbminutos"));
    {
        auto* grid = new QGridLayout(cbbminutos);
        grid->setContentsMargins(6, 2, 6, 2);
        const auto label = [&](QLabel*& l, const char* name, const QString& text, int row, int column) {
            l = new QLabel(text, cbbminutos);
            l->setObjectName(QLatin1String(name));
            grid->addWidget(l, row, column);
        };
        label(cxlbl1, "cxlbl1", QStringLiteral("Exibir registros dos últimos"), 0, 0);
        edtmin = new QSpinBox(cbbminutos);
        edtmin->setObjectName(QStringLiteral("edtmin"));
        // The upper limit of 1440 minutes is 24 hours.
        edtmin->setRange(1, 1440);
        edtmin->setValue(60);
        grid->addWidget(edtmin, 0, 1);
        label(cxlbl2, "cxlbl2", QStringLiteral("minutos."), 0, 2);
        label(cxlbllbl1, "cxlbllbl1", QStringLiteral("Exibir os últimos"), 1, 0);
        // This is free text with no validator, so AtualizaLog has to cope with something that is
        // not a number.
        edtReg = new QLineEdit(QStringLiteral("100"), cbbminutos);
        edtReg->setObjectName(QStringLiteral("edtReg"));
        edtReg->setFixedWidth(edtmin->sizeHint().width());
        grid->addWidget(edtReg, 1, 1);
        label(cxlbllbl2, "cxlbllbl2", QStringLiteral("registros."), 1, 2);
    }
    filtros->addWidget(cbbminutos);

    // The two views share the space between header and footer; one of them is seen.
    dtsLog = new MonitorUi::DataSource(this);
    dtsLog->setObjectName(QStringLiteral("dtsLog"));
    auto* area = new QWidget(pnlgeral);
    auto* areaLayout = new QGridLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    geral->addWidget(area, 1);

    pnlLogCompleto = panel(QStringLiteral("pnlLogCompleto"), area, false);
    // The second argument turns on the row colours and the bold font, which only the complete log
    // uses.
    gdrlwMonitorCompleto = new GridViewModel(dtsLog, true, this);
    gdrlwMonitorCompleto->setObjectName(QStringLiteral("gdrlwMonitorCompleto"));
    const auto coluna = [](GridViewModel* model, const char* name, const char* field, const QString& caption,
                           int width, int bestFit, bool visible = true,
                           GridColumn::Computed computed = GridColumn::Computed::None) {
        model->addColumn(
            new GridColumn(QLatin1String(name), QLatin1String(field), caption, width, bestFit, visible, model, computed));
    };
    coluna(gdrlwMonitorCompleto, "cxclEXECUCAO", "EXECUCAO", QStringLiteral("Data/Hora"), 120, 64);
    coluna(gdrlwMonitorCompleto, "cxclmodulo", "MODULO", QStringLiteral("Módulo"), 120, 64);
    coluna(gdrlwMonitorCompleto, "cxclCONFIGURACAO", "CONFIGURACAO", QStringLiteral("Configuração"), 120, 85);
    coluna(gdrlwMonitorCompleto, "cxclDescricao_processo", "DESCRICAO_PROCESSO", QStringLiteral("Descrição do Processo"),
           220, 150);
    coluna(gdrlwMonitorCompleto, "cxcldescricao_ocorrencia", "descricao_ocorrencia", QStringLiteral("Mensagem Log"), 550,
           260);
    coluna(gdrlwMonitorCompleto, "cxcltipo", "TIPO", QStringLiteral("Tipo"), 35, 40);
    // These two columns are hidden and have width 0. The colours do not depend on them:
    // GridViewModel::data reads SEQUENCIA and ULTIMO_REGISTRO from the data set by name.
    coluna(gdrlwMonitorCompleto, "cxclseq", "SEQUENCIA", QStringLiteral("Sequencia"), 0, 0, false);
    coluna(gdrlwMonitorCompleto, "cxclULTIMO_REGISTRO", "ULTIMO_REGISTRO", QString(), 0, 0, false);
    cxgrdMonitorCompleto = new MonitorUi::FilterRowGrid(QStringLiteral("cxgrdMonitorCompleto"),
                                                        QStringLiteral("gdrMonitorCompleto"), gdrlwMonitorCompleto,
                                                        pnlLogCompleto);
    gdrMonitorCompleto = cxgrdMonitorCompleto->view();
    gdrMonitorCompleto->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gdrMonitorCompleto->setSelectionBehavior(QAbstractItemView::SelectItems);
    gdrMonitorCompleto->setMouseTracking(true);  // cell hints
    (new QVBoxLayout(pnlLogCompleto))->addWidget(cxgrdMonitorCompleto);
    pnlLogCompleto->layout()->setContentsMargins(0, 0, 0, 0);
    // Both panels go into the same grid cell, and MostraPainelDoLog hides one of them, so
    // switching forms does not move anything else.
    areaLayout->addWidget(pnlLogCompleto, 0, 0);

    pnlLogResumido = panel(QStringLiteral("pnlLogResumido"), area, false);
    gdrlwLogResumido = new GridViewModel(dtsLog, false, this);
    gdrlwLogResumido->setObjectName(QStringLiteral("gdrlwLogResumido"));
    coluna(gdrlwLogResumido, "cxcl1", "INICIO", QStringLiteral("Início"), 115, 64);
    coluna(gdrlwLogResumido, "cxcl2", "FIM", QStringLiteral("Fim"), 115, 64);
    coluna(gdrlwLogResumido, "cxcl5", "MODULO", QStringLiteral("Módulo"), 151, 260);
    coluna(gdrlwLogResumido, "cxcl4", "DESCRICAO", QStringLiteral("Descrição do Processo"), 269, 150);
    coluna(gdrlwLogResumido, "cxcl3", "CONFIGURACAO", QStringLiteral("Configuração"), 130, 85);
    coluna(gdrlwLogResumido, "cxclStatus", "STATUS", QStringLiteral("Status"), 130, 0);
    // How long each run took (or that it still runs), after the columns of the form.
    coluna(gdrlwLogResumido, "cxclDuracao", "", QStringLiteral("Duração"), 110, 0, true, GridColumn::Computed::Duration);
    cxgrdLogResumido = new MonitorUi::FilterRowGrid(QStringLiteral("cxgrdLogResumido"), QStringLiteral("gdrLogResumido"),
                                                    gdrlwLogResumido, pnlLogResumido);
    gdrLogResumido = cxgrdLogResumido->view();
    gdrLogResumido->setSelectionMode(QAbstractItemView::SingleSelection);
    gdrLogResumido->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The user may change the row height.
    gdrLogResumido->verticalHeader()->setVisible(true);
    gdrLogResumido->verticalHeader()->setFixedWidth(8);
    gdrLogResumido->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    (new QVBoxLayout(pnlLogResumido))->addWidget(cxgrdLogResumido);
    pnlLogResumido->layout()->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(pnlLogResumido, 0, 0);
    pnlLogCompleto->setVisible(false);  // the summary panel lies above and is the one seen

    // Footer.
    pnlrodape = panel(QStringLiteral("pnlrodape"), pnlgeral);
    pnlrodape->setFixedHeight(51);
    auto* rodape = new QHBoxLayout(pnlrodape);
    rodape->setContentsMargins(8, 4, 8, 4);
    btnPesquisar = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                   QStringLiteral("Pesquisar em logs anteriores"), pnlrodape);
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    btnPesquisar->setFixedSize(194, 33);
    btnPesquisar->setFlat(true);
    btnPesquisar->setAutoDefault(false);
    rodape->addWidget(btnPesquisar);
    rodape->addStretch();
    btnConexao = new QPushButton(style()->standardIcon(QStyle::SP_DriveNetIcon), QStringLiteral("Configurar Conexão"),
                                 pnlrodape);
    btnConexao->setObjectName(QStringLiteral("btnConexao"));
    btnConexao->setFixedSize(130, 25);
    btnConexao->setAutoDefault(false);
    rodape->addWidget(btnConexao);
    geral->addWidget(pnlrodape);

    stbEstado = new QStatusBar(pnlgeral);
    stbEstado->setObjectName(QStringLiteral("stbEstado"));
    stbEstado->setSizeGripEnabled(false);
    // Permanent labels sit at the right and are not covered by temporary messages; the other kind
    // takes the remaining width through its stretch of 1.
    const auto secao = [this](QLabel*& label, const char* name, bool permanente) {
        label = new QLabel(stbEstado);
        label->setObjectName(QLatin1String(name));
        label->setContentsMargins(4, 0, 4, 0);
        if (permanente)
            stbEstado->addPermanentWidget(label);
        else
            stbEstado->addWidget(label, 1);
    };
    secao(lblAtualizacao, "lblAtualizacao", false);
    secao(lblLinhas, "lblLinhas", true);
    secao(lblConexao, "lblConexao", true);
    geral->addWidget(stbEstado);

    tmrIntervalo = new QTimer(this);
    tmrIntervalo->setObjectName(QStringLiteral("tmrIntervalo"));
    // The track bar's initial position until trIntervaloPropertiesChange sets it; a QTimer
    // would otherwise start with a zero interval and fire without pause.
    tmrIntervalo->setInterval(trIntervalo->value() * 1000);

    // Tab order of the settings, top to bottom, left to right.
    QWidget* ordem[] = {jvbtbtnatualizalog, trIntervalo, btnPausa, rgblogItens->button(0), chkDetalhado, cbbModulos,
                        cbbProcessos,       cbbConfiguracao, edtmin, edtReg, gdrLogResumido, gdrMonitorCompleto,
                        btnPesquisar,       btnConexao};
    for (std::size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

    // Connected only after the controls have their initial values. The radio buttons use
    // idClicked, which follows a click and not setChecked, and btnPausa passes its new checked
    // state to the slot.
    connect(tmrIntervalo, &QTimer::timeout, this, &TfrmMonitor::tmrIntervaloTimer);
    connect(trIntervalo, &QSlider::valueChanged, this, &TfrmMonitor::trIntervaloPropertiesChange);
    connect(rgblogItens, &QButtonGroup::idClicked, this, &TfrmMonitor::rgblogClick);
    connect(jvbtbtnatualizalog, &QPushButton::clicked, this, &TfrmMonitor::jvbtbtnatualizalogClick);
    connect(btnConexao, &QPushButton::clicked, this, &TfrmMonitor::btnConexaoClick);
    connect(btnPesquisar, &QPushButton::clicked, this, &TfrmMonitor::btnPesquisarClick);
    connect(cbbModulos, &CheckListDropDown::exited, this, &TfrmMonitor::cbbModulosExit);
    connect(cbbProcessos, &CheckListDropDown::exited, this, &TfrmMonitor::cbbProcessosExit);
    connect(gdrMonitorCompleto, &QAbstractItemView::doubleClicked, this, &TfrmMonitor::gdrMonitorCompletoDblClick);
    connect(gdrLogResumido, &QAbstractItemView::doubleClicked, this, &TfrmMonitor::gdrMonitorCompletoDblClick);
    connect(btnPausa, &QPushButton::clicked, this, &TfrmMonitor::btnPausaClick);
    // The status line counts the rows the grid in view shows, also as the filter row changes.
    for (MonitorUi::FilterRowGrid* grid : {cxgrdMonitorCompleto, cxgrdLogResumido}) {
        // The filter model is the one watched, not the data set, because it also signals when
        // typing in the filter row adds or removes visible rows.
        QAbstractItemModel* shown = grid->filterModel();
        connect(shown, &QAbstractItemModel::modelReset, this, &TfrmMonitor::mostraLinhas);
        connect(shown, &QAbstractItemModel::layoutChanged, this, &TfrmMonitor::mostraLinhas);
        connect(shown, &QAbstractItemModel::rowsInserted, this, &TfrmMonitor::mostraLinhas);
        connect(shown, &QAbstractItemModel::rowsRemoved, this, &TfrmMonitor::mostraLinhas);
    }
    // The data module's cursor follows the focused row of the view that is seen.
    for (MonitorUi::FilterRowGrid* grid : {cxgrdMonitorCompleto, cxgrdLogResumido}) {
        connect(grid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [grid](const QModelIndex& current) {
                    Db::ClientDataSet* ds = grid->columnsModel()->dataSet();
                    // The focused row is a position in the filtered view and must be translated
                    // first. The cursor moves only for a real row of an open data set, and not
                    // when it already stands there.
                    const int row = current.isValid() ? grid->dataSetRow(current.row()) : -1;
                    if (ds && ds->active() && row >= 0 && ds->recNo() != row)
                        ds->setRecNo(row);
                });
    }

    // FormCreate.
    tmrIntervalo->stop();
    // The data module belongs to this window and is also published as the current one, which the
    // search window works on.
    FdmSentinela = std::make_unique<TdmSentinela>();
    setDmSentinela(FdmSentinela.get());
    // Stays true until FormShow has finished. A dialog opened during the set-up runs its own event
    // loop, in which a timer tick could otherwise start a refresh on half-loaded lists.
    bLcProcessando = true;
}

// Works both after FormClose, when the data module is already gone, and for a window that was
// never closed. In the first case the release steps below find nothing left to do.
TfrmMonitor::~TfrmMonitor()
{
    // While Qt takes the window apart its controls still send signals (the focus leaving a
    // list as the window hides, the grids' models going): none may reach what is left of it.
    for (QObject* control : std::initializer_list<QObject*>{cbbModulos, cbbProcessos, btnPausa, tmrIntervalo})
        control->disconnect(this);
    for (MonitorUi::FilterRowGrid* grid : {cxgrdMonitorCompleto, cxgrdLogResumido}) {
        grid->filterModel()->disconnect(this);
        grid->view()->selectionModel()->disconnect(this);
    }
    tmrIntervalo->stop();
    // The grids let go of the data set before the module that owns it is destroyed.
    dtsLog->setDataSet(nullptr);
    // The published module is cleared only while it is still this window's, so one set by someone
    // else in the meantime stays.
    if (dmSentinela() == FdmSentinela.get())
        setDmSentinela(nullptr);
    FdmSentinela.reset();
}

// Also false once FormClose has released the data module, so callers need no separate test before
// asking.
bool TfrmMonitor::conectado() const
{
    return FdmSentinela && FdmSentinela->ConexaoDB().Conectado();
}

// Runs the work of a slot and turns any exception into a message box, because exceptions must not
// travel through Qt's event loop. Callers that need several independent steps use one call for
// each: a failure ends only its own block.
void TfrmMonitor::protegido(const std::function<void()>& work)
{
    QString erro;
    try {
        work();
        return;
    } catch (const std::exception& error) {
        erro = errorMessage(error);
    } catch (...) {
        erro = QStringLiteral("Erro desconhecido.");
    }
    // Shown after the handlers have ended, with the text already copied, so no exception is still
    // being handled while the box runs its event loop.
    showError(this, erro);
}

int TfrmMonitor::tipoLogSelecionado() const
{
    return rgblogItens->checkedId();
}

void TfrmMonitor::setVisible(bool visible)
{
    // The window is set up before it is first seen, so that a connection dialog opened by
    // the set-up comes before the monitor itself.
    if (visible && !FMostrado && !FFechado) {
        // Set before FormShow, so that a further setVisible call made while a set-up dialog is
        // open does not start the set-up again. FFechado keeps a closed window, whose data module
        // is gone, from being set up anew.
        FMostrado = true;
        FormShow();
    }
    QDialog::setVisible(visible);
}

// Runs once, in this order: read the settings and connect, fill the lists, fetch the log, attach
// the grids, fill the status line. Each risky step is protected by itself, so a list that fails to
// load does not stop the log from being fetched.
void TfrmMonitor::FormShow()
{
    protegido([this] { LeConfiguracao(); });
    if (conectado()) {
        protegido([this] {
            CarregaModulos();
            FListasCarregadas = true;
        });
        protegido([this] {
            // The failure goes to the status line here and is thrown on, so that protegido also
            // shows it in a box. FHoraAtualizacao stays empty in that case, which later keeps
            // mostraAtualizado from overwriting the message.
            try {
                AtualizaLog();
                FHoraAtualizacao = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
            } catch (const std::exception& error) {
                mostraFalha(errorMessage(error));
                throw;
            }
        });
    } else {
        // No working connection: the window opens with empty lists; "Configurar Conexão"
        // repairs it and the timer picks the new connection up.
        AtualizaLog(/*buscar=*/false);
    }
    MostraPainelDoLog();
    // Attached after the first query, so the grids load the finished result in one reset.
    dtsLog->setDataSet(&FdmSentinela->cdsLogFinal());
    // Called directly because the slider signals only a change: if the stored interval equals the
    // starting value, the text beside the slider would stay empty.
    trIntervaloPropertiesChange();
    mostraConexao();
    if (!conectado())
        semConexao();
    else if (!FHoraAtualizacao.isEmpty())
        mostraAtualizado();
    mostraLinhas();
    bLcProcessando = false;
}

// Qt brings accept, reject and the window's close button here, so the settings are saved whichever
// way the dialog ends.
void TfrmMonitor::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfrmMonitor::FormClose()
{
    if (FFechado)
        return;
    // Marked first: a second call would reach GravaConfiguracao with no data module.
    FFechado = true;
    tmrIntervalo->stop();
    // A window that was never shown has not read the stored settings, and saving would replace
    // them with the constructor's defaults. The save must precede the reset below, as the
    // connection values are read from the data module.
    if (FMostrado)
        protegido([this] { GravaConfiguracao(); });
    dtsLog->setDataSet(nullptr);
    if (dmSentinela() == FdmSentinela.get())
        setDmSentinela(nullptr);
    FdmSentinela.reset();
}

// Fills the three lists as a chain: modules, then the processes of the ticked modules, then the
// configurations of both. Modules are appended without clearing the list first, so this is meant
// for a single load, which FListasCarregadas records.
void TfrmMonitor::CarregaModulos()
{
    CursorOcupado ocupado;
    Db::SqlDataSet& sds = FdmSentinela->sdsAux();
    sds.close();
    sds.setCommandText(QStringLiteral("Select distinct MODULO   from ITC_LOG_PROCESSO ") +
                       QStringLiteral(" order by MODULO "));
    sds.open();
    while (!sds.eof()) {
        cbbModulos->appendItem(sds.fieldAsText(QStringLiteral("MODULO")));
        sds.next();
    }
    // The auxiliary data set is shared by the three loaders, so it is closed before the next one
    // sets its own command.
    sds.close();
    CarregaProcessos();
}

// Rebuilds the process list for the ticked modules, or for all of them when none is ticked, and
// then the configurations that depend on it. Ticks in both lists are lost, because the items are
// made anew.
void TfrmMonitor::CarregaProcessos()
{
    CursorOcupado ocupado;
    cbbProcessos->clearItems();
    const QString modulos = MonitorUi::ListaMarcados(*cbbModulos);
    QString comando = QStringLiteral("Select distinct DESCRICAO   from ITC_LOG_PROCESSO ");
    if (!modulos.isEmpty())
        comando += QStringLiteral(" where MODULO in (") + modulos + QStringLiteral(")");
    comando += QStringLiteral(" order by DESCRICAO ");
    Db::SqlDataSet& sds = FdmSentinela->sdsAux();
    sds.close();
    sds.setCommandText(comando);
    sds.open();
    while (!sds.eof()) {
        cbbProcessos->appendItem(sds.fieldAsText(QStringLiteral("DESCRICAO")));
        sds.next();
    }
    sds.close();
    CarregaConfiguracoes();
}

// The last link of the chain. It is also called alone when the user leaves the process list, so it
// reads the module ticks again instead of receiving them.
void TfrmMonitor::CarregaConfiguracoes()
{
    CursorOcupado ocupado;
    cbbConfiguracao->clearItems();
    QStringList condicoes;
    const QString modulos = MonitorUi::ListaMarcados(*cbbModulos);
    if (!modulos.isEmpty())
        condicoes << QStringLiteral(" MODULO in (") + modulos + QStringLiteral(")");
    const QString processos = MonitorUi::ListaMarcados(*cbbProcessos);
    if (!processos.isEmpty())
        condicoes << QStringLiteral("DESCRICAO in (") + processos + QStringLiteral(")");
    QString comando = QStringLiteral("Select distinct CONFIGURACAO   from ITC_LOG_PROCESSO ");
    // The first condition present brings the where and later ones an and. With only processes
    // ticked, DESCRICAO is at position 0 and gets the where; with nothing ticked the command has
    // no condition.
    for (int i = 0; i < condicoes.size(); ++i)
        comando += (i == 0 ? QStringLiteral(" where ") : QStringLiteral(" and ")) + condicoes.at(i);
    comando += QStringLiteral(" order by 1 ");
    Db::SqlDataSet& sds = FdmSentinela->sdsAux();
    sds.close();
    sds.setCommandText(comando);
    sds.open();
    while (!sds.eof()) {
        cbbConfiguracao->appendItem(sds.fieldAsText(QStringLiteral("CONFIGURACAO")));
        sds.next();
    }
    sds.close();
}

void TfrmMonitor::AtualizaLog()
{
    AtualizaLog(true);
}

// Collects the filters, updates the title, makes sure the timer runs and, when buscar is true,
// queries. With buscar false only the title and the timer are handled, which keeps an unconnected
// window trying. Exceptions of the query pass to the caller.
void TfrmMonitor::AtualizaLog(bool buscar)
{
    TParConsulta par;
    par.TipoLog = tipoLogSelecionado() == 0 ? QStringLiteral("C") : QStringLiteral("R");
    bool ok = false;
    // Text that is not a number does not stop the refresh: the minutes fall back to 60 and the
    // record count to 0.
    par.Minutos = edtmin->text().trimmed().toInt(&ok);
    if (!ok)
        par.Minutos = 60;
    par.Ultimosreg = edtReg->text().trimmed().toInt(&ok);
    if (!ok)
        par.Ultimosreg = 0;
    par.Detalhado = chkDetalhado->isChecked();
    par.Modulos = MonitorUi::ListaMarcados(*cbbModulos);
    par.Processos = MonitorUi::ListaMarcados(*cbbProcessos);
    par.Configuracoes = MonitorUi::ListaMarcados(*cbbConfiguracao);

    // Dates are shown day/month/year, whatever the machine's locale.
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    pnltitulo->setText(QStringLiteral(" Monitorando processamento do dia ") +
                       brasil.toString(QDate::currentDate(), QStringLiteral("dd/MM/yyyy")));
    if (!tmrIntervalo->isActive() && !pausado())
        tmrIntervalo->start();
    if (!buscar)
        return;
    CursorOcupado ocupado;
    FdmSentinela->BuscaLogDia(par);
}

void TfrmMonitor::MostraPainelDoLog()
{
    pnlLogCompleto->setVisible(tipoLogSelecionado() == 0);
    // isHidden tells what was asked of the panel itself. isVisible would be false for both panels
    // during FormShow, as the window is not on screen yet, and both could end up shown.
    pnlLogResumido->setVisible(pnlLogCompleto->isHidden());
}

namespace {

// What identifies a row across refreshes: its run, sequence and closing mark.
QString chaveDaLinha(const MonitorUi::FilterRowGrid& grid, int viewRow)
{
    const Db::ClientDataSet* ds = grid.columnsModel()->dataSet();
    const int row = grid.dataSetRow(viewRow);
    if (!ds || row < 0)
        return {};
    QString chave = QString::number(ds->fieldCount());
    for (const char* field : {"PROCESSO", "SEQUENCIA", "ULTIMO_REGISTRO"}) {
        const int position = ds->fieldIndex(QLatin1String(field));
        if (position >= 0)
            chave += QLatin1Char('|') + Db::displayText(ds->value(row, position));
    }
    return chave;
}

// Searches the visible rows from the top and gives the first match, or -1 when the row has left
// the result or is hidden by the filter. The cost grows with the number of rows shown.
int linhaDaChave(const MonitorUi::FilterRowGrid& grid, const QString& chave)
{
    if (chave.isEmpty())
        return -1;
    const int rows = grid.filterModel()->rowCount();
    for (int r = 0; r < rows; ++r)
        if (chaveDaLinha(grid, r) == chave)
            return r;
    return -1;
}

}  // namespace

namespace {

// Puts a grid's scroll bar at a value and makes the rows follow it also when the value does
// not change: new rows can leave the grid's own offset behind its scroll bar, which then
// shows its thumb at one end over rows from the other.
void poeRolagem(QScrollBar* barra, int valor)
{
    // The target may come from the previous result and lie outside the new range, so it is limited
    // first.
    valor = std::clamp(valor, barra->minimum(), barra->maximum());
    // A scroll bar does not signal when it is set to the value it already has. Moving one step
    // aside first forces the signal: in a range of 0 to 40, a target of 0 goes through 1 and a
    // target of 40 through 39. With an empty range there is no other value to go through.
    if (barra->value() == valor && barra->maximum() > barra->minimum())
        barra->setValue(valor == barra->minimum() ? valor + 1 : valor - 1);
    barra->setValue(valor);
}

}  // namespace

// Asks the panels and not the radio buttons: after a click on the other form the old grid stays in
// view until the next refresh, and the position must be read from what the user sees.
MonitorUi::FilterRowGrid* TfrmMonitor::gradeVisivel() const
{
    return pnlLogCompleto->isHidden() ? cxgrdLogResumido : cxgrdMonitorCompleto;
}

// Refreshes while keeping the reader's row, selection and scroll position. Rows are remembered by
// key, not by number, because new lines shift them: if row 30 was at the top and three rows come
// in above it, its key is found at 33 and the grid scrolls there.
void TfrmMonitor::atualizaMantendoPosicao()
{
    MonitorUi::FilterRowGrid* antes = gradeVisivel();
    QTableView* view = antes->view();
    QScrollBar* vertical = view->verticalScrollBar();
    QScrollBar* horizontal = view->horizontalScrollBar();
    const QModelIndex current = view->currentIndex();
    const QString chaveAtual = current.isValid() ? chaveDaLinha(*antes, current.row()) : QString();
    const int colunaAtual = current.isValid() ? current.column() : 0;
    // The grid scrolls one row a step: its vertical value is the row at its top.
    const int valorVertical = vertical->value();
    const bool noTopo = valorVertical == 0;
    // A list that fits completely has value 0 and maximum 0, and counts as being at the top, not
    // at the end.
    const bool noFim = !noTopo && valorVertical == vertical->maximum();
    const QString chaveTopo = noTopo || noFim ? QString() : chaveDaLinha(*antes, valorVertical);
    const int valorHorizontal = horizontal->value();

    // If the query throws, nothing below runs: the time of the last good refresh and the panel in
    // view stay as they were.
    AtualizaLog();
    FHoraAtualizacao = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    MostraPainelDoLog();

    MonitorUi::FilterRowGrid* depois = gradeVisivel();
    QTableView* mostrada = depois->view();
    // The new rows laid out now, so that the scroll bars have their new ranges.
    mostrada->doItemsLayout();
    if (depois != antes) {
        // The other form: its rows from the first.
        poeRolagem(mostrada->verticalScrollBar(), 0);
        poeRolagem(mostrada->horizontalScrollBar(), 0);
        return;
    }
    // Gives -1 when no row was focused or the row is gone; the grid is then left without restoring
    // a focus.
    const int linhaAtual = linhaDaChave(*depois, chaveAtual);
    if (linhaAtual >= 0) {
        const QModelIndex index = depois->filterModel()->index(linhaAtual, colunaAtual);
        // The summary selects whole rows and the complete log single cells. NoUpdate has no bits
        // set, so it adds nothing in the second case.
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                           (view == gdrLogResumido ? QItemSelectionModel::Rows
                                                                                   : QItemSelectionModel::NoUpdate));
    }
    // Selecting the row may have scrolled the grid to it; the reader's place comes back.
    int topo = valorVertical;
    if (noTopo)
        topo = 0;  // following the newest rows, which come in at the top
    else if (noFim)
        topo = vertical->maximum();
    else if (const int linha = linhaDaChave(*depois, chaveTopo); linha >= 0)
        topo = linha;
    poeRolagem(vertical, topo);
    poeRolagem(horizontal, valorHorizontal);
}

// One automatic refresh. It stops its own timer for the duration, and errors are kept in a text
// instead of escaping, so painting, the flag and the timer are restored on each path.
void TfrmMonitor::tmrIntervaloTimer()
{
    if (pausado())
        return;  // a tick already under way when the user paused
    // The grids are redrawn once, when the new result is complete.
    cxgrdMonitorCompleto->setUpdatesEnabled(false);
    cxgrdLogResumido->setUpdatesEnabled(false);
    QString erro;
    if (!bLcProcessando && FdmSentinela) {
        tmrIntervalo->stop();
        // Work inside the refresh can process events, and the flag turns away another tick or a
        // resume click that arrives meanwhile.
        bLcProcessando = true;
        try {
            if (conectado()) {
                atualizaMantendoPosicao();
                mostraAtualizado();
                // A success rearms the error box, so the next failure after it is shown again.
                FErroTimerMostrado = false;
            } else {
                // Without a connection nothing is queried, but the tick still updates the date in
                // the title and keeps the timer going, so that a repaired connection is picked up.
                AtualizaLog(false);
                MostraPainelDoLog();
                semConexao();
            }
        } catch (const std::exception& error) {
            erro = errorMessage(error);
        } catch (...) {
            erro = QStringLiteral("Erro desconhecido.");
        }
        bLcProcessando = false;
        // Already on since AtualizaLog, just before its query: the next tick stays due one
        // interval after the query began (start() would restart the interval from now).
        if (!tmrIntervalo->isActive() && !pausado())
            tmrIntervalo->start();
    }
    // Painting is turned on again before any error is shown, since the message box would otherwise
    // stand over grids that cannot redraw.
    cxgrdMonitorCompleto->setUpdatesEnabled(true);
    cxgrdLogResumido->setUpdatesEnabled(true);
    if (!erro.isEmpty())
        mostraFalha(erro);
    // A query that keeps failing is reported once, until a refresh succeeds again; the
    // timer goes on meanwhile, and the status line keeps saying it fails.
    if (!erro.isEmpty() && !FErroTimerMostrado) {
        // Set before the box opens: ticks go on while it is waiting for the user, and another
        // failure must not open a second one.
        FErroTimerMostrado = true;
        showError(this, erro);
    }
}

bool TfrmMonitor::pausado() const
{
    return btnPausa->isChecked();
}

void TfrmMonitor::btnPausaClick(bool pausar)
{
    // pausado() reads the button, so its state must be right before anything below asks for it,
    // also when this is called with a value the button does not yet have.
    btnPausa->setChecked(pausar);
    btnPausa->setText(pausar ? QStringLiteral("Continuar") : QStringLiteral("Pausar"));
    btnPausa->setIcon(style()->standardIcon(pausar ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
    btnPausa->setToolTip(pausar ? QStringLiteral("Retoma a atualização automática")
                                : QStringLiteral("Suspende a atualização automática enquanto você lê o log"));
    if (pausar) {
        tmrIntervalo->stop();
        // Keeps the time of the last refresh beside the word Pausado, so the reader can tell how
        // old the rows are.
        mostraAtualizado();
        return;
    }
    // Back to following the log: brought up to date at once, then on the timer again.
    if (!bLcProcessando)
        tmrIntervaloTimer();
    if (!tmrIntervalo->isActive())
        tmrIntervalo->start();
}

// Puts the window in its unconnected state. Closing the result empties both grids through their
// models, and it comes before mostraLinhas so that the count shown is 0.
void TfrmMonitor::semConexao()
{
    // The rows of a database that is no longer reached are not shown as if they were live.
    if (FdmSentinela && FdmSentinela->cdsLogFinal().active())
        FdmSentinela->cdsLogFinal().close();
    lblAtualizacao->setText(QStringLiteral("Sem conexão com o banco de dados"));
    lblAtualizacao->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0); font-weight: bold;"));
    if (FdmSentinela && !FdmSentinela->ConexaoDB().MensagemErro().isEmpty())
        lblAtualizacao->setToolTip(FdmSentinela->ConexaoDB().MensagemErro());
    mostraConexao();
    mostraLinhas();
}

// Writes the time of the last successful refresh, which its callers have set beforehand, and
// removes the red style and the tip left by a failure. If the connection has dropped in the
// meantime, it hands over to semConexao instead.
void TfrmMonitor::mostraAtualizado()
{
    if (!conectado()) {
        semConexao();
        return;
    }
    QString texto = FHoraAtualizacao.isEmpty() ? QString() : QStringLiteral("Atualizado às ") + FHoraAtualizacao;
    if (pausado())
        texto = texto.isEmpty() ? QStringLiteral("Pausado") : QStringLiteral("Pausado · atualizado às ") + FHoraAtualizacao;
    lblAtualizacao->setText(texto);
    lblAtualizacao->setStyleSheet(QString());
    lblAtualizacao->setToolTip(QString());
    mostraLinhas();
}

void TfrmMonitor::mostraFalha(const QString& erro)
{
    // The first line of the reason on the line itself, all of it in the tip.
    const QString primeira = erro.section(QLatin1Char('\n'), 0, 0).trimmed();
    // Both values go into a single arg call, which replaces the markers in one pass. With two
    // chained calls, a percent marker inside the error text could be taken for a place to fill.
    lblAtualizacao->setText(QStringLiteral("Falha na atualização às %1: %2")
                                .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), primeira));
    lblAtualizacao->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0); font-weight: bold;"));
    lblAtualizacao->setToolTip(erro);
}

// Compares the rows left by the filter with the rows of the result: 12 linhas when they are equal,
// 3 de 12 linhas when the filter hides some. Singular or plural follows the total.
void TfrmMonitor::mostraLinhas()
{
    const MonitorUi::FilterRowGrid* grade = gradeVisivel();
    const int mostradas = grade->filterModel()->rowCount();
    const int total = grade->columnsModel()->rowCount();
    const QString linhas = total == 1 ? QStringLiteral("linha") : QStringLiteral("linhas");
    lblLinhas->setText(mostradas == total ? QStringLiteral("%1 %2").arg(total).arg(linhas)
                                          : QStringLiteral("%1 de %2 %3").arg(mostradas).arg(total).arg(linhas));
}

// Describes the configured connection, whether or not it is open. It counts as not configured only
// when both the kind and the database are empty; the host is put before the database when there is
// one.
void TfrmMonitor::mostraConexao()
{
    if (!FdmSentinela) {
        lblConexao->clear();
        return;
    }
    const TBD& conexao = FdmSentinela->ConexaoDB();
    if (conexao.Tipo().isEmpty() && conexao.DataBase().isEmpty()) {
        lblConexao->setText(QStringLiteral("Nenhuma conexão configurada"));
        return;
    }
    QString banco = conexao.DataBase();
    if (!conexao.Host().isEmpty())
        banco = conexao.Host() + QStringLiteral(" / ") + banco;
    lblConexao->setText(conexao.Tipo() + QStringLiteral(" · ") + banco);
}

// Shows the interval and applies it to the timer: 45 is shown as 45 seg, and 90 as 1:30 min, with
// the seconds padded to two digits.
void TfrmMonitor::trIntervaloPropertiesChange()
{
    const int p = trIntervalo->value();
    if (p < 60)
        pnltempo->setText(QString::number(p) + QStringLiteral(" seg"));
    else
        pnltempo->setText(QString::number(p / 60) + QLatin1Char(':') +
                          QStringLiteral("%1").arg(p % 60, 2, 10, QLatin1Char('0')) + QStringLiteral(" min "));
    // The slider counts seconds and QTimer milliseconds. On a running timer this starts the wait
    // again, so the next refresh comes a full new interval after the last movement.
    tmrIntervalo->setInterval(p * 1000);
}

// The detail option belongs to the complete log. Changing the form only enables or disables it
// here; the grid in view changes with the next refresh.
void TfrmMonitor::rgblogClick()
{
    chkDetalhado->setEnabled(tipoLogSelecionado() == 0);
}

void TfrmMonitor::jvbtbtnatualizalogClick()
{
    // Tested first so that the user gets the connection's own message, when it has one, instead of
    // the error of a query that cannot run.
    if (FdmSentinela && !conectado()) {
        semConexao();
        QString texto = QStringLiteral("Sem conexão com o banco de dados.");
        if (!FdmSentinela->ConexaoDB().MensagemErro().isEmpty())
            texto += QStringLiteral("\r\n") + FdmSentinela->ConexaoDB().MensagemErro();
        showError(this, texto);
        return;
    }
    protegido([this] {
        try {
            atualizaMantendoPosicao();
            mostraAtualizado();
        } catch (const std::exception& error) {
            // The status line keeps the failure after the box is closed. Unlike the timer, a click
            // reports each failure, since the user asked for this refresh.
            mostraFalha(errorMessage(error));
            throw;
        }
    });
}

void TfrmMonitor::btnConexaoClick()
{
    // Also called by LeConfiguracao when there is no settings file. The two do not call each other
    // endlessly: a successful save creates the file that the second reading finds, and a save that
    // throws ends the work before that reading.
    protegido([this] {
        {
            // The inner block destroys the dialog before the settings are saved and the connection
            // is opened again.
            TfrmConfigConexao dialogo(this);
            dialogo.exec();
        }
        // Saving must come before reading: LeConfiguracao takes the connection values from the
        // file and would otherwise put the old ones back over those in the data module.
        GravaConfiguracao();
        LeConfiguracao();
        mostraConexao();
        if (FMostrado && !conectado())
            semConexao();
        // A window that opened without a connection gets its lists once one works.
        if (!FListasCarregadas && FMostrado && !bLcProcessando && conectado()) {
            // Skipped during FormShow, where bLcProcessando is still true, because FormShow loads
            // the lists itself right after the settings. Loading in both places would append the
            // modules twice.
            CarregaModulos();
            FListasCarregadas = true;
        }
    });
}

// An opener set through setAbrePesquisaLog takes the place of the built-in search window.
void TfrmMonitor::btnPesquisarClick()
{
    if (const AbrePesquisaLog& abre = abrePesquisaLog()) {
        protegido([this, &abre] { abre(this); });
        return;
    }
    // No connection is handed over: the search window runs on the current data module, the
    // monitor's.
    protegido([this] {
        TfrmPesquisaLog frmPesquisaLog(this);
        frmPesquisaLog.sPbModulo.clear();
        frmPesquisaLog.sPbProcessos.clear();
        frmPesquisaLog.exec();
    });
}

void TfrmMonitor::cbbModulosExit()
{
    // The window closing takes the focus from the list after the data module is gone.
    if (FListasCarregadas && FdmSentinela)
        protegido([this] { CarregaProcessos(); });
}

// Until the lists have been loaded once there is nothing to narrow down, so leaving the control
// runs no query. The same test guards cbbModulosExit.
void TfrmMonitor::cbbProcessosExit()
{
    if (FListasCarregadas && FdmSentinela)
        protegido([this] { CarregaConfiguracoes(); });
}

// Serves the double click of both grids and opens the text of SQL and XML lines in a viewer. A
// result without the TIPO field has no such lines, so nothing happens there.
void TfrmMonitor::gdrMonitorCompletoDblClick(const QModelIndex& index)
{
    // sender() tells which grid was clicked, and with it which filter translates the row. It is
    // valid only while a signal is being handled, so this slot cannot be called directly.
    const auto* view = qobject_cast<const QTableView*>(sender());
    const MonitorUi::FilterRowGrid* grid = view == gdrLogResumido ? cxgrdLogResumido : cxgrdMonitorCompleto;
    const Db::ClientDataSet* ds = dtsLog->dataSet();
    if (!ds || !ds->active() || !ds->hasField(QStringLiteral("TIPO")))
        return;
    const int row = index.isValid() ? grid->dataSetRow(index.row()) : ds->recNo();
    if (row < 0)
        return;
    const QString tipo = ds->value(row, ds->fieldIndex(QStringLiteral("TIPO"))).toString();
    if (tipo != QLatin1String("SQL") && tipo != QLatin1String("XML"))
        return;
    // The identifying values are copied out before the viewer opens, as the timer can replace the
    // result while the viewer is on screen.
    const int processo = ds->value(row, ds->fieldIndex(QStringLiteral("PROCESSO"))).toInt();
    const int sequencia = ds->value(row, ds->fieldIndex(QStringLiteral("SEQUENCIA"))).toInt();
    protegido([&] {
        TfrmViewText viewer(this);
        viewer.sPbTipo = tipo;
        viewer.iPbProcesso = processo;
        viewer.iPbSequencia = sequencia;
        viewer.exec();
    });
}

// Loads the stored settings into the data module and the controls, then tries to open the
// database. Whether that worked is asked through conectado(). A missing file leads to the
// connection dialog, which comes back here after saving.
void TfrmMonitor::LeConfiguracao()
{
    const QString caminho = caminhoConfiguracaoMonitor();
    if (!QFileInfo::exists(caminho)) {
        btnConexaoClick();
        return;
    }
    const std::optional<ConfiguracaoMonitor> lida = leConfiguracaoMonitor(caminho);
    if (!lida)
        return;  // not the monitor's document: the connection stays unopened
    TBD& conexao = FdmSentinela->ConexaoDB();
    // An open connection is closed before its parameters change, so that AbreBanco starts with the
    // new ones.
    if (conexao.Conectado())
        conexao.Fechar();
    conexao.setTipo(lida->Tipo);
    conexao.setHost(lida->Host);
    conexao.setDataBase(lida->DataBase);
    conexao.setUserName(lida->UserName);
    conexao.setPasswd(lida->Passwd);
    FdmSentinela->setDMS(lida->DMS);
    // The slider limits a stored interval to its own range, and a changed value reaches the timer
    // through trIntervaloPropertiesChange.
    trIntervalo->setValue(lida->intervalo);
    // A file that lacks this setting leaves the check box as it is instead of clearing it.
    if (lida->campoDetalheEncontrado)
        chkDetalhado->setChecked(lida->logDetalhado);
    CursorOcupado ocupado;
    FdmSentinela->AbreBanco();
}

// The reverse of LeConfiguracao: connection values come from the data module, the interval and the
// detail option from the controls. A setting added to one of the two methods is needed in the
// other as well, or it is lost at the next save. The data module must still exist.
void TfrmMonitor::GravaConfiguracao()
{
    // The "Configuracoes" folder belongs to the host program's installation and is not made
    // here: without it the write fails with the file system's reason, which the caller shows.
    const QString caminho = caminhoConfiguracaoMonitor();
    const TBD& conexao = FdmSentinela->ConexaoDB();
    ConfiguracaoMonitor valores;
    valores.Tipo = conexao.Tipo();
    valores.Host = conexao.Host();
    valores.DataBase = conexao.DataBase();
    valores.UserName = conexao.UserName();
    valores.Passwd = conexao.Passwd();
    valores.DMS = FdmSentinela->DMS();
    valores.intervalo = trIntervalo->value();
    valores.logDetalhado = chkDetalhado->isChecked();
    gravaConfiguracaoMonitor(caminho, valores);
}

}  // namespace Sentinela
