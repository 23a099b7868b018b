#include "widgets/ChildScreen.h"

#include "platform/Dialogs.h"
#include "platform/Twips.h"
#include "platform/qt/Fonts.h"
#include "widgets/ChoiceList.h"
#include "widgets/ReadOnlyGrid.h"
#include "widgets/SetCoreUi.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace vlq {

QStringList captionLines(const QString &text, const QFont &font, int widthPx)
{
    const auto narrow = [](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x80 && u != u' ') || (u >= 0xFF61 && u <= 0xFF9F);
    };
    // A word joiner between two narrow characters forbids a break there.
    QString joined;
    joined.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0 && narrow(text.at(i - 1)) && narrow(text.at(i))) joined += QChar(0x2060);
        joined += text.at(i);
    }
    QTextLayout layout(joined, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(widthPx);
        QString piece = joined.mid(line.textStart(), line.textLength());
        piece.remove(QChar(0x2060));
        while (piece.endsWith(u' '))
            piece.chop(1);
        lines << piece;
    }
    layout.endLayout();
    return lines;
}

bool isHelpClick(const QMouseEvent &event)
{
    return event.button() == Qt::RightButton && event.modifiers() == Qt::ShiftModifier;
}

QRect toPx(const TwipsRect &r)
{
    return QRect(Twips::toPx(r.left), Twips::toPx(r.top), std::max(0, Twips::toPx(r.width)),
                 std::max(0, Twips::toPx(r.height)));
}

std::pair<QString, int> splitArrayName(const QString &name)
{
    const qsizetype open = name.indexOf(u'(');
    if (open < 0 || !name.endsWith(u')')) return {name, -1};
    bool ok = false;
    const int index = name.mid(open + 1, name.size() - open - 2).toInt(&ok);
    return {name.left(open), ok ? index : -1};
}

namespace {

// A label whose lines break as captionLines() says.
class Caption final : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        const QRect r = contentsRect();
        const int step = QFontMetrics(font()).lineSpacing();
        int y = r.top();
        for (const QString &line : captionLines(text(), font(), r.width())) {
            p.drawText(QRect(r.left(), y, r.width(), step), int(Qt::AlignLeft | Qt::AlignTop),
                       line);
            y += step;
        }
    }
};

// A label reads as what it shows; one that shows nothing (a colour cell, the
// chosen message before a choice) by the name it was given.
class CaptionAccessible final : public QAccessibleWidget
{
public:
    explicit CaptionAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *label = static_cast<const QLabel *>(widget());
        if (t == QAccessible::Name && !label->text().isEmpty()) return label->text();
        return QAccessibleWidget::text(t);
    }

    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto out = QAccessibleWidget::relations(match);
        const auto *label = static_cast<const QLabel *>(widget());
        if ((match & QAccessible::Labelled) && label->buddy())
            out.append(
                {QAccessible::queryAccessibleInterface(label->buddy()), QAccessible::Labelled});
        return out;
    }
};

QAccessibleInterface *captionAccessible(const QString &, QObject *object)
{
    auto *caption = dynamic_cast<Caption *>(object);
    return caption ? new CaptionAccessible(caption) : nullptr;
}

// The words a control shows of its own, to be read with its name.
QString shownText(const ControlRow &row)
{
    return row.kind == Kind::TextBox || row.kind == Kind::ListBox || row.kind == Kind::Grid ||
                   row.kind == Kind::Picture
               ? QString()
               : row.text;
}

} // namespace

