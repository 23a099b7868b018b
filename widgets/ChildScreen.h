#pragma once

// A settings screen inside the frame window. Its controls come from a table
// that reads like the design (name, kind, text, container, twips rectangle,
// colours, font, tab order); the screen's own code holds only its behaviour.
//
//   static const ControlRow kControls[] = {
//       {u"List2"_s, Kind::ListBox, {}, {}, {60, 720, 2580, 5340}, kWhiteBox, 0},
//       {u"Command2"_s, Kind::Button, u"開始"_s, {}, {30, 6120, 1215, 375}, {}, 3},
//   };
//
// Conventions every screen shares: the panel Picture1 centred with the program's
// offsets on every resize, Shift + right click help from the screen's help
// table (whose titles and texts are also what screen readers hear), text boxes
// that select their whole text on focus, and a control list in creation order
// for the forbidden-character check.
//
// A screen exists once: unloaded, it is hidden; loaded again, its controls first
// get back what they showed when the screen was new, then its Load runs.

#include "widgets/WindowPlace.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <span>
#include <utility>

class QButtonGroup;
class QFont;
class QMouseEvent;

namespace vlq {

enum class Kind {
    Label,
    TextBox,
    Button,
    CheckBox,
    Option, // option buttons of one name ("Option1(0)", "Option1(1)") share a button group
    Frame,  // a captioned frame; may contain controls
    ListBox,
    Picture, // a picture box; may contain controls
    Grid,    // read-only grid (ReadOnlyGrid)
};

struct TwipsRect
{
    double left = 0, top = 0, width = 0, height = 0;
};

// A rectangle in twips as pixels (sizes never negative).
QRect toPx(const TwipsRect &r);

// "Option1(4)" -> ("Option1", 4); a plain name gives -1.
std::pair<QString, int> splitArrayName(const QString &name);

// Colours (-1: the screen's own) and font (empty: the screen's font).
struct Look
{
    long long back = -1;
    long long fore = -1;
    QString font;
    double points = 0;
};

struct ControlRow
{
    QString name; // designed name, array elements as "Label1(0)"
    Kind kind = Kind::Label;
    QString text;      // caption, or the initial text of a text box
    QString container; // empty: the panel Picture1; kForm: the screen itself; else a Frame/Picture
                       // above
    TwipsRect rect;
    Look look;
    int tabIndex = -1; // -1: no place in the tab order
    int maxLength = 0; // text boxes; 0 = no limit
    bool visible = true;
};

inline const QString kForm = QStringLiteral("(form)");

// Help shown on Shift + right click. An element is a control name, "Label1()"
// for every element of an array, "Picture1" for the panel or the screen's own name.
struct HelpEntry
{
    QStringList elements;
    QString title;
    QStringList lines;
};

struct ScreenDesign
{
    QString name;    // "Form9_0"
    QString caption; // "ﾒｯｾｰｼﾞ設定"
    TwipsRect window;
    long long back = 0;
    long long fore = 0;
    TwipsRect panel; // Picture1; width 0: the screen has no panel
    Look font;       // default font of the controls
    bool maximised = true;
};

class ChildScreen : public QWidget
{
    Q_OBJECT

public:
    ChildScreen(const ScreenDesign &design, std::span<const ControlRow> controls,
                std::span<const HelpEntry> help);
    ~ChildScreen() override;

    // Loads the screen (inside the frame, before it is shown): a screen shown again
    // starts as a new one would, then Form_Load runs.
    void load();
    // Runs at every load.
    virtual void Form_Load() {}
    // Runs when the screen is unloaded.
    virtual void Form_Unload() {}

    // A control of the table by its designed name (nullptr when absent or of another type).
    template <class T> T *control(const QString &name) const
    {
        return qobject_cast<T *>(m_byName.value(name).data());
    }
    QWidget *Picture1() const { return m_panel; }
    QButtonGroup *optionGroup(const QString &baseName) const { return m_groups.value(baseName); }
    const ScreenDesign &design() const { return m_design; }

    // Geometry in twips: the outer size of the child window, and a control's designed rectangle.
    double Width() const;
    double Height() const;
    TwipsRect designedRect(const QString &name) const { return m_rects.value(name); }
    void moveControl(const QString &name, const TwipsRect &rect);

    // Picture1 in the middle, offset by the panel offset, never above or left of the screen.
    void centrePanel();
    // The panel offset in twips (the program's PICTURE_OFFSET_X/Y, given by whoever shows
    // the screen); 0, 0 until given.
    void setPanelOffset(double x, double y);

    // The help of an element, as the table gives it (nullptr: none).
    const HelpEntry *helpFor(const QString &element) const;
    // Shows the help box of the element under a Shift + right click.
    bool showHelpFor(QWidget *widget);

    // The label that names a control for screen readers (as QLabel::setBuddy).
    void labelFor(const QString &control, const QString &label);

    // Closes this screen (the hand-over then shows the next one); it stays hidden
    // until it is loaded again.
    void unload();
    bool isUnloaded() const { return m_unloaded; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *build(const ControlRow &row);
    // Accessible names and descriptions from the help table.
    void nameControls(std::span<const ControlRow> controls);
    void applyLook(QWidget *w, const Look &look, bool filled);
    void watch(QWidget *w);
    QString elementOf(QWidget *w) const;
    // What the controls show when the screen is new, and that state again.
    void keepFresh();
    void startFresh();

    // A control as the new screen showed it.
    struct Fresh
    {
        QPointer<QWidget> control;
        QRect geometry;
        bool hidden = false;
        bool disabled = false;
        QString text;
        bool checked = false;
    };

    ScreenDesign m_design;
    std::span<const HelpEntry> m_help;
    QWidget *m_panel = nullptr;
    double m_panelOffsetX = 0, m_panelOffsetY = 0;
    QHash<QString, QPointer<QWidget>> m_byName;
    QHash<QString, TwipsRect> m_rects;
    QHash<QString, QButtonGroup *> m_groups;
    bool m_unloaded = false;
    bool m_loadedBefore = false;
    QList<Fresh> m_fresh;
    QHash<QString, TwipsRect> m_freshRects;
};

// The lines of a label as it shows them: breaks at blanks and beside full-width
// characters, never inside a run of letters, digits or half-width katakana.
QStringList captionLines(const QString &text, const QFont &font, int widthPx);

// A right button press with exactly the Shift key held.
bool isHelpClick(const QMouseEvent &event);

} // namespace vlq
