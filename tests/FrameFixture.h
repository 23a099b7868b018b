#pragma once

// A default database in a sandbox, and the frame window opened on it with the
// message selection screen; helpers that drive the screens as a user would.

#include "TestSupport.h"

#include "app/SetCore.h"
#include "db/Messages.h"
#include "display/VLQ_M.h"
#include "frame/ReadOnlyGrid.h"
#include "frame/VLQ_F.h"
#include "platform/Fonts.h"
#include "screens/VLQ_0.h"

#include <QCoreApplication>
#include <QListWidget>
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
        destroyVLQ_M();
        delete VLQ_F();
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
        QVERIFY(!found.isEmpty());
        list->scrollToItem(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found.first()).center());
    }
    static void chooseMessage(Form9_0 *s, const QString &name) { clickItem(s->List2, name); }
    static void choosePart(Form9_0 *s, const QString &title) { clickItem(s->List1, title); }
    static void clickRow(ReadOnlyGrid *grid, int row)
    {
        grid->scrollTo(grid->model()->index(row, 0));
        const QRect r = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }

    test::Sandbox sb;
};

} // namespace vlq::test
