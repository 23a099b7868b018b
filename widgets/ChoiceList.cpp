#include "widgets/ChoiceList.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>

namespace vlq {

ChoiceList::ChoiceList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Items are lines of one font: one size for all spares measuring each of a long
    // list. Like the old list boxes there is no sideways scrolling; a cut item
    // shows whole in its tip.
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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

bool ChoiceList::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip) return QListWidget::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QListWidgetItem *at = itemAt(help->pos());
    const QRect rect = at ? visualItemRect(at) : QRect();
    // The text with the margins an item view keeps on each side of it.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int needed =
        at ? fontMetrics().horizontalAdvance(at->text()) + 2 * (spacing() + margin) : 0;
    if (at && needed > viewport()->width())
        QToolTip::showText(help->globalPos(), at->text(), viewport(), rect);
    else
        QToolTip::hideText();
    return true;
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
