#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>
#include <QVariantList>

#include <functional>

namespace vlq {

class Database;

// The rows of one query, read while the database was open, shown as stored.
class RecordsModel final : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRecords(QStringList columns, QList<QStringList> rows);
    QString text(int row, int column) const;
    // The row whose selector carries the current-row mark (-1: none).
    void setMarkedRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_columns;
    QList<QStringList> m_rows;
    int m_marked = -1;
};

struct GridColumn
{
    QString name; // header, the query's column
    double widthTwips = 0;
};

// A read-only grid with column headers and row selectors at the left edge.
// The row with the mark ▶ is the one shown as selected and the one the user
// picked last, with the mouse (selector or cell) or the arrow keys; Tab goes on
// to the next control. A double click asks for the row.
class ReadOnlyGrid final : public QTableView
{
    Q_OBJECT

public:
    explicit ReadOnlyGrid(QWidget *parent = nullptr);

    // Shows the rows (read by a db/ query) under the given column names; the
    // headers show also when there is no row.
    void setRecords(const QList<GridColumn> &columns, const QList<QStringList> &rows);

    int rows() const { return m_model->rowCount(); }
    QString text(int row, int column) const { return m_model->text(row, column); }
    int currentRowIndex() const; // -1 when there is none
    // Makes the row current and selected, and scrolls it into view (nothing when out of range).
    void setCurrentRowIndex(int row);
    int firstVisibleRow() const;
    double columnWidthTwips(int column) const;

    std::function<void(int row)> onRowSelected;      // the user picked a row
    std::function<void(int row)> onRowDoubleClicked; // the user double-clicked a row

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;

private:
    RecordsModel *m_model;
    bool m_quiet = false;    // the program makes a row current: no onRowSelected
    bool m_entering = false; // the focus comes in
};

} // namespace vlq
