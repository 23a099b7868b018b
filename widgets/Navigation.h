#pragma once

// The hand-overs between windows. A window asks here for the next one and names
// no other window's class: the program's navigator (app/Navigator) owns every
// window, makes each one when it is first shown and afterwards shows the same
// one again, its Load run afresh.

#include <QString>

namespace vlq {

class ChildScreen;

// The settings screens, by their modules.
enum class Screen { VLQ_0, VLQ_1, VLQ_2, VLQ_3, VLQ_4, VLQ_5 };

// The component message screen as the file choice and the picture size window
// reach it: they fill in what the user chose there.
class ItemReceiver
{
public:
    virtual void setItemText(int slot, const QString &text) = 0;
    virtual void setItemSize(int slot, double widthTwips, double heightTwips) = 0;
    virtual void setSoundFile(const QString &path) = 0;
    virtual long long BackColor() const = 0;

protected:
    ~ItemReceiver() = default;
};

class Navigation
{
public:
    virtual ~Navigation() = default;

    // Loads the display window if needed and shows it.
    virtual void showDisplay() = 0;
    // Loads the frame window if needed and shows it with the message selection screen.
    virtual void showSettings() = 0;
    // Closes the frame as the user would (its close checks run; it may stay open).
    virtual void closeSettings() = 0;
    // Loads a settings screen if needed and shows it inside the frame.
    virtual void show(Screen screen) = 0;
    // A settings screen while it is loaded (nullptr while it is not).
    virtual ChildScreen *loaded(Screen screen) const = 0;
    // The component message screen while it is loaded.
    virtual ItemReceiver *itemReceiver() const = 0;
};

// The navigator the windows ask; the program's own registers itself when it is
// first used.
Navigation &navigation();
void setNavigation(Navigation *navigation);

} // namespace vlq