ChildScreen::ChildScreen(const ScreenDesign &design, std::span<const ControlRow> controls,
                         std::span<const HelpEntry> help)
    : m_design(design), m_help(help)
{
    setObjectName(design.name);
    setWindowTitle(design.caption);
    setAutoFillBackground(true);
    {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, vbColor(design.back));
        pal.setColor(QPalette::WindowText, vbColor(design.fore));
        setPalette(pal);
    }
    if (!design.font.font.isEmpty()) setFont(screenFont(design.font.font, design.font.points));
    resize(toPx(design.window).size());

    if (design.panel.width > 0) {
        // The panel is designed grey and takes the screen's background when it opens.
        m_panel = new QWidget(this);
        m_panel->setObjectName(QStringLiteral("Picture1"));
        m_panel->setAutoFillBackground(true);
        m_panel->setGeometry(toPx(design.panel));
        m_rects.insert(QStringLiteral("Picture1"), design.panel);
        watch(m_panel);
    }

    QList<std::pair<int, QWidget *>> tabbed;
    for (const ControlRow &row : controls) {
        QWidget *w = build(row);
        if (!w) continue;
        addControl(this, w);
        m_byName.insert(row.name, w);
        m_rects.insert(row.name, row.rect);
        watch(w);
        if (row.tabIndex >= 0) tabbed.append({row.tabIndex, w});
    }
    std::stable_sort(tabbed.begin(), tabbed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype i = 1; i < tabbed.size(); ++i)
        setTabOrder(tabbed.at(i - 1).second, tabbed.at(i).second);
    nameControls(controls);
}

void ChildScreen::nameControls(std::span<const ControlRow> controls)
{
    static const bool installed = [] {
        QAccessible::installFactory(captionAccessible);
        return true;
    }();
    Q_UNUSED(installed);

    // The help's title names an element; the screen's own help names the screen,
    // so what the element shows names it better. Elements of one array that would
    // share a name are told apart by their number.
    const auto nameOf = [this](const ControlRow &row) {
        const HelpEntry *h = helpFor(row.name);
        const QString shown = shownText(row);
        if (!h) return shown;
        if (h->elements.contains(objectName())) return shown.isEmpty() ? h->title : shown;
        return shown.isEmpty() || h->title.contains(shown) ? h->title : h->title + u' ' + shown;
    };
    QHash<QString, int> uses;
    for (const ControlRow &row : controls)
        ++uses[nameOf(row)];
    for (const ControlRow &row : controls) {
        QWidget *w = m_byName.value(row.name);
        if (!w) continue;
        QString name = nameOf(row);
        const int index = splitArrayName(row.name).second;
        if (uses.value(name) > 1 && index >= 0) name += u' ' + QString::number(index + 1);
        w->setAccessibleName(name);
        if (const HelpEntry *h = helpFor(row.name))
            w->setAccessibleDescription(h->lines.join(u'\n'));
    }
    const auto describe = [this](QWidget *w, const QString &element, const QString &name) {
        if (!w) return;
        const HelpEntry *h = helpFor(element);
        w->setAccessibleName(name.isEmpty() && h ? h->title : name);
        if (h) w->setAccessibleDescription(h->lines.join(u'\n'));
    };
    describe(this, objectName(), m_design.caption);
    describe(m_panel, QStringLiteral("Picture1"), {});
    // A screen may take another caption at its load (絵選択 or 音選択).
    connect(this, &QWidget::windowTitleChanged, this,
            [this](const QString &title) { setAccessibleName(title); });
}

void ChildScreen::labelFor(const QString &control, const QString &label)
{
    // The label is drawn by the screen itself, so a buddy changes nothing it shows;
    // a mnemonic "&" would still make a shortcut of it, so such a label stays alone.
    auto *l = this->control<QLabel>(label);
    QWidget *w = m_byName.value(control);
    if (!w) w = findChild<QWidget *>(control);
    if (!l || !w) return;
    if (!l->text().contains(u'&')) l->setBuddy(w);
    // A control without help of its own is called what its label says.
    if (w->accessibleName().isEmpty()) w->setAccessibleName(l->text());
}

ChildScreen::~ChildScreen() = default;

