#pragma once

#include <functional>

namespace vlq {

// Grabs the Pause key on the whole X11 display, calling pressed at each press.
// False (nothing grabbed) off X11 or when another client holds the key.
bool grabPauseKey(std::function<void()> pressed);
void releasePauseKey();

} // namespace vlq
