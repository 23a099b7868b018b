// Velquin's start-up as main() runs it, with the creation question answered
// OK; exits as soon as a top-level window is first exposed.

#include "app/StartUp.h"
#include "platform/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

#include <unistd.h>

namespace {
class ExitOnExpose final : public QObject
{
protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Expose && qobject_cast<QWindow *>(o)) ::_exit(0);
        return false;
    }
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(vlq::applicationTitle());
    vlq::installFontSubstitutes();
    vlq::installQtTranslation(); // as qtDialogs() does in the program
    vlq::ScriptedDialogs dialogs; // answers OK
    vlq::AppContext context;
    context.dialogs = &dialogs;
    vlq::installAppContext(std::move(context));
    ExitOnExpose filter;
    app.installEventFilter(&filter);

    if (!vlq::START_UP()) return 1;
    return QApplication::exec();
}
