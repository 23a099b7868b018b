#pragma once

namespace vlq {

// Called before the QApplication is made. On X11, Qt hands repaints to the server
// through shared memory, and a repaint that overlaps one the server may still be
// reading first waits for its reply: on a busy machine that wait lasts ms, in the
// middle of the display's repaint, while its item timers fall due. Without shared
// memory the pixels go through the socket and nothing waits for a reply; a frame's
// repaint is small. A QT_XCB_NO_MITSHM set by the user is left as it is.
void prepareScreenConnection();

} // namespace vlq
