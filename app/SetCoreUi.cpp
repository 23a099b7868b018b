/*
 * Checks and selects text in the widgets of a window. CHK_FORM walks the list from controlList and
 * has boxText pick out the controls that hold text.
 */
#include "app/SetCoreUi.h"

#include "app/SetCore.h"
#include "platform/TextRules.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vlq {

QList<QWidget *> controlList(QWidget *window)
{
    if (!window)
        return {};
    return window->findChildren<QWidget *>();
}

namespace {
// The text of a text box or combo box; nullopt for any other control.
std::optional<QString> boxText(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        if (qobject_cast<QComboBox *>(w->parentWidget()))
            return std::nullopt; // the combo box itself is checked
        return e->text();
    }
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        return t->toPlainText();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->toPlainText();
    return std::nullopt;
}
} // namespace

int CHK_FORM(QWidget *window, int &index)
{
    const QList<QWidget *> controls = controlList(window);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const auto text = boxText(controls.at(i));
        // The first refused text ends the search. index counts labels and other children as well,
        // so it fits controlList of the same window only while its children stay the same.
        if (text && CHK_TEXT(trimBlanks(*text)) == 1) {
            index = int(i);
            return 1;
        }
    }
    return 0;
}

void SEL_ALL(QLineEdit *box)
{
    if (!box)
        return;
    const long long length = STR_LEN(box->text());
    // Capped at the box's own count of characters: a STR_LEN of 6 for 3 characters would select 3.
    box->setSelection(0, int(std::min<long long>(length, box->text().size())));
}

} // namespace vlq