QWidget *ChildScreen::build(const ControlRow &row)
{
    QWidget *parent = m_panel ? m_panel : this;
    if (row.container == kForm)
        parent = this;
    else if (!row.container.isEmpty() && row.container != QStringLiteral("Picture1"))
        parent = m_byName.value(row.container, parent);

    QWidget *w = nullptr;
    bool filled = false;
    switch (row.kind) {
    case Kind::Label: {
        auto *l = new Caption(row.text, parent);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setWordWrap(true);
        filled = row.look.back >= 0;
        w = l;
        break;
    }
    case Kind::TextBox: {
        auto *e = new QLineEdit(row.text, parent);
        if (row.maxLength > 0) e->setMaxLength(row.maxLength);
        selectAllOnFocus(e);
        w = e;
        break;
    }
    case Kind::Button:
        w = new QPushButton(row.text, parent);
        break;
    case Kind::CheckBox:
        w = new QCheckBox(row.text, parent);
        filled = row.look.back >= 0;
        break;
    case Kind::Option: {
        auto *b = new QRadioButton(row.text, parent);
        const auto [base, index] = splitArrayName(row.name);
        QButtonGroup *&group = m_groups[base];
        if (!group) group = new QButtonGroup(this);
        group->addButton(b, index);
        filled = row.look.back >= 0;
        w = b;
        break;
    }
    case Kind::Frame:
        w = new QGroupBox(row.text, parent);
        filled = row.look.back >= 0;
        break;
    case Kind::ListBox:
        w = new ChoiceList(parent);
        break;
    case Kind::Picture:
        w = new QWidget(parent);
        filled = row.look.back >= 0;
        break;
    case Kind::Grid:
        w = new ReadOnlyGrid(parent);
        break;
    }
    w->setObjectName(row.name);
    w->setGeometry(toPx(row.rect));
    applyLook(w, row.look, filled);
    w->setVisible(row.visible);
    return w;
}

void ChildScreen::applyLook(QWidget *w, const Look &look, bool filled)
{
    if (!look.font.isEmpty()) w->setFont(screenFont(look.font, look.points));
    QPalette pal = w->palette();
    // A check box or option button keeps its white mark box on any background.
    const bool markBox = qobject_cast<QAbstractButton *>(w) && !qobject_cast<QPushButton *>(w);
    if (look.back >= 0) {
        const QColor c = vbColor(look.back);
        pal.setColor(QPalette::Window, c);
        pal.setColor(QPalette::Base, markBox ? QColor(Qt::white) : c);
        pal.setColor(QPalette::Button, c);
    }
    if (look.fore >= 0) {
        const QColor c = vbColor(look.fore);
        pal.setColor(QPalette::WindowText, c);
        // The mark is drawn in the text colour: black, so that it shows in the white box
        // whatever colour the caption has.
        pal.setColor(QPalette::Text, markBox ? QColor(Qt::black) : c);
        pal.setColor(QPalette::ButtonText, c);
    }
    w->setPalette(pal);
    if (filled) w->setAutoFillBackground(true);
}

void ChildScreen::watch(QWidget *w)
{
    w->installEventFilter(this);
    // Inner parts (a list's viewport, a grid's headers) belong to their control.
    for (QWidget *inner : w->findChildren<QWidget *>())
        inner->installEventFilter(this);
}

double ChildScreen::Width() const
{
    const QWidget *outer = qobject_cast<const QMdiSubWindow *>(parentWidget());
    return Twips::fromPx(outer ? outer->width() : width());
}

double ChildScreen::Height() const
{
    const QWidget *outer = qobject_cast<const QMdiSubWindow *>(parentWidget());
    return Twips::fromPx(outer ? outer->height() : height());
}

void ChildScreen::moveControl(const QString &name, const TwipsRect &rect)
{
    QWidget *w = name == QStringLiteral("Picture1") ? m_panel : m_byName.value(name).data();
    if (!w) return;
    m_rects.insert(name, rect);
    w->setGeometry(toPx(rect));
}

void ChildScreen::centrePanel()
{
    if (!m_panel) return;
    // A maximised screen has no title bar here, so its outer size is the visible
    // area: the offsets may lift the panel, but never past its top or left edge.
    TwipsRect r = m_rects.value(QStringLiteral("Picture1"));
    r.left = std::max(0.0, Width() / 2 - r.width / 2 + m_panelOffsetX);
    r.top = std::max(0.0, Height() / 2 - r.height / 2 + m_panelOffsetY);
    moveControl(QStringLiteral("Picture1"), r);
}

void ChildScreen::setPanelOffset(double x, double y)
{
    m_panelOffsetX = x;
    m_panelOffsetY = y;
}

void ChildScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    centrePanel();
}

