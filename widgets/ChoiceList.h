#pragma once

#include <QListWidget>

class QMouseEvent;

namespace vlq {

// A list box whose item the user chooses with a click, a double click or the
// keyboard. rowChosen comes once the item shows as selected: a mouse press
// makes an item current before it selects it, so a handler of the current-item
// signal would still see the previous selection. A click on the item already
// chosen chooses it again. rowDoubleClicked comes after the rowChosen of a left
// double click's first press.
class ChoiceList final : public QListWidget
{
    Q_OBJECT

public:
    explicit ChoiceList(QWidget *parent = nullptr);

Q_SIGNALS:
    void rowChosen(int row);
    void rowDoubleClicked(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;

private:
    bool m_chosenByPress = false;
    Qt::MouseButton m_doubleButton = Qt::NoButton;
};

} // namespace vlq
