#pragma once

// The windows of the program: the display window, the frame of the settings and
// its screens. Each exists once, made when it is first shown and shown again
// afterwards with its Load run afresh; every hand-over between them comes
// through here (widgets/Navigation.h is what the windows see of it).

namespace vlq {

class Form1;
class MDIForm1;
class Form9_0;
class Form9_2;
class Vlq2Form;
class Vlq3Form;
class Vlq4Form;
class Vlq5Form;

// Each window while it is loaded (nullptr while it is not).
Form1 *VLQ_M();
MDIForm1 *VLQ_F();
Form9_0 *VLQ_0();
Form9_2 *VLQ_1();
Vlq2Form *VLQ_2();
Vlq3Form *VLQ_3();
Vlq4Form *VLQ_4();
Vlq5Form *VLQ_5();

// Loads the display window if needed and shows it.
void showVLQ_M();
// Loads the frame if needed and shows it with the message selection screen.
void showMDIForm1();
// Closes the frame as the user would (the close checks run; it may stay open).
void unloadMDIForm1();
// Loads a settings screen if needed and shows it inside the frame.
Form9_0 *showVLQ_0();
Form9_2 *showVLQ_1();
Vlq2Form *showVLQ_2();
Vlq3Form *showVLQ_3();
Vlq4Form *showVLQ_4();
Vlq5Form *showVLQ_5();

// Ends the display window without its unload sequence.
void destroyVLQ_M();
// Ends every window without its unload sequence (the program is ending; a test is done).
void destroyWindows();

} // namespace vlq