const HelpEntry *ChildScreen::helpFor(const QString &element) const
{
    const QString base = splitArrayName(element).first;
    for (const HelpEntry &h : m_help) {
        for (const QString &e : h.elements) {
            if (e == element || (e.endsWith(QStringLiteral("()")) && e.chopped(2) == base &&
                                 element.startsWith(base + u'(')))
                return &h;
        }
    }
    return nullptr;
}

QString ChildScreen::elementOf(QWidget *w) const
{
    // The nearest control of the table, the panel or the screen itself.
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (p == this) return objectName();
        if (p == m_panel) return QStringLiteral("Picture1");
        const QString name = p->objectName();
        if (!name.isEmpty() && m_byName.value(name) == p) return name;
    }
    return {};
}

bool ChildScreen::showHelpFor(QWidget *widget)
{
    const HelpEntry *h = helpFor(elementOf(widget));
    if (!h) return false;
    MsgBox(h->lines.join(QStringLiteral("\r\n")), Buttons::Ok, h->title);
    return true;
}

bool ChildScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
        isHelpClick(*static_cast<QMouseEvent *>(event))) {
        showHelpFor(static_cast<QWidget *>(watched));
        return true; // a help click does nothing else
    }
    // Qt follows a right press with a request for the edit menu, a help click's too.
    if (event->type() == QEvent::ContextMenu) {
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        if (menu->reason() == QContextMenuEvent::Mouse && menu->modifiers() == Qt::ShiftModifier)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ChildScreen::mousePressEvent(QMouseEvent *event)
{
    if (isHelpClick(*event))
        showHelpFor(this);
    else
        QWidget::mousePressEvent(event);
}

void ChildScreen::load()
{
    if (m_loadedBefore)
        startFresh();
    else
        keepFresh();
    m_loadedBefore = true;
    m_unloaded = false;
    Form_Load();
}

void ChildScreen::unload()
{
    if (m_unloaded) return;
    m_unloaded = true;
    Form_Unload();
    // A new screen has no control with the focus to give back.
    if (QWidget *focused = focusWidget()) focused->clearFocus();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        // Its child window goes, as a closed one does; the screen waits for its next load.
        sub->hide();
        sub->setWidget(nullptr);
        sub->deleteLater();
    } else {
        hide();
    }
}

void ChildScreen::keepFresh()
{
    m_freshRects = m_rects;
    QList<QWidget *> controls{m_panel};
    for (const QPointer<QWidget> &w : std::as_const(m_byName))
        controls << w.data();
    for (QWidget *w : std::as_const(controls)) {
        if (!w) continue;
        Fresh f{w, w->geometry(), w->isHidden(), w->testAttribute(Qt::WA_Disabled)};
        if (const auto *e = qobject_cast<QLineEdit *>(w))
            f.text = e->text();
        else if (const auto *l = qobject_cast<QLabel *>(w))
            f.text = l->text();
        else if (const auto *b = qobject_cast<QAbstractButton *>(w))
            f.checked = b->isChecked();
        m_fresh << f;
    }
}

void ChildScreen::startFresh()
{
    setWindowTitle(m_design.caption);
    m_rects = m_freshRects;
    // Quietly: what the screen does on a user's change must not run now. An option
    // group may come back with no button checked.
    for (QButtonGroup *g : std::as_const(m_groups)) {
        g->blockSignals(true);
        g->setExclusive(false);
    }
    for (const Fresh &f : std::as_const(m_fresh)) {
        QWidget *w = f.control;
        if (!w) continue;
        const QSignalBlocker quiet(w);
        w->setGeometry(f.geometry);
        w->setDisabled(f.disabled);
        w->setHidden(f.hidden);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(f.text);
        else if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(f.text);
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setChecked(f.checked);
        else if (auto *list = qobject_cast<QListWidget *>(w))
            list->clear();
        else if (auto *grid = qobject_cast<ReadOnlyGrid *>(w))
            grid->setRecords({}, {});
    }
    for (QButtonGroup *g : std::as_const(m_groups)) {
        g->setExclusive(true);
        g->blockSignals(false);
    }
}

} // namespace vlq
