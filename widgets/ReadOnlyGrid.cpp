/*
 * Shows a table of strings, marks its current row and reports the user's picks and double clicks
 * through two callbacks. setRecords() hands the text to the model, whose reset drops the mark, and
 * then sets the column widths. Mouse, keyboard and setCurrentRowIndex() all meet in
 * currentChanged(), which moves the mark, selects the row and calls onRowSelected. Two flags,
 * raised while a call runs, tell it when the program or the arriving focus caused the change.
 */
#include "widgets/ReadOnlyGrid.h"

#include "platform/Twips.h"

#include <QHeaderView>

namespace vlq {

namespace {

// The row selectors are of one fixed width. Qt would measure the headers of the
// rows each time the mark moves (after every click), as if the width could change.
class RowSelectors final : public QHeaderView
{
public:
    explicit RowSelectors(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {}
    // minimumWidth() is what setFixedWidth() gave this header, so no row has to be measured.
    QSize sizeHint() const override { return {minimumWidth(), defaultSectionSize()}; }
};

} // namespace

void RecordsModel::setRecords(QStringList columns, QList<QStringList> rows)
{
    beginResetModel();
    m_columns = std::move(columns);
    m_rows = std::move(rows);
    // The mark is a row number and would otherwise land on an unrelated row of the new records.
    m_marked = -1;
    endResetModel();
}

void RecordsModel::setMarkedRow(int row)
{
    const int old = m_marked;
    // Stored before the signals, since views answer them by reading headerData() again. Moving
    // from row 2 to row 5 refreshes just those two headers; -1 or a row past the end refreshes
    // none.
    m_marked = row;
    if (old >= 0 && old < m_rows.size()) Q_EMIT headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < m_rows.size()) Q_EMIT headerDataChanged(Qt::Vertical, row, row);
}

QString RecordsModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size()) return {};
    // value() gives an empty string for a column the row does not have, so rows may be shorter
    // than the header.
    return m_rows.at(row).value(column);
}

int RecordsModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows: only the invalid root index has a count.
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
    // Replaces the default header first, as the verticalHeader() settings below must reach this
    // one.
    setVerticalHeader(new RowSelectors(this));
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
    setTabKeyNavigation(false);

    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (onRowDoubleClicked) onRowDoubleClicked(i.row());
    });
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int row) {
        if (onRowDoubleClicked) onRowDoubleClicked(row);
    });
}

void ReadOnlyGrid::setRecords(const QList<GridColumn> &columns, const QList<QStringList> &rows)
{
    QStringList names;
    for (const GridColumn &c : columns)
        names << c.name;
    m_model->setRecords(names, rows);
    // Widths come after the reset, because a column's section exists only once the model has that
    // column.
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
    // setCurrentIndex() runs currentChanged() before it returns, so the flag covers exactly this
    // change and the mark still moves.
    m_quiet = true;
    setCurrentIndex(i);
    selectRow(row);
    m_quiet = false;
    scrollTo(i);
}

void ReadOnlyGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Leaves mark and selection alone while focusInEvent() runs; a cell made current there is no
    // pick.
    if (m_entering) return;
    const int row = current.isValid() ? current.row() : -1;
    m_model->setMarkedRow(row);
    // Moving from column 1 to column 3 of the same row ends here, so the row is not reported
    // twice.
    if (row < 0 || (previous.isValid() && previous.row() == row)) return;
    // A press makes its row current before it selects it; the row is selected at once.
    selectionModel()->select(current,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!m_quiet && onRowSelected) onRowSelected(row);
}

void ReadOnlyGrid::focusInEvent(QFocusEvent *event)
{
    // Qt makes the first cell current when the keyboard brings the focus in; Tab
    // passing through the grid chooses no row.
    const bool hadCurrent = currentIndex().isValid();
    m_entering = true;
    QTableView::focusInEvent(event);
    // Undone while m_entering is still set, so currentChanged() ignores the clearing too. A row
    // that was current before the focus came stays so.
    if (!hadCurrent && currentIndex().isValid()) selectionModel()->clearCurrentIndex();
    m_entering = false;
}

QItemSelectionModel::SelectionFlags ReadOnlyGrid::selectionCommand(const QModelIndex &index,
                                                                   const QEvent *event) const
{
    // Ctrl does not take the selection from the marked row.
    const auto flags = QTableView::selectionCommand(index, event);
    // Ctrl with a click on the selected row asks for Toggle, which would leave the row marked but
    // unselected; it becomes a plain selection of that row.
    if (index.isValid() &&
        flags.testAnyFlags(QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return flags;
}

int ReadOnlyGrid::firstVisibleRow() const
{
    const int row = rowAt(0);
    // rowAt() gives -1 when no row lies at the top edge, so an empty grid answers 0, the same as
    // one scrolled to its start.
    return row < 0 ? 0 : row;
}

double ReadOnlyGrid::columnWidthTwips(int column) const
{
    return Twips::fromPx(columnWidth(column));
}

} // namespace vlq
