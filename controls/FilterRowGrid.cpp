#include "FilterRowGrid.h"

#include "FilterRowModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace Sentinela {

FilterRowGrid::FilterRowGrid(FilterRowModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_filterBar = new QWidget(this);
    m_filterBar->setFixedHeight(0);
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    layout->addWidget(m_filterBar);
    layout->addWidget(m_view, 1);

    QHeaderView* header = m_view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &FilterRowGrid::placeFilterEdits);
    connect(header, &QHeaderView::sectionMoved, this, &FilterRowGrid::placeFilterEdits);
    connect(header, &QHeaderView::geometriesChanged, this, &FilterRowGrid::placeFilterEdits);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &FilterRowGrid::placeFilterEdits);
    m_view->installEventFilter(this);
    m_filterBar->installEventFilter(this);
}

FilterRowGrid::~FilterRowGrid()
{
    // The view and the edits outlive this part of the grid while QWidget deletes them; what
    // they send no longer reaches it.
    m_view->horizontalHeader()->disconnect(this);
    m_view->horizontalScrollBar()->disconnect(this);
    m_view->removeEventFilter(this);
    m_filterBar->removeEventFilter(this);
    for (QLineEdit* edit : std::as_const(m_edits))
        edit->disconnect(this);
}

QLineEdit* FilterRowGrid::addFilterEdit(int column)
{
    auto* edit = new QLineEdit(m_filterBar);
    edit->setPlaceholderText(tr("Filtrar"));
    edit->setClearButtonEnabled(true);
    const int index = int(m_edits.size());
    connect(edit, &QLineEdit::textChanged, this,
            [this, index](const QString& text) { applyFilter(m_columns.at(index), text); });
    edit->installEventFilter(this);
    m_edits << edit;
    m_columns << column;
    if (!m_heightSet && m_edits.size() == 1)
        m_filterBar->setFixedHeight(edit->sizeHint().height());
    return edit;
}

void FilterRowGrid::setFilterColumn(int edit, int column)
{
    if (edit >= 0 && edit < m_columns.size())
        m_columns[edit] = column;
}

int FilterRowGrid::filterColumn(int edit) const
{
    return edit >= 0 && edit < m_columns.size() ? m_columns.at(edit) : -1;
}

QLineEdit* FilterRowGrid::filterEdit(int edit) const
{
    return edit >= 0 && edit < m_edits.size() ? m_edits.at(edit) : nullptr;
}

void FilterRowGrid::setFilterRowHeight(int height)
{
    m_heightSet = true;
    m_filterBar->setFixedHeight(height);
}

void FilterRowGrid::clearFilterTexts()
{
    for (QLineEdit* edit : std::as_const(m_edits)) {
        const QSignalBlocker quiet(edit);
        edit->clear();
    }
    m_model->clearFilters();
}

int FilterRowGrid::dataSetRow(int viewRow) const
{
    const QModelIndex index = m_model->mapToSource(m_model->index(viewRow, 0));
    return index.isValid() ? index.row() : -1;
}

void FilterRowGrid::applyFilter(int column, const QString& text)
{
    // Filtering removes rows, the current one among them; the view then makes a neighbour
    // current and scrolls to it, back to the column that was current, maybe far to the left,
    // or leaves no row current at all once every row went. The place the user scrolled to is
    // put back, and the first row left made current, in a column already in view.
    QScrollBar* bar = m_view->horizontalScrollBar();
    const int scrolled = bar->value();
    const QPersistentModelIndex before(m_model->mapToSource(m_view->currentIndex()));
    if (column >= 0)
        m_model->setColumnFilter(column, text);
    const bool stayed = before.isValid() && m_model->mapFromSource(before).isValid();
    if ((!stayed || !m_view->currentIndex().isValid()) && m_model->rowCount() > 0) {
        const QHeaderView* header = m_view->horizontalHeader();
        int current = header->logicalIndexAt(0);
        for (int visual = 0; current < 0 && visual < header->count(); ++visual)
            if (!header->isSectionHidden(header->logicalIndex(visual)))
                current = header->logicalIndex(visual);
        m_view->setCurrentIndex(m_model->index(0, std::max(0, current)));
    }
    bar->setValue(scrolled);
    placeFilterEdits();
    emit filterChanged(column, text);
}

bool FilterRowGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Escape in an edit of the filter row empties it (every row back) and goes no further: it
    // does not reach the window, which would take it for its own close.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && m_edits.contains(edit)) {
            edit->clear();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        placeFilterEdits();
    return QWidget::eventFilter(watched, event);
}

void FilterRowGrid::placeFilterEdits()
{
    const QHeaderView* header = m_view->horizontalHeader();
    // Where the view's cells begin, in the filter row's coordinates.
    const int offset = m_view->x() + m_view->viewport()->x() - m_filterBar->x();
    for (int i = 0; i < int(m_edits.size()); ++i) {
        QLineEdit* edit = m_edits.at(i);
        const int column = m_columns.at(i);
        if (column < 0 || column >= header->count() || header->isSectionHidden(column)) {
            edit->hide();
            continue;
        }
        edit->setGeometry(header->sectionViewportPosition(column) + offset, 0, header->sectionSize(column),
                          m_filterBar->height());
        edit->show();
    }
    emit filterEditsPlaced();
}

}  // namespace Sentinela
