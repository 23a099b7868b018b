#pragma once

#include <functional>

namespace vlq {

// Ends the program: the event loop stops and nothing else is shown. The caller
// returns at once. Tests replace the way it ends.
void endProgram(int exitCode = 0);
bool programEnded();
void resetProgramEnded();
void setProgramEndHandler(std::function<void(int)> handler); // empty restores the default

} // namespace vlq
