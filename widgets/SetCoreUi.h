#pragma once

#include <QList>

class QLineEdit;
class QWidget;

namespace vlq {

// Each window keeps its own list of controls in the order they were created;
// raise(), lower() and the inner widgets of composite controls do not change it.
void addControl(QWidget *window, QWidget *control);
QList<QWidget *> controlList(QWidget *window);

// 1 when a text box of the window holds ' or | (message shown; index = its
// position in the control list), else 0.
int CHK_FORM(QWidget *window, int &index);

// Gives the focus to control index of the window's control list.
void focusControl(QWidget *window, int index);

// Selects the whole text of the box.
void SEL_ALL(QLineEdit *box);

// The box selects its whole text whenever it gains the focus: by Tab, by a
// mouse click (which would otherwise place the cursor) or from the program.
// Without the focus it shows the start of its text.
void selectAllOnFocus(QLineEdit *box);

// Every click, key and window close of the user outside a message box begins a
// new user action (beginUserAction of SetCore).
void watchUserActions();

} // namespace vlq
