// Packs from the message selection screen, driven as a user drives it: the
// message list's menu (right click, then the action by keys or by a click),
// the file box, the clash question, a pack dropped on the screen, and the help
// click that stays a help click.
#include "FrameFixture.h"
#include "TestSupport.h"

#include "db/Pack.h"
#include "db/Schema.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace vlq;
using test::FrameFixture;

namespace {

// The same text is a title in Velq12 and a group in 暗示, so importing it over itself can clash
// twice. The queries here spell it out literally and must change with it.
const QString kMessage = QStringLiteral("睡眠薬");

// The select list follows partsColumns() in order, so a column's index there is also its index in
// a fetched row. column() depends on that.
QString partColumns()
{
    return schema::selectColumns(schema::partsColumns()) + QStringLiteral(" FROM Velq12");
}

// An unknown name gives -1. QStringList::value() turns that into an empty string, but operator[]
// needs a valid index.
int column(const QString &name)
{
    return int(schema::partsColumns().indexOf(name));
}

// The first row with that title, or an empty list when there is none.
QStringList partRow(FrameFixture &f, const QString &title)
{
    for (const QStringList &r : f.rows(partColumns()))
        if (r.value(column(QStringLiteral("ﾀｲﾄﾙ"))) == title) return r;
    return {};
}

// "group order part time" of every step, sorted.
QStringList allSteps(FrameFixture &f)
{
    // A line reads like "睡眠薬 0000 睡眠薬 60000". importAnswers sorts its expected lines with
    // QStringList::sort(), so that order and the query's have to agree for the groups in the data.
    QStringList out;
    for (const QStringList &r :
         f.rows(QStringLiteral("SELECT ｸﾞﾙｰﾌﾟ,順番,ﾒｯｾｰｼﾞ,時間 FROM 暗示 ORDER BY ｸﾞﾙｰﾌﾟ,順番")))
        out << r.join(u' ');
    return out;
}

// 睡眠薬 as its maker has it: the sample picture as its first item, the sample
// sound, 30 s a step.
void makeSenderMessage(FrameFixture &f)
{
    // Run this before the screen is opened or the files are copied. The 30000 written here differs
    // from the 60000 of the untouched database, which is how the import tests tell the sender's
    // steps from the receiver's.
    f.sb.copySampleMedia();
    f.exec({QStringLiteral("UPDATE Velq12 SET 絵01 = '1', ﾒｯｾｰｼﾞ01 = 'Velquin.BMP', 音 = 'D_δ.WAV' "
                           "WHERE ﾀｲﾄﾙ = '睡眠薬'"),
            QStringLiteral("UPDATE 暗示 SET 時間 = '30000' WHERE ｸﾞﾙｰﾌﾟ = '睡眠薬'")});
}

// Matches the whole text, so asking for 睡眠薬 never finds 睡眠薬(2). Null when the list has no such
// item.
QListWidgetItem *itemOf(QListWidget *list, const QString &text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// A right click on the message (an empty name: below the last one).
void rightClick(QListWidget *list, const QString &text, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    // Near the bottom left corner, which is free space only while the messages don't fill the
    // list.
    QPoint at(4, list->viewport()->height() - 4);
    if (!text.isEmpty()) {
        QListWidgetItem *item = itemOf(list, text);
        // A failure here returns from this helper only; the caller still goes on to its next
        // statement.
        QVERIFY2(item, qPrintable(text));
        // visualItemRect() is relative to the viewport, so an item scrolled out of sight would
        // give a point outside it.
        list->scrollToItem(item);
        at = list->visualItemRect(item).center();
    }
    QTest::mouseClick(list->viewport(), Qt::RightButton, keys, at);
}

// Keeps events running until a QMenu is the active popup, so a menu that opens a little after the
// click is found too. Null when the wait runs out.
QMenu *openMenu()
{
    if (!QTest::qWaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }))
        return nullptr;
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// The text has to match in full, with its closing … character. Null when no action has it.
QAction *actionOf(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Chooses the menu's action as a user does: Down until it is the active one and
// Return, or a click on it.
bool choose(const QString &how, const QString &text)
{
    // False covers a menu that didn't open, an action that is missing or disabled, one the keys
    // can't reach, and a popup that stays open. Queue the answers for the boxes before calling,
    // since the action may ask for them before this returns.
    QMenu *menu = openMenu();
    if (!menu) return false;
    QAction *action = actionOf(menu, text);
    if (!action || !action->isEnabled()) return false;
    if (how == u"click") {
        // actionGeometry() is in the menu's own coordinates, the ones the mouse calls take. The
        // move puts the pointer on the action before the press.
        const QPoint at = menu->actionGeometry(action).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    } else {
        // Presses nothing if the action is already active. The limit of four keeps an action that
        // Down never reaches from looping for ever; the check after the loop reports it.
        for (int i = 0; i < 4 && menu->activeAction() != action; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        if (menu->activeAction() != action) return false;
        QTest::keyClick(menu, Qt::Key_Return);
    }
    return QTest::qWaitFor([] { return !QApplication::activePopupWidget(); });
}

// Qt keeps the current item apart from the selection, so an item counts as chosen only when it is
// both. Otherwise the result is empty.
QString chosenMessage(Form9_0 *s)
{
    const QListWidgetItem *item = s->List2->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// Empty when the file can't be read as a pack, so comparing with a real name checks the file and
// its message at once.
QString packMessage(const QString &file)
{
    const pack::ReadResult r = pack::readPack(file);
    return r.contents ? r.contents->message() : QString();
}

// The full question, for a sender whose steps differ from the receiver's (30000 against 60000).
// With equal steps only the first name is asked about, as drops() expects.
const QString kClash =
    QStringLiteral("次の名前はすでにあります\r\nﾒｯｾｰｼﾞ: 睡眠薬\r\n構成ﾒｯｾｰｼﾞ: 睡眠薬");

} // namespace

class tst_PackScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void exportChoices_data();
    void exportChoices();
    void nothingToExport();
    void importAnswers_data();
    void importAnswers();
    void drops_data();
    void drops();
    void helpClickOpensNoMenu_data();
    void helpClickOpensNoMenu();
};

void tst_PackScreen::roundTrip_data()
{
    // choose() takes "click" for the mouse and anything else for the keys.
    QTest::addColumn<QString>("how");
    QTest::newRow("keys") << "keys";
    QTest::newRow("click") << "click";
}

// 睡眠薬 from one folder's screen into a fresh database in another folder.
void tst_PackScreen::roundTrip()
{
    QFETCH(QString, how);
    // Declared outside the sender's block, so the pack outlives the sender's fixture and can be
    // read by the receiver's.
    QTemporaryDir incoming;
    const QString file = incoming.filePath(QStringLiteral("渡す.vlqpack"));
    QList<QStringList> sentSteps;
    QStringList sentPart;
    {
        FrameFixture a;
        makeSenderMessage(a);
        Form9_0 *s = a.open();
        QVERIFY(s);
        // Velquin must be the chosen one here, or the right click on 睡眠薬 couldn't show that the
        // pointer decides what is exported.
        QCOMPARE(chosenMessage(s), QStringLiteral("Velquin"));
        a.sb.dialogs.files << file;
        rightClick(s->List2, kMessage); // the one under the pointer, not the chosen one
        QVERIFY(choose(how, QStringLiteral("書き出し…")));
        // The file box, then the report.
        QCOMPARE(a.sb.dialogs.shown.size(), 2);
        QVERIFY(a.sb.dialogs.shown.at(0).file);
        // The name the box proposes comes from the message. The user's answer, 渡す.vlqpack,
        // differs, so the report below proves that the answer was used.
        QCOMPARE(QFileInfo(a.sb.dialogs.shown.at(0).text).fileName(),
                 QStringLiteral("睡眠薬.vlqpack"));
        QCOMPARE(a.sb.dialogs.shown.at(1).text,
                 QStringLiteral("ﾒｯｾｰｼﾞ<睡眠薬>を渡す.vlqpackに書き出しました"));
        QCOMPARE(chosenMessage(s), QStringLiteral("Velquin")); // the right click chose nothing
        sentSteps = a.rows(QStringLiteral(
            "SELECT 順番, ﾒｯｾｰｼﾞ, 時間 FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = '睡眠薬' ORDER BY 順番"));
        sentPart = partRow(a, kMessage);
    }
    QCOMPARE(packMessage(file), kMessage);

    FrameFixture b;
    Form9_0 *s = b.open();
    QVERIFY(s);
    b.sb.dialogs.files << file;
    b.sb.dialogs.choices << 0; // 上書き
    // Clicked on another message on purpose: the pack, not the pointer, decides what is imported.
    rightClick(s->List2, QStringLiteral("Velquin"));
    QVERIFY(choose(how, QStringLiteral("読み込み…")));
    // mid(1) leaves out the file box, which comes first.
    QCOMPARE(b.sb.dialogs.texts().mid(1),
             (QStringList{kClash, QStringLiteral("ﾒｯｾｰｼﾞ<睡眠薬>を読み込みました")}));
    QCOMPARE(b.rows(QStringLiteral(
                 "SELECT 順番, ﾒｯｾｰｼﾞ, 時間 FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = '睡眠薬' ORDER BY 順番")),
             sentSteps);
    QStringList received = partRow(b, kMessage);
    // Imported files go to a media folder beside the database, and the row's paths are rewritten
    // to match: Velquin.BMP becomes media/Velquin.BMP.
    QCOMPARE(received.value(column("ﾒｯｾｰｼﾞ01")), QStringLiteral("media/Velquin.BMP"));
    QCOMPARE(received.value(column("音")), QStringLiteral("media/D_δ.WAV"));
    // These two paths are meant to differ and were checked above. Taking over the received values
    // lets the next comparison cover the remaining columns exactly.
    for (const char *path : {"ﾒｯｾｰｼﾞ01", "音"})
        sentPart[column(QString::fromUtf8(path))] = received[column(QString::fromUtf8(path))];
    QCOMPARE(received, sentPart);
    QCOMPARE(test::fileBytes(b.sb.path("media/Velquin.BMP")),
             test::fileBytes(QDir(qEnvironmentVariable("VLQ_MEDIA_DIR")).filePath("Velquin.BMP")));
    // The screen shows the message as stored, chosen, with its steps.
    QCOMPARE(chosenMessage(s), kMessage);
    // The receiver's own step had 60000, so 30000 in the grid means it was filled again after the
    // import.
    QCOMPARE(s->DBGrid1->rows(), 1);
    QCOMPARE(s->DBGrid1->text(0, 2), QStringLiteral("30000"));
}

void tst_PackScreen::exportChoices_data()
{
    QTest::addColumn<QString>("under");     // the message right-clicked; empty: below them all
    QTest::addColumn<QString>("answer");    // the file box's answer in the folder; empty: cancel
    QTest::addColumn<QByteArray>("before"); // the file there before; empty: none
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("missingPicture");
    QTest::addColumn<QString>("written");   // the pack's file name; empty: none
    QTest::addColumn<QString>("message");   // the message it holds
    QTest::addColumn<QStringList>("texts"); // what the boxes said after the file box

    const QString done = QStringLiteral("ﾒｯｾｰｼﾞ<睡眠薬>を睡眠薬.vlqpackに書き出しました");
    QTest::newRow("the message under the pointer")
        << kMessage << "睡眠薬.vlqpack" << QByteArray() << QList<Answer>{} << false
        << "睡眠薬.vlqpack" << kMessage << QStringList{done};
    QTest::newRow("below the messages: the chosen one")
        << QString() << "v.vlqpack" << QByteArray() << QList<Answer>{} << false << "v.vlqpack"
        << "Velquin" << QStringList{"ﾒｯｾｰｼﾞ<Velquin>をv.vlqpackに書き出しました"};
    QTest::newRow("a name without the extension gets it")
        << kMessage << "睡眠薬" << QByteArray() << QList<Answer>{} << false << "睡眠薬.vlqpack"
        << kMessage << QStringList{done};
    QTest::newRow("file box cancelled") << kMessage << QString() << QByteArray() << QList<Answer>{}
                                        << false << QString() << QString() << QStringList{};
    QTest::newRow("existing file replaced")
        << kMessage << "睡眠薬.vlqpack" << QByteArray("old") << QList<Answer>{Answer::Ok} << false
        << "睡眠薬.vlqpack" << kMessage
        << QStringList{"睡眠薬.vlqpackはすでにあります｡置き換えますか?", done};
    // Nothing counts as written, although a file is there. The empty name sends the test to the
    // branch that checks the old bytes.
    QTest::newRow("existing file kept")
        << kMessage << "睡眠薬.vlqpack" << QByteArray("old") << QList<Answer>{Answer::Cancel}
        << false << QString() << QString()
        << QStringList{"睡眠薬.vlqpackはすでにあります｡置き換えますか?"};
    // An unreadable file doesn't stop the export: the pack is written and the report gains a line
    // naming what was left out.
    QTest::newRow("missing picture named")
        << kMessage << "睡眠薬.vlqpack" << QByteArray() << QList<Answer>{} << true
        << "睡眠薬.vlqpack" << kMessage
        << QStringList{done + "\r\nﾌｧｲﾙが読めないため入れなかったもの: Velquin.BMP"};
}

void tst_PackScreen::exportChoices()
{
    QFETCH(QString, under);
    QFETCH(QString, answer);
    QFETCH(QByteArray, before);
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, missingPicture);
    QFETCH(QString, written);
    QFETCH(QString, message);
    QFETCH(QStringList, texts);
    QTemporaryDir out;
    FrameFixture f;
    makeSenderMessage(f);
    // After the sample media were copied and before the export, so the row still names a picture
    // that is gone.
    if (missingPicture) QVERIFY(QFile::remove(f.sb.path("Velquin.BMP")));
    if (!before.isEmpty()) {
        // Written under the answer as typed, so a row with an old file has to give the extension
        // itself. The file closes at the end of this block, before the export runs.
        QFile old(out.filePath(answer));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(before);
    }
    Form9_0 *s = f.open();
    QVERIFY(s);
    // With no file queued the box acts as cancelled.
    if (!answer.isEmpty()) f.sb.dialogs.files << out.filePath(answer);
    f.sb.dialogs.answers = answers;
    rightClick(s->List2, under);
    QVERIFY(choose(QStringLiteral("keys"), QStringLiteral("書き出し…")));
    QVERIFY(f.sb.dialogs.shown.value(0).file);
    QCOMPARE(f.sb.dialogs.texts().mid(1), texts);
    if (written.isEmpty()) {
        // Lists the whole folder, so a leftover under any other name fails as well. After a
        // cancelled box it is empty; after a refused replacement it holds just the old file.
        const QStringList left = QDir(out.path()).entryList(QDir::Files);
        QCOMPARE(left, before.isEmpty() ? QStringList() : QStringList{answer});
        if (!before.isEmpty()) QCOMPARE(test::fileBytes(out.filePath(answer)), before);
    } else {
        QCOMPARE(packMessage(out.filePath(written)), message);
    }
}

void tst_PackScreen::nothingToExport()
{
    FrameFixture f;
    // Has to come before open(): the screen then starts with no message chosen, and a click below
    // the list leaves the export nothing to work on.
    G.CUR_MES.clear();
    Form9_0 *s = f.open();
    QVERIFY(s);
    QCOMPARE(chosenMessage(s), QString());
    rightClick(s->List2, QString());
    QMenu *menu = openMenu();
    QVERIFY(menu);
    QVERIFY(!actionOf(menu, QStringLiteral("書き出し…"))->isEnabled());
    // Down passes the export by: the first key reaches the import.
    QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(menu->activeAction(), actionOf(menu, QStringLiteral("読み込み…")));
    // Closes the menu so that no popup is left over for the next test.
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(f.sb.dialogs.shown.isEmpty());
}

void tst_PackScreen::importAnswers_data()
{
    QTest::addColumn<bool>("fileChosen");
    QTest::addColumn<int>("choice");        // the clash button; -1: the box closed
    QTest::addColumn<QStringList>("steps"); // of 睡眠薬 and any new message
    QTest::addColumn<QString>("chosen");    // the message chosen on the screen afterwards
    QTest::addColumn<QStringList>("texts"); // after the file box

    // The receiver's own step, which stays in every case but the overwrite.
    const QString original = QStringLiteral("睡眠薬 0000 睡眠薬 60000");
    QTest::newRow("上書き") << true << 0 << QStringList{"睡眠薬 0000 睡眠薬 30000"} << kMessage
                            << QStringList{kClash, "ﾒｯｾｰｼﾞ<睡眠薬>を読み込みました"};
    // Both the message and its component clash, so the report lists the same renaming twice. The
    // new step names 睡眠薬(2) as group and as part, and the original step is kept.
    QTest::newRow("名前を変えて読み込む")
        << true << 1 << QStringList{original, "睡眠薬(2) 0000 睡眠薬(2) 30000"} << "睡眠薬(2)"
        << QStringList{kClash, "ﾒｯｾｰｼﾞ<睡眠薬(2)>を読み込みました\r\n名前を変えたもの: 睡眠薬 → "
                               "睡眠薬(2)､睡眠薬 → 睡眠薬(2)"};
    QTest::newRow("中止") << true << 2 << QStringList{original} << "Velquin" << QStringList{kClash};
    QTest::newRow("question closed")
        << true << -1 << QStringList{original} << "Velquin" << QStringList{kClash};
    QTest::newRow("file box cancelled")
        << false << -1 << QStringList{original} << "Velquin" << QStringList{};
}

void tst_PackScreen::importAnswers()
{
    QFETCH(bool, fileChosen);
    QFETCH(int, choice);
    QFETCH(QStringList, steps);
    QFETCH(QString, chosen);
    QFETCH(QStringList, texts);
    // The pack, from a copy of the folder where 睡眠薬 was changed.
    QTemporaryDir sender;
    const QString file = sender.filePath(QStringLiteral("睡眠薬.vlqpack"));
    {
        FrameFixture a;
        makeSenderMessage(a);
        // The media go along because the export looks for them beside the database.
        for (const QString &name : QStringList{"Velquin.MDB", "Velquin.BMP", "D_δ.WAV"})
            QVERIFY(QFile::copy(a.sb.path(name), sender.filePath(name)));
    }
    QVERIFY(pack::exportMessage(sender.filePath("Velquin.MDB"), kMessage, file).ok);

    FrameFixture f;
    Form9_0 *s = f.open();
    QVERIFY(s);
    // Both states are taken after open(), so anything the opening itself writes isn't blamed on
    // the import.
    const QStringList stepsBefore = allSteps(f);
    const QByteArray dbBefore = test::fileBytes(f.sb.path("Velquin.MDB"));
    if (fileChosen) f.sb.dialogs.files << file;
    f.sb.dialogs.choices << choice;
    rightClick(s->List2, kMessage);
    QVERIFY(choose(QStringLiteral("click"), QStringLiteral("読み込み…")));
    QVERIFY(f.sb.dialogs.shown.value(0).file);
    QCOMPARE(f.sb.dialogs.texts().mid(1), texts);

    // Swaps the one 睡眠薬 line for the row's lines and keeps all others. For the renaming, the 60000
    // line goes out and comes back together with the 睡眠薬(2) line.
    QStringList want = stepsBefore;
    want.removeAll(QStringLiteral("睡眠薬 0000 睡眠薬 60000"));
    want += steps;
    want.sort();
    QCOMPARE(allSteps(f), want);
    QCOMPARE(chosenMessage(s), chosen);
    const bool imported = choice == 0 || choice == 1;
    if (!imported) {
        // Equal bytes show that a refused import wrote nothing at all, not merely that the steps
        // look the same.
        QCOMPARE(test::fileBytes(f.sb.path("Velquin.MDB")), dbBefore);
        QVERIFY(!QFileInfo::exists(f.sb.path("media")));
    } else {
        QVERIFY(itemOf(s->List2, chosen));
        QCOMPARE(s->DBGrid1->text(0, 2), QStringLiteral("30000"));
    }
}

void tst_PackScreen::drops_data()
{
    // The files' paths exist only once the test runs, so the rows hold the markers PACK and TEXT,
    // and drops() puts the addresses in.
    QTest::addColumn<QStringList>("urls"); // "PACK": the pack's own address
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a pack") << QStringList{"PACK"} << true;
    QTest::newRow("a text file") << QStringList{"TEXT"} << false;
    QTest::newRow("a pack on the web")
        << QStringList{"https://example.org/睡眠薬.vlqpack"} << false;
    // One unsuitable file refuses the whole drop; the pack beside it isn't imported.
    QTest::newRow("a pack and a text file") << QStringList{"PACK", "TEXT"} << false;
}

void tst_PackScreen::drops()
{
    QFETCH(QStringList, urls);
    QFETCH(bool, accepted);
    QTemporaryDir sender;
    const QString file = sender.filePath(QStringLiteral("睡眠薬.vlqpack"));
    const QString text = sender.filePath(QStringLiteral("睡眠薬.txt"));
    {
        FrameFixture a;
        // The database is copied unchanged, so the sender's steps equal the receiver's.
        QVERIFY(QFile::copy(a.sb.path("Velquin.MDB"), sender.filePath("Velquin.MDB")));
    }
    QVERIFY(pack::exportMessage(sender.filePath("Velquin.MDB"), kMessage, file).ok);
    // The same bytes under another extension, so the refusal has to come from the name, not the
    // content.
    QVERIFY(QFile::copy(file, text));

    FrameFixture f;
    Form9_0 *s = f.open();
    QVERIFY(s);
    const QByteArray dbBefore = test::fileBytes(f.sb.path("Velquin.MDB"));
    QList<QUrl> list;
    for (const QString &u : urls)
        list << (u == u"PACK"   ? QUrl::fromLocalFile(file)
                 : u == u"TEXT" ? QUrl::fromLocalFile(text)
                                : QUrl(u));
    QMimeData mime;
    mime.setUrls(list);
    f.sb.dialogs.choices << 1; // 名前を変えて読み込む
    const QPoint at = s->List2->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // sendEvent() delivers the drop even after a refused enter, so the drop's own check is tested
    // separately.
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s, &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    if (accepted) {
        // Waits, because the import may start only after the drop event has returned. No file box
        // comes first here, so the clash question is the first text.
        QTRY_COMPARE(chosenMessage(s), QStringLiteral("睡眠薬(2)"));
        // The component message is the receiver's own: only the message's name clashes.
        QCOMPARE(f.sb.dialogs.texts().first(),
                 QStringLiteral("次の名前はすでにあります\r\nﾒｯｾｰｼﾞ: 睡眠薬"));
    } else {
        // Lets an import that was posted for later run now, so it would show up in the checks
        // below.
        QCoreApplication::sendPostedEvents();
        QVERIFY(f.sb.dialogs.shown.isEmpty());
        QCOMPARE(test::fileBytes(f.sb.path("Velquin.MDB")), dbBefore);
    }
}

void tst_PackScreen::helpClickOpensNoMenu_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("keys");
    QTest::addColumn<bool>("menu");
    QTest::newRow("Shift: the help box") << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    // The same click without Shift, to prove that the place clicked does open a menu.
    QTest::newRow("plain: the menu") << Qt::KeyboardModifiers() << true;
}

void tst_PackScreen::helpClickOpensNoMenu()
{
    QFETCH(Qt::KeyboardModifiers, keys);
    QFETCH(bool, menu);
    FrameFixture f;
    Form9_0 *s = f.open();
    QVERIFY(s);
    rightClick(s->List2, kMessage, keys);
    if (menu) {
        QVERIFY(openMenu());
        QVERIFY(f.sb.dialogs.shown.isEmpty());
        // The menu is still open, so this second call returns it at once.
        QTest::keyClick(openMenu(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    } else {
        QCOMPARE(f.sb.dialogs.shown.size(), 1);
        QCOMPARE(f.sb.dialogs.shown.first().title, QStringLiteral("ﾒｯｾｰｼﾞﾘｽﾄ"));
        QVERIFY(!QApplication::activePopupWidget());
    }
    QVERIFY(f.sb.dialogs.shown.size() <= 1);
    QCOMPARE(chosenMessage(s), QStringLiteral("Velquin")); // neither chose the message
}

QTEST_MAIN(tst_PackScreen)
#include "tst_pack_screen.moc"
