#include "platform/QtDialogs.h"

#include "platform/Runtime.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace vlq {

namespace {
QString forDisplay(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

struct TicksPaused
{
    TicksPaused() { runtime().pauseTicks(); }
    ~TicksPaused() { runtime().resumeTicks(); }
};
} // namespace

Answer QtDialogs::messageBox(const QString &text, Buttons buttons, const QString &title)
{
    TicksPaused paused;
    QMessageBox box(QMessageBox::NoIcon, title, forDisplay(text),
                    buttons == Buttons::Ok ? QMessageBox::Ok
                                           : (QMessageBox::Ok | QMessageBox::Cancel),
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

std::optional<QString> QtDialogs::inputBox(const QString &prompt, const QString &title,
                                           const QString &defaultText)
{
    TicksPaused paused;
    bool ok = false;
    const QString value = QInputDialog::getText(QApplication::activeWindow(), title,
                                                forDisplay(prompt), QLineEdit::Normal,
                                                defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

void installQtDialogs()
{
    static QtDialogs instance;
    setDefaultDialogService(&instance);
}

} // namespace vlq
