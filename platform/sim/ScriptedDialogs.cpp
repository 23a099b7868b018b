// Dialogs answered from a script, for tests and benchmarks; the program does not link them.
#include "platform/Dialogs.h"

#include <QStringList>

namespace vlq {

Answer ScriptedDialogs::messageBox(const QString &text, Buttons buttons, const QString &title)
{
    shown.append({false, text, title, buttons});
    // An Ok-only box takes nothing from answers, so a script lists replies for questions alone.
    // With none left, a question gets Ok.
    if (buttons == Buttons::Ok) return Answer::Ok;
    return answers.isEmpty() ? Answer::Ok : answers.takeFirst();
}

// Running out of inputs counts as a cancelled box. The default text is neither returned nor
// recorded.
std::optional<QString> ScriptedDialogs::inputBox(const QString &prompt, const QString &title,
                                                 const QString &)
{
    shown.append({true, prompt, title, Buttons::OkCancel});
    return inputs.isEmpty() ? std::nullopt : inputs.takeFirst();
}

int ScriptedDialogs::choiceBox(const QString &text, const QStringList &answers,
                               const QString &title)
{
    shown.append({false, text, title, Buttons::OkCancel, answers});
    if (choices.isEmpty()) return -1;
    const int chosen = choices.takeFirst();
    // A scripted index outside the offered answers becomes -1: with three answers, 2 is returned
    // but 3 gives -1.
    return chosen >= 0 && chosen < answers.size() ? chosen : -1;
}

std::optional<QString> ScriptedDialogs::fileBox(FileBox kind, const QString &title,
                                                const QString &start, const QString &)
{
    // The start path is recorded as the text, so texts() lists it too; the buttons tell an open
    // box (Ok) from the rest (OkCancel).
    Shown s{false, start, title, kind == FileBox::Open ? Buttons::Ok : Buttons::OkCancel};
    s.file = true;
    shown.append(s);
    return files.isEmpty() ? std::nullopt : files.takeFirst();
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const auto &s : shown)
        out << s.text;
    return out;
}

} // namespace vlq
