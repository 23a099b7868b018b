#pragma once

// Fixtures shared by the tests: a temporary working folder (the database is
// opened by its bare name), scripted dialogs, a recorded program end and
// simulated time, installed as one application context.

#include "platform/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"

#include <QString>

class QLabel;
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace vlq::test {

class Sandbox
{
public:
    // A new empty folder as the current directory; fresh program state; the application
    // context with simulated time, the scripted dialogs below, a recorded end and 96 dpi.
    Sandbox();
    ~Sandbox(); // back to the previous directory and the context before

    QString path(const QString &name = {}) const;
    // A new database with the default data, made by the program's own start-up check.
    void createDefaultDatabase();
    // Copies the sample media of the build into the folder.
    void copySampleMedia();

    ScriptedDialogs dialogs;
    int endCount = 0;
    int lastExitCode = -1;
    std::unique_ptr<SimRuntime> sim;

private:
    QTemporaryDir m_dir;
    QString m_previous;
    std::optional<ScopedAppContext> m_context;
};

// The application context in place with a change, to install over it for a while:
//     ScopedAppContext limit(changedContext([](AppContext &c) { c.maxFlashRate = 3; }));
AppContext changedContext(const std::function<void(AppContext &)> &change);

// Raw SQLite access that bypasses the program's own layer, for building and reading fixtures.
QList<QStringList> rawRows(const QString &file, const QString &sql);
void rawExec(const QString &file, const QStringList &statements);
QByteArray fileBytes(const QString &file);

// Empty when the label lays its text out as the characters they are and draws nothing red
// (markup such as <b> or <font color=red> was not applied); else what differs. For the
// suites with widgets (vlq_test_widgets).
QString markupSeenIn(QLabel *label);

} // namespace vlq::test
