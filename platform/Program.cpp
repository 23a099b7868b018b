#include "platform/Program.h"

#include <QCoreApplication>

namespace vlq {

namespace {
bool g_ended = false;
int g_exitCode = 0;
std::function<void(int)> g_handler;
} // namespace

void endProgram(int exitCode)
{
    // The first fatal reason is the one the process reports.
    if (!g_ended)
        g_exitCode = exitCode;
    g_ended = true;
    if (g_handler)
        g_handler(exitCode);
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
void setProgramEndHandler(std::function<void(int)> handler) { g_handler = std::move(handler); }

} // namespace vlq
