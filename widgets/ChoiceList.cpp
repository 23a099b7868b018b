#include "widgets/ChoiceList.h"

#include <QMouseEvent>

namespace vlq {

ChoiceList::ChoiceList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) {
                if (selected.isEmpty()) return; // emptied or cleared: nothing is chosen
                m_chosenByPress = true;
                Q_EMIT rowChosen(selected.indexes().constFirst().row());
            });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_doubleButton == Qt::LeftButton && index.isValid())
            Q_EMIT rowDoubleClicked(index.row());
    });
}

void ChoiceList::mousePressEvent(QMouseEvent *event)
{
    m_chosenByPress = false;
    QListWidget::mousePressEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!m_chosenByPress && at.isValid() && selectionModel()->isSelected(at))
        Q_EMIT rowChosen(at.row());
}

void ChoiceList::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_doubleButton = event->button();
    QListWidget::mouseDoubleClickEvent(event);
    m_doubleButton = Qt::NoButton;
}

QItemSelectionModel::SelectionFlags ChoiceList::selectionCommand(const QModelIndex &index,
                                                                 const QEvent *event) const
{
    // Ctrl does not take the chosen item's selection away: what shows is what is chosen.
    const auto flags = QListWidget::selectionCommand(index, event);
    if (index.isValid() &&
        flags.testAnyFlags(QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect;
    return flags;
}

} // namespace vlq
