#include "platform/QtDialogs.h"

#include "platform/Runtime.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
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
    box.setTextFormat(Qt::PlainText); // the text may hold names from the database
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

std::optional<QString> QtDialogs::inputBox(const QString &prompt, const QString &title,
                                           const QString &defaultText)
{
    TicksPaused paused;
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setInputMode(QInputDialog::TextInput);
    box.setLabelText(forDisplay(prompt));
    box.setTextValue(defaultText);
    // Neither markup nor a buddy's mnemonic: an "&" of the prompt stays an "&".
    // The dialog joins label and line edit when it lays itself out, so that comes first.
    box.adjustSize();
    for (QLabel *label : box.findChildren<QLabel *>()) {
        label->setBuddy(nullptr);
        label->setTextFormat(Qt::PlainText);
        label->setText(label->text()); // laid out again without the mnemonic
    }
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

void installQtDialogs()
{
    static QtDialogs instance;
    setDefaultDialogService(&instance);
}

} // namespace vlq
