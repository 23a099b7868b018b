#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vlq {

enum class Buttons { Ok, OkCancel };
enum class Answer { Ok, Cancel };
// A file chosen to read (one that exists) or to write (it may exist: the caller asks).
enum class FileBox { Open, Save };

// Every message box and input box of the program goes through this service.
class DialogService
{
public:
    virtual ~DialogService() = default;
    // An empty title shows the application title.
    virtual Answer messageBox(const QString &text, Buttons buttons, const QString &title) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                            const QString &defaultText) = 0;
    // A question with its answers as buttons, in the order given: the index of the
    // one chosen, -1 when the box was closed without an answer. A service that has
    // no such box answers -1.
    virtual int choiceBox(const QString &text, const QStringList &answers, const QString &title);
    // A file's path, starting at start (a folder or a suggested file), offering the
    // files that filter names ("ﾊﾟｯｸ (*.vlqpack)"); nullopt when the user cancels. A
    // service that has no such box answers nullopt.
    virtual std::optional<QString> fileBox(FileBox kind, const QString &title, const QString &start,
                                           const QString &filter);
};

QString applicationTitle();

// The application context's service; without one, boxes are told on stderr.
DialogService &dialogs();

Answer MsgBox(const QString &text, Buttons buttons = Buttons::Ok, const QString &title = {});
std::optional<QString> InputBox(const QString &prompt, const QString &title = {},
                                const QString &defaultText = {});
int ChoiceBox(const QString &text, const QStringList &answers, const QString &title = {});
std::optional<QString> FileName(FileBox kind, const QString &title, const QString &start = {},
                                const QString &filter = {});

// Answers from a script and remembers what was shown; for tests and benchmarks. Built
// into vlq_sim, which the program does not link.
class ScriptedDialogs final : public DialogService
{
public:
    struct Shown
    {
        bool input = false;
        QString text;
        QString title;
        Buttons buttons = Buttons::Ok;
        QStringList answers; // the buttons of a choice box
        bool file = false;   // a file box: text is where it started
    };

    Answer messageBox(const QString &text, Buttons buttons, const QString &title) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override;
    int choiceBox(const QString &text, const QStringList &answers, const QString &title) override;
    std::optional<QString> fileBox(FileBox kind, const QString &title, const QString &start,
                                   const QString &filter) override;

    QList<Answer> answers;                // used in order; Ok when exhausted
    QList<std::optional<QString>> inputs; // used in order; cancel when exhausted
    QList<int> choices;                   // used in order; -1 (closed) when exhausted
    QList<std::optional<QString>> files;  // used in order; cancel when exhausted
    QList<Shown> shown;

    QStringList texts() const;
    void clear()
    {
        answers.clear();
        inputs.clear();
        choices.clear();
        files.clear();
        shown.clear();
    }
};

} // namespace vlq
