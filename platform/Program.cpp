#include "platform/Program.h"

#include <QCoreApplication>

namespace vlq {

namespace {
bool g_ended = false;
std::function<void(int)> g_handler;
} // namespace

void endProgram(int exitCode)
{
    g_ended = true;
    if (g_handler)
        g_handler(exitCode);
    else if (QCoreApplication::instance())
        QCoreApplication::exit(exitCode);
}

bool programEnded() { return g_ended; }
void resetProgramEnded() { g_ended = false; }
void setProgramEndHandler(std::function<void(int)> handler) { g_handler = std::move(handler); }

} // namespace vlq
