/*
 * Routes message, input, choice and file boxes to one service. The free functions put the
 * application title in place of an empty one and pass the call to what dialogs() returns: the
 * service of the context in place, or a console fallback that writes message and choice texts to
 * stderr. Choice and file boxes that a service does not override answer as if closed.
 */
#include "platform/Dialogs.h"

#include "platform/AppContext.h"

#include <QCoreApplication>

namespace vlq {

namespace {
// Without a GUI (tools, core tests) nothing can be asked: report on stderr, answer Cancel.
class ConsoleDialogs final : public DialogService
{
public:
    Answer messageBox(const QString &text, Buttons buttons, const QString &title) override
    {
        qWarning("%s: %s", qUtf8Printable(title.isEmpty() ? applicationTitle() : title),
                 qUtf8Printable(text));
        // An Ok-only box has one possible answer; a question counts as cancelled, so consent is
        // not assumed.
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    int choiceBox(const QString &text, const QStringList &, const QString &title) override
    {
        // The Ok returned here is dropped: the text is only reported, and -1 tells that no button
        // was chosen.
        messageBox(text, Buttons::Ok, title);
        return -1;
    }
};
} // namespace

int DialogService::choiceBox(const QString &, const QStringList &, const QString &)
{
    return -1;
}

std::optional<QString> DialogService::fileBox(FileBox, const QString &, const QString &,
                                              const QString &)
{
    return std::nullopt;
}

QString applicationTitle() { return QStringLiteral("Velquin"); }

DialogService &dialogs()
{
    // Looked up at each call, so a ScopedAppContext switches the service at once.
    if (DialogService *service = appContext().dialogs)
        return *service;
    static ConsoleDialogs console;
    return console;
}

Answer MsgBox(const QString &text, Buttons buttons, const QString &title)
{
    return dialogs().messageBox(text, buttons, title.isEmpty() ? applicationTitle() : title);
}

std::optional<QString> InputBox(const QString &prompt, const QString &title,
                                const QString &defaultText)
{
    return dialogs().inputBox(prompt, title.isEmpty() ? applicationTitle() : title, defaultText);
}

int ChoiceBox(const QString &text, const QStringList &answers, const QString &title)
{
    return dialogs().choiceBox(text, answers, title.isEmpty() ? applicationTitle() : title);
}

std::optional<QString> FileName(FileBox kind, const QString &title, const QString &start,
                                const QString &filter)
{
    return dialogs().fileBox(kind, title.isEmpty() ? applicationTitle() : title, start, filter);
}

} // namespace vlq
