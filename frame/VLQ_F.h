#pragma once

// The frame window of the settings: one child screen at a time, maximised
// (the file and picture size choices of a component message open over theirs).
// Its close checks the chosen message, stores the choice and its own place,
// and returns to the display window. It exists once: closed, it is hidden with
// its screens until it is loaded again.

#include <QIcon>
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
    // Between a load that succeeded and the close that went through.
    bool isLoaded() const { return m_loaded; }
    // The frame's own caption; its title adds the caption of the screen shown, as
    // a maximised child's caption joins its frame's: "Velquin V980628 - [ﾒｯｾｰｼﾞ設定]".
    QString Caption() const { return m_caption; }
    bool busyAtLoad() const { return m_busyAtLoad; }

    // Puts the screen into a new child window (maximised unless its design says otherwise),
    // loads it and shows it.
    QMdiSubWindow *showChild(ChildScreen *screen);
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
    void showScreenCaption();

    QMdiArea *m_area;
    // The screens have no icon (the frame would otherwise lend them Qt's own); one
    // for all, as Qt's pixmap cache keeps a key for every icon pixmap it was given.
    QIcon m_noIcon;
    QString m_caption = QStringLiteral("MDIForm1");
    bool m_going = false; // the frame is being destroyed with its screens
    double m_left = 1140, m_top = 1575, m_width = 7410, m_height = 3765;
    bool m_frameFitted = false;
    bool m_busyAtLoad = false;
    bool m_loaded = false;
};

} // namespace vlq
