#pragma once

#include <functional>

namespace vlq {

// Ends the program: the event loop stops and nothing else is shown. The caller
// returns at once. Before the event loop runs, the entry sees programEnded()
// and returns programExitCode() instead of starting it. The application context may
// replace the way it ends.
void endProgram(int exitCode = 0);
bool programEnded();
int programExitCode();
void resetProgramEnded();

} // namespace vlq
