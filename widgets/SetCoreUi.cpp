#include "widgets/SetCoreUi.h"

#include "app/core/SetCore.h"
#include "platform/TextRules.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace vlq {

namespace {

// Lives as a child object of its window (not a widget, so never a control itself).
class ControlRegistry final : public QObject
{
public:
    explicit ControlRegistry(QWidget *window) : QObject(window)
    {
        setObjectName(QStringLiteral("vlq-controls"));
    }
    QList<QPointer<QWidget>> controls;
};

ControlRegistry *registryOf(QWidget *window, bool create)
{
    if (!window) return nullptr;
    ControlRegistry *r = nullptr;
    for (QObject *child : window->children()) {
        if ((r = dynamic_cast<ControlRegistry *>(child))) break;
    }
    if (!r && create) r = new ControlRegistry(window);
    return r;
}

// The text of a text box or combo box; nullopt for any other control.
std::optional<QString> boxText(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w)) return c->currentText();
    if (auto *t = qobject_cast<QPlainTextEdit *>(w)) return t->toPlainText();
    if (auto *t = qobject_cast<QTextEdit *>(w)) return t->toPlainText();
    return std::nullopt;
}

// A click places the cursor after the focus arrived; the selection is made
// again when that click ends. Without the focus the box shows the start of its
// text: a text longer than the box would otherwise show its end, where filling
// or editing left the cursor.
class SelectOnFocus final : public QObject
{
public:
    explicit SelectOnFocus(QLineEdit *box) : QObject(box), m_box(box)
    {
        connect(box, &QLineEdit::cursorPositionChanged, this, [this] { showStart(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box) return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            SEL_ALL(m_box);
            m_fromClick = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
            break;
        case QEvent::MouseButtonRelease:
            if (m_fromClick) {
                m_fromClick = false;
                // Let the box finish the click first, then select over it.
                m_box->event(event);
                SEL_ALL(m_box);
                return true;
            }
            break;
        case QEvent::KeyPress:
        case QEvent::InputMethod: {
            // Typing moves the cursor, with or without the focus.
            const bool outer = m_typing;
            m_typing = true;
            const bool done = m_box->event(event);
            m_typing = outer;
            return done;
        }
        case QEvent::FocusOut: {
            m_fromClick = false;
            // Qt keeps the selection when the window or a menu takes the focus
            // for a moment; the box then shows it again on its return.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                m_box->event(event);
                m_box->setCursorPosition(0);
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    void showStart()
    {
        if (!m_typing && !m_box->hasFocus() && m_box->cursorPosition() != 0)
            m_box->setCursorPosition(0);
    }

    QLineEdit *m_box;
    bool m_fromClick = false;
    bool m_typing = false;
};

class UserActions final : public QObject
{
public:
    explicit UserActions(QObject *parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Close:
            // The answer to a box belongs to the action that showed it.
            if (event->spontaneous() && watched->isWidgetType() &&
                !QApplication::activeModalWidget())
                beginUserAction();
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void watchUserActions()
{
    // Once per application (the filter has no meta-object of its own to be found by).
    static QPointer<UserActions> watching;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || watching) return;
    watching = new UserActions(app);
    app->installEventFilter(watching);
}

void addControl(QWidget *window, QWidget *control)
{
    if (!window || !control) return;
    auto *r = registryOf(window, true);
    if (!r->controls.contains(control)) r->controls.append(control);
}

QList<QWidget *> controlList(QWidget *window)
{
    QList<QWidget *> out;
    if (auto *r = registryOf(window, false)) {
        for (const QPointer<QWidget> &w : r->controls) {
            if (w) out.append(w.data());
        }
    }
    return out;
}

int CHK_FORM(QWidget *window, int &index)
{
    const QList<QWidget *> controls = controlList(window);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const auto text = boxText(controls.at(i));
        if (text && CHK_TEXT(trimBlanks(*text)) == 1) {
            index = int(i);
            return 1;
        }
    }
    return 0;
}

void focusControl(QWidget *window, int index)
{
    if (QWidget *w = controlList(window).value(index)) w->setFocus(Qt::OtherFocusReason);
}

void SEL_ALL(QLineEdit *box)
{
    if (!box) return;
    const long long length = STR_LEN(box->text());
    box->setSelection(0, int(std::min<long long>(length, box->text().size())));
}

void selectAllOnFocus(QLineEdit *box)
{
    if (!box) return;
    for (QObject *child : box->children()) {
        if (dynamic_cast<SelectOnFocus *>(child)) return;
    }
    box->installEventFilter(new SelectOnFocus(box));
}

} // namespace vlq
