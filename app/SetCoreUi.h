#pragma once

#include <QList>

class QLineEdit;
class QWidget;

namespace vlq {

// The controls of a window in the order they were created.
QList<QWidget *> controlList(QWidget *window);

// 1 when a text box of the window holds ' or | (message shown; index = its
// position in the control list), else 0.
int CHK_FORM(QWidget *window, int &index);

// Selects the whole text of the box.
void SEL_ALL(QLineEdit *box);

} // namespace vlq
