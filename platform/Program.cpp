#include "platform/Program.h"

#include "platform/AppContext.h"

#include <QCoreApplication>

namespace vlq {

namespace {
bool g_ended = false;
int g_exitCode = 0;
} // namespace

void endProgram(int exitCode)
{
    // The first fatal reason is the one the process reports.
    if (!g_ended)
        g_exitCode = exitCode;
    g_ended = true;
    if (const auto &end = appContext().endProgram)
        end(exitCode);
    else if (QCoreApplication::instance())
        QCoreApplication::exit(exitCode);
}

bool programEnded() { return g_ended; }
int programExitCode() { return g_exitCode; }
void resetProgramEnded()
{
    g_ended = false;
    g_exitCode = 0;
}

} // namespace vlq
