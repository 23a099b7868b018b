#pragma once

// A default database in a sandbox, and the frame window opened on it with the
// message selection screen; helpers that drive the screens as a user would.

#include "TestSupport.h"

#include "app/Navigator.h"
#include "app/core/SetCore.h"
#include "db/Messages.h"
#include "display/VLQ_M.h"
#include "frame/VLQ_2.h"
#include "frame/VLQ_3.h"
#include "frame/VLQ_4.h"
#include "frame/VLQ_5.h"
#include "frame/VLQ_F.h"
#include "platform/qt/Fonts.h"
#include "screens/VLQ_0.h"
#include "screens/VLQ_1.h"
#include "widgets/ReadOnlyGrid.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace vlq::test {

inline const QString kDb = QStringLiteral("Velquin.MDB");

class FrameFixture
{
public:
    FrameFixture()
    {
        sb.createDefaultDatabase();
        G.PICTURE_OFFSET_Y = -140; // as the start-up sets it
        G.CUR_MES = QStringLiteral("Velquin");
        installFontSubstitutes();
    }
    ~FrameFixture()
    {
        destroyWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void exec(const QStringList &sql) { test::rawExec(sb.path(kDb), sql); }
    QList<QStringList> rows(const QString &sql) { return test::rawRows(sb.path(kDb), sql); }
    QStringList steps(const QString &group)
    {
        QStringList out;
        for (const QStringList &r :
             rows(QStringLiteral(
                      "SELECT 順番, ﾒｯｾｰｼﾞ, 時間 FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = '%1' ORDER BY 順番")
                      .arg(group)))
            out << r.join(u' ');
        return out;
    }
    // A message of n steps named S0, S1, … with times 1000, 1001, ….
    void makeMessage(const QString &group, int n)
    {
        QStringList sql;
        for (int i = 0; i < n; ++i)
            sql << QStringLiteral("INSERT INTO 暗示 VALUES ('%1', '%1', '%2', 'S%3', '%4')")
                       .arg(group, orderText(i))
                       .arg(i)
                       .arg(1000 + i);
        exec(sql);
    }

    Form9_0 *open()
    {
        showMDIForm1();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return VLQ_0();
    }
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A click on the item, as a user chooses it.
    static void clickItem(QListWidget *list, const QString &text)
    {
        const auto found = list->findItems(text, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(text));
        list->scrollToItem(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found.first()).center());
    }
    static void chooseMessage(Form9_0 *s, const QString &name) { clickItem(s->List2, name); }
    static void choosePart(Form9_0 *s, const QString &title) { clickItem(s->List1, title); }
    // The frame opened on the message selection screen, then the screen named
    // ("VLQ_0" … "VLQ_5") reached with the clicks a user makes: the component message
    // screen on Velquin_100, the file choice for a sound, or for a picture and then
    // the size window with the sample picture. nullptr when the way is blocked.
    ChildScreen *openScreen(const QString &module)
    {
        sb.copySampleMedia();
        G.SCHEDULE_MODE = 1; // the scheduling button is available
        Form9_0 *s0 = open();
        if (!s0 || module == u"VLQ_0") return s0;
        const auto click = [this](QWidget *w) {
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
            settle();
        };
        if (module == u"VLQ_3") {
            click(s0->Command4);
            return VLQ_3();
        }
        if (module == u"VLQ_5") {
            click(s0->Command5);
            return VLQ_5();
        }
        clickItem(s0->List1, QStringLiteral("Velquin_100"));
        click(s0->Command3);
        Form9_2 *s1 = VLQ_1();
        if (!s1 || module == u"VLQ_1") return s1;
        const bool picture = module == u"VLQ_4" || module == u"VLQ_2(picture)";
        auto *tick = s1->control<QCheckBox>(QStringLiteral("Check1(3)"));
        if (picture && !tick->isChecked()) click(tick);
        auto *field =
            s1->control<QLineEdit>(picture ? QStringLiteral("Text1(3)") : QStringLiteral("Text9"));
        QTest::mouseDClick(field, Qt::LeftButton, {}, field->rect().center());
        settle();
        Vlq2Form *s2 = VLQ_2();
        if (!s2 || module != u"VLQ_4") return s2;
        clickItem(s2->control<QListWidget>(QStringLiteral("File1")), QStringLiteral("Velquin.BMP"));
        click(s2->control<QPushButton>(QStringLiteral("Command1(0)")));
        return VLQ_4();
    }
    static void clickRow(ReadOnlyGrid *grid, int row)
    {
        grid->scrollTo(grid->model()->index(row, 0));
        const QRect r = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }

    test::Sandbox sb;
};

} // namespace vlq::test
