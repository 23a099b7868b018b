#pragma once

// The frame window of the settings: one child screen at a time, maximised
// (the file and picture size choices of a component message open over theirs).
// Its close checks the chosen message, stores the choice and its own place,
// and returns to the display window.

#include <QMainWindow>

class QMdiArea;
class QMdiSubWindow;

namespace vlq {

class ChildScreen;
struct FramePlace;

class MDIForm1 final : public QMainWindow
{
public:
    MDIForm1();
    ~MDIForm1() override;

    // Caption and stored place; false when the program ended instead, or when
    // another program holds the database (busyAtLoad).
    bool Form_Load();
    // The frame's own caption; its title adds the caption of the screen shown, as
    // a maximised child's caption joins its frame's: "Velquin V980628 - [ﾒｯｾｰｼﾞ設定]".
    QString Caption() const { return m_caption; }
    bool busyAtLoad() const { return m_busyAtLoad; }

    // Puts the screen into a child window (maximised unless its design says otherwise) and loads
    // it.
    QMdiSubWindow *addChild(ChildScreen *screen);
    QMdiArea *area() const { return m_area; }
    QList<ChildScreen *> screens() const;

    // Outer place in twips, and the inner size of the area the screens live in.
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    double ScaleWidth() const;
    double ScaleHeight() const;
    void setOuterGeometry(const FramePlace &place);
    // Keeps the stored outer size once the window manager's frame is known.
    void fitFrame();

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSize clientFor(double outerWidth, double outerHeight) const;
    void showScreenCaption();

    QMdiArea *m_area;
    QString m_caption = QStringLiteral("MDIForm1");
    bool m_going = false; // the frame is being destroyed with its screens
    double m_left = 1140, m_top = 1575, m_width = 7410, m_height = 3765;
    bool m_frameFitted = false;
    bool m_busyAtLoad = false;
};

// The frame window (nullptr while it is not loaded).
MDIForm1 *VLQ_F();
// Loads the frame and shows it with the message selection screen.
void showMDIForm1();
// Closes the frame as the user would (the close checks run; it may stay open).
void unloadMDIForm1();

} // namespace vlq
