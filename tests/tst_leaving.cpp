// No state keeps the user inside the settings: the last message cannot be
// deleted, and with no message at all (an edit from outside) the frame still
// closes and the display stays idle, with no error box now or at the next start.
#include "FrameFixture.h"
#include "TestSupport.h"

#include "app/Navigator.h"
#include "frame/VLQ_5.h"
#include "platform/WavePlayer.h"
#include "platform/qt/QtWavePlayer.h"

#include <QLineEdit>
#include <QPushButton>

using namespace vlq;

namespace {

struct SilentPlayer final : WavePlayer
{
    void open() override {}
    void play(const QString &) override {}
    void close() override {}
};

class LeaveFixture : public test::FrameFixture
{
public:
    LeaveFixture()
        : m_sound(test::changedContext([](AppContext &c) {
              c.makeWavePlayer = [] { return std::make_unique<SilentPlayer>(); };
          }))
    {}

    QStringList messages()
    {
        QStringList out;
        for (const QStringList &r : rows(u"SELECT DISTINCT ｸﾞﾙｰﾌﾟ FROM 暗示 ORDER BY ｸﾞﾙｰﾌﾟ"_qs))
            out << r.first();
        return out;
    }

private:
    ScopedAppContext m_sound;
};

// The display plays nothing and shows why in its title.
void checkIdle(LeaveFixture &f)
{
    Form1 *d = VLQ_M();
    QVERIFY(d && d->isVisible());
    f.sb.sim->advance(10000);
    QCOMPARE(f.sb.dialogs.texts(), QStringList());
    QCOMPARE(f.sb.endCount, 0);
    QCOMPARE(d->state().STOP_FLAG, 1);
    QCOMPARE(d->itemCycles() + d->drawLoops(), 0);
    QVERIFY2(d->windowTitle().endsWith(u"ﾒｯｾｰｼﾞがありません"_qs), qPrintable(d->windowTitle()));
}

} // namespace

class tst_Leaving : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lastMessageStays();
    void noMessageLeft_data();
    void noMessageLeft();
    void startWithoutMessages_data();
    void startWithoutMessages();
};

void tst_Leaving::lastMessageStays()
{
    // The four sample messages deleted one by one, as a user would.
    LeaveFixture f;
    Form9_0 *s = f.open();
    QVERIFY(s);
    QStringList refused;
    while (Form9_0 *s0 = VLQ_0()) {
        QVERIFY2(s0->List2->count() > 0, "every message was deleted");
        const QString name = s0->List2->item(0)->text();
        test::FrameFixture::chooseMessage(s0, name);
        QTest::mouseClick(s0->Command5, Qt::LeftButton);
        f.settle();
        Vlq5Form *d = VLQ_5();
        QVERIFY(d);
        f.sb.dialogs.clear();
        QTest::mouseClick(d->Command1, Qt::LeftButton); // 削除, answered with OK
        f.settle();
        if (VLQ_5()) {
            refused = f.sb.dialogs.texts();
            break;
        }
    }
    QCOMPARE(f.messages().size(), 1);
    const QString last = f.messages().first();
    QCOMPARE(refused, (QStringList{u"<"_qs + last + u">を削除してよろしいですか?"_qs,
                                   u"ﾃﾞｰﾀを全て削除することはできません"_qs}));
    // The message left can be played.
    QTest::mouseClick(VLQ_5()->Command2, Qt::LeftButton); // 戻る
    f.settle();
    test::FrameFixture::chooseMessage(VLQ_0(), last);
    QTest::mouseClick(VLQ_0()->Command2, Qt::LeftButton); // 開始
    f.settle();
    QVERIFY(!VLQ_F());
    QCOMPARE(f.rows(u"SELECT MES FROM 設定"_qs), (QList<QStringList>{{last}}));
}

void tst_Leaving::noMessageLeft_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("chosen"); // the message clicked before the table is emptied
    QTest::addColumn<int>("schedule");
    QTest::newRow("close box, a message was chosen") << "close"
                                                     << "睡眠薬" << 0;
    QTest::newRow("close box, none chosen") << "close"
                                            << "" << 0;
    QTest::newRow("close box, schedule mode") << "close"
                                              << "睡眠薬" << 1;
    QTest::newRow("開始, a message was chosen") << "start"
                                                << "睡眠薬" << 0;
    QTest::newRow("開始, none chosen") << "start"
                                       << "" << 0;
}

void tst_Leaving::noMessageLeft()
{
    QFETCH(QString, how);
    QFETCH(QString, chosen);
    QFETCH(int, schedule);

    LeaveFixture f;
    G.SCHEDULE_MODE = schedule;
    G.CUR_MES.clear();
    Form9_0 *s = f.open();
    QVERIFY(s);
    if (!chosen.isEmpty()) test::FrameFixture::chooseMessage(s, chosen);
    f.exec({u"DELETE FROM 暗示"_qs}); // from outside, while the screen shows the old list
    f.sb.dialogs.clear();
    if (how == u"close")
        VLQ_F()->close();
    else
        QTest::mouseClick(s->Command2, Qt::LeftButton);
    f.settle();

    QVERIFY(!VLQ_F());
    QCOMPARE(f.rows(u"SELECT MES, SCHEDULE FROM 設定"_qs),
             (QList<QStringList>{{chosen, QString::number(schedule)}}));
    checkIdle(f);
}

void tst_Leaving::startWithoutMessages_data()
{
    QTest::addColumn<QString>("stored"); // 設定.MES
    QTest::addColumn<int>("schedule");
    QTest::newRow("a message stored") << "Velquin" << 0;
    QTest::newRow("none stored") << "" << 0;
    QTest::newRow("schedule mode") << "Velquin" << 1;
}

void tst_Leaving::startWithoutMessages()
{
    QFETCH(QString, stored);
    QFETCH(int, schedule);
    LeaveFixture f;
    f.exec({u"DELETE FROM 暗示"_qs});
    f.exec(
        {QStringLiteral("UPDATE 設定 SET MES = '%1', SCHEDULE = '%2'").arg(stored).arg(schedule)});
    showVLQ_M();
    checkIdle(f);
    if (QTest::currentTestFailed()) return;
    // 設定 still leads to the settings, and back.
    QTest::mouseClick(VLQ_M()->Command2Widget(), Qt::LeftButton);
    f.settle();
    QVERIFY(VLQ_0());
    VLQ_F()->close();
    f.settle();
    QVERIFY(!VLQ_F());
    checkIdle(f);
}

QTEST_MAIN(tst_Leaving)
#include "tst_leaving.moc"
