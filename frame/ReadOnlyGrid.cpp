/*
 * Shows rows of text in a table that can be selected but not edited. RecordsModel holds the column
 * names and rows as strings, and ReadOnlyGrid fills it from a query through bind or directly
 * through setRecords. When the current row changes, the view tells the model, which redraws the
 * mark in the row header. Clicks on a cell or a row header reach the owner through optional
 * callbacks, while a row set by code moves the mark and calls none of them.
 */
#include "frame/ReadOnlyGrid.h"

#include "app/SetCore.h"
#include "db/Database.h"
#include "platform/Twips.h"

#include <QHeaderView>

namespace vlq {

void RecordsModel::setRecords(QStringList columns, QList<QStringList> rows)
{
    beginResetModel();
    m_columns = std::move(columns);
    m_rows = std::move(rows);
    // The mark goes with the old rows: a model reset clears the view's selection without a signal,
    // so nothing else would take it off.
    m_marked = -1;
    endResetModel();
}

void RecordsModel::setMarkedRow(int row)
{
    const int old = m_marked;
    m_marked = row;
    // Both headers are repainted, the old one to lose the mark and the new one to gain it; a row
    // outside the data, such as -1, sends no signal.
    if (old >= 0 && old < m_rows.size()) Q_EMIT headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < m_rows.size()) Q_EMIT headerDataChanged(Qt::Vertical, row, row);
}

QString RecordsModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size()) return {};
    // value() gives an empty string when a row has fewer cells than there are columns.
    return m_rows.at(row).value(column);
}

int RecordsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    return text(index.row(), index.column());
}

QVariant RecordsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) // no row numbers; the current row carries the mark
        return section == m_marked ? QStringLiteral("▶") : QString();
    return m_columns.value(section);
}

ReadOnlyGrid::ReadOnlyGrid(QWidget *parent) : QTableView(parent), m_model(new RecordsModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(Twips::toPx(270));
    verticalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);

    // setModel makes a new selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                m_model->setMarkedRow(current.isValid() ? current.row() : -1);
            });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (onRowSelected) onRowSelected(i.row());
    });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) {
        if (onRowSelected) onRowSelected(row);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (onRowDoubleClicked) onRowDoubleClicked(i.row());
    });
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int row) {
        if (onRowDoubleClicked) onRowDoubleClicked(row);
    });
}

void ReadOnlyGrid::bind(const QString &sql, const QVariantList &values,
                        const QList<GridColumn> &columns)
{
    QList<QStringList> rows;
    {
        // If the query throws, setRecords is not reached and the old rows stay.
        rows = openProgramDatabase()->selectTexts(sql, values);
    }
    setRecords(columns, rows);
}

void ReadOnlyGrid::setRecords(const QList<GridColumn> &columns, const QList<QStringList> &rows)
{
    QStringList names;
    for (const GridColumn &c : columns)
        names << c.name;
    m_model->setRecords(names, rows);
    // Widths are set after the reset, when the model has the new columns.
    for (qsizetype c = 0; c < columns.size(); ++c)
        setColumnWidth(int(c), Twips::toPx(columns.at(c).widthTwips));
}

int ReadOnlyGrid::currentRowIndex() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ReadOnlyGrid::setCurrentRowIndex(int row)
{
    if (row < 0 || row >= m_model->rowCount()) return;
    const QModelIndex i = m_model->index(row, 0);
    setCurrentIndex(i);
    selectRow(row);
    scrollTo(i);
}

int ReadOnlyGrid::firstVisibleRow() const
{
    const int row = rowAt(0);
    // rowAt gives -1 when no row lies there, so an empty grid also reports 0.
    return row < 0 ? 0 : row;
}

double ReadOnlyGrid::columnWidthTwips(int column) const
{
    return Twips::fromPx(columnWidth(column));
}

} // namespace vlq
