#include "platform/qt/QtDialogs.h"

#include "platform/Runtime.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTranslator>

#include <cstdio>

namespace vlq {

namespace {
QString forDisplay(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// The window manager writes the title in its own font, centred between the
// window's icon and its buttons, and shortens a title that lacks the room. The
// platform's title font in bold stands for that font; the room of three buttons,
// each about a line high, goes on either side.
int titleBarWidth(const QString &title)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title) + 6 * metrics.height();
}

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
    // A short text would make the box too narrow for its title: the box takes the
    // width of its layout, so a spacer across it widens the whole box.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(title), 0, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

int QtDialogs::choiceBox(const QString &text, const QStringList &answers, const QString &title)
{
    TicksPaused paused;
    QMessageBox box(QMessageBox::NoIcon, title, forDisplay(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    QList<QAbstractButton *> buttons;
    for (const QString &answer : answers) {
        // The answers are words, not mnemonics: an "&" stays an "&".
        QString label = answer;
        buttons << box.addButton(label.replace(u'&', QStringLiteral("&&")),
                                 QMessageBox::ActionRole);
    }
    // The close box and Escape give no answer.
    QAbstractButton *none = box.addButton(QMessageBox::Cancel);
    none->hide();
    box.setEscapeButton(none);
    if (!buttons.isEmpty()) box.setDefaultButton(qobject_cast<QPushButton *>(buttons.last()));
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}

std::optional<QString> QtDialogs::fileBox(FileBox kind, const QString &title, const QString &start,
                                          const QString &filter)
{
    TicksPaused paused;
    QFileDialog box(QApplication::activeWindow(), title, start, filter);
    box.setAcceptMode(kind == FileBox::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    box.setFileMode(kind == FileBox::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt's own question about an existing file is no box of this service: the caller asks.
    box.setOption(QFileDialog::DontConfirmOverwrite);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return std::nullopt;
    return box.selectedFiles().constFirst();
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
    box.setMinimumWidth(titleBarWidth(title));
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

bool installQtTranslation()
{
    // The program is Japanese whatever the user's locale says.
    static QTranslator *translator = nullptr;
    if (translator)
        return true;
    auto *t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        std::fputs("velquin: Qt's Japanese translation (qtbase_ja.qm, Debian package "
                   "qt6-translations-l10n) is missing; standard buttons stay in English\n",
                   stderr);
        return false;
    }
    QCoreApplication::installTranslator(t);
    translator = t;
    return true;
}

DialogService &qtDialogs()
{
    static QtDialogs instance;
    installQtTranslation();
    return instance;
}

} // namespace vlq
