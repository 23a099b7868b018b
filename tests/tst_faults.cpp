// Faults from outside the running program: its database or media changed under it,
// SIGTERM (a second copy in the same folder is tst_busy's). Each ends with a clear
// message or carries on; never a crash, a hang or a lost row.
#include "TestSupport.h"
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

using vlq::test::Program;

namespace {

const QString kDb = QStringLiteral("Velquin.MDB");
const QString kMessageBox = QStringLiteral("^Velquin$");
const QString kDisplay = QStringLiteral(" V\\d{6} \\(");

QByteArray garbage(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

bool writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A picture header that claims 30000 x 30000 pixels, with a few bytes behind it.
QByteArray hugeBitmap()
{
    QByteArray b("BM");
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](quint16 v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    u32(54 + 30000u * 30000u * 3u);
    u32(0);
    u32(54);
    u32(40);
    u32(30000);
    u32(30000);
    u16(1);
    u16(24);
    u32(0);
    u32(30000u * 30000u * 3u);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    return b + QByteArray(4096, '\x7f');
}

// A wave header that claims 1.9 GB of samples, in a sparse file of 512 MiB.
bool writeHugeWave(const QString &file)
{
    QByteArray h("RIFF");
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            h += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](quint16 v) {
        h += char(v & 0xFF);
        h += char(v >> 8);
    };
    const quint32 data = 1900000000u;
    u32(36 + data);
    h += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    h += "data";
    u32(data);
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(h) == h.size() &&
           f.resize(512ll * 1024 * 1024);
}

// Answers every message box with Return, and closes the display through the window
// manager once, when closeAfterMs have passed, until the program ends or timeoutMs pass.
int driveToEnd(Program &p, int closeAfterMs, int timeoutMs)
{
    int answered = 0;
    bool closed = false;
    QElapsedTimer clock;
    clock.start();
    while (p.running() && clock.elapsed() < timeoutMs) {
        for (const QString &w : p.windows()) {
            const QString title = Program::title(w);
            if (QRegularExpression(kMessageBox).match(title).hasMatch()) {
                Program::key(w, QStringLiteral("Return"));
                ++answered;
            } else if (!closed && clock.elapsed() >= closeAfterMs &&
                       QRegularExpression(kDisplay).match(title).hasMatch()) {
                Program::closeByWindowManager(w);
                closed = true;
            }
        }
        p.waitForExit(200);
    }
    return answered;
}

} // namespace

class tst_Faults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void databaseChangesUnderTheDisplay_data();
    void databaseChangesUnderTheDisplay();
    void mediaChangesUnderTheDisplay_data();
    void mediaChangesUnderTheDisplay();
    void terminatedWhilePlaying();

private:
    // A folder with the default database and media; Velquin steps every 1.5 s.
    void prepare();
    QString file(const QString &name) const { return QDir(m_folder).filePath(name); }
    QString m_folder;
};

void tst_Faults::init()
{
    if (vlq::test::xDisplay().isEmpty()) QSKIP("no private X server (the test command starts one)");
}

void tst_Faults::cleanup()
{
    if (!m_folder.isEmpty()) {
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
        vlq::test::removeFolder(m_folder);
    }
    m_folder.clear();
}

void tst_Faults::prepare()
{
    m_folder = vlq::test::makeFolder(true, true);
    vlq::test::rawExec(file(kDb),
                       {QStringLiteral("UPDATE 暗示 SET 時間 = '1500' WHERE ｸﾞﾙｰﾌﾟ = 'Velquin'")});
}

void tst_Faults::databaseChangesUnderTheDisplay_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("unprivileged");
    QTest::newRow("deleted") << "deleted" << false;
    QTest::newRow("made read-only") << "read-only" << true;
    QTest::newRow("replaced by garbage") << "garbage" << false;
}

void tst_Faults::databaseChangesUnderTheDisplay()
{
    QFETCH(QString, fault);
    QFETCH(bool, unprivileged);
    prepare();
    const QString db = file(kDb);
    Program p(m_folder, unprivileged);
    QVERIFY(p.start());
    QVERIFY2(!p.waitWindow(kDisplay).isEmpty(), qPrintable(p.output()));
    QTest::qWait(500);

    QByteArray expected;
    if (fault == QStringLiteral("deleted")) {
        QVERIFY(QFile::remove(db));
    } else if (fault == QStringLiteral("read-only")) {
        QVERIFY(QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ReadOther));
        QVERIFY(QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                    QFileDevice::ReadOther |
                                                    QFileDevice::ExeOther));
        expected = vlq::test::fileBytes(db);
    } else {
        expected = garbage(int(QFileInfo(db).size()));
        QVERIFY(writeFile(db, expected));
    }
    // Two step changes read the database; then the window is closed, which writes it.
    const int answered = driveToEnd(p, 4000, 30000);
    QVERIFY2(!p.running(), "the program hangs");
    QCOMPARE(p.process().exitStatus(), QProcess::NormalExit);
    QVERIFY2(answered > 0, "no message told the user"); // the close at least cannot save
    qInfo("%s: %d message(s) answered, exit status %d", qPrintable(fault), answered,
          p.process().exitCode());

    if (fault == QStringLiteral("deleted")) {
        QVERIFY2(!QFile::exists(db), "a database was made again without asking");
    } else {
        QCOMPARE(vlq::test::fileBytes(db), expected); // never overwritten
    }
    const QStringList left =
        QDir(m_folder).entryList({QStringLiteral("Velquin.MDB*")}, QDir::Files);
    QVERIFY2(left.size() <= 1, qPrintable(left.join(u' ')));
}

void tst_Faults::mediaChangesUnderTheDisplay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("change");
    // Velquin_100 plays U_θ.WAV every 4 s and shows Velquin.BMP as its second item.
    for (const char *n : {"U_θ.WAV", "Velquin.BMP"}) {
        for (const char *c : {"deleted", "huge", "broken"})
            QTest::addRow("%s %s", n, c) << QString::fromUtf8(n) << QString::fromLatin1(c);
    }
}

void tst_Faults::mediaChangesUnderTheDisplay()
{
    QFETCH(QString, name);
    QFETCH(QString, change);
    prepare();
    // One step only, so that the sound and the picture go on for the whole run.
    vlq::test::rawExec(
        file(kDb), {QStringLiteral("DELETE FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = 'Velquin' AND 順番 = '0001'")});
    Program p(m_folder);
    QVERIFY(p.start());
    const QString display = p.waitWindow(kDisplay);
    QVERIFY2(!display.isEmpty(), qPrintable(p.output()));
    QTest::qWait(1500); // the picture has been shown; the first sound is still to come

    const QString media = file(name);
    if (change == QStringLiteral("deleted"))
        QVERIFY(QFile::remove(media));
    else if (change == QStringLiteral("broken"))
        QVERIFY(writeFile(media, garbage(20000)));
    else if (name.endsWith(QStringLiteral(".WAV")))
        QVERIFY(writeHugeWave(media));
    else
        QVERIFY(writeFile(media, hugeBitmap()));

    // It carries on: the caption keeps its clock, no message, still one window.
    const QString before = Program::title(display);
    QTest::qWait(4500); // past the first sound
    QVERIFY2(p.running(), qPrintable(p.output()));
    QCOMPARE(p.windows(), QStringList{display});
    QVERIFY(Program::title(display) != before);
    Program::closeByWindowManager(display);
    QVERIFY(p.waitForExit(10000));
    QVERIFY2(p.exitedWith(0), qPrintable(p.output()));
}

void tst_Faults::terminatedWhilePlaying()
{
    prepare();
    const QString db = file(kDb);
    const auto before = vlq::test::dumpTables(db);
    Program p(m_folder);
    QVERIFY(p.start());
    QVERIFY2(!p.waitWindow(kDisplay).isEmpty(), qPrintable(p.output()));
    QTest::qWait(2500);
    ::kill(pid_t(p.process().processId()), SIGTERM);
    QVERIFY2(p.waitForExit(5000), "SIGTERM did not end the program");
    QCOMPARE(vlq::test::integrity(db), QStringLiteral("ok"));
    QCOMPARE(vlq::test::dumpTables(db), before);
    const QStringList left =
        QDir(m_folder).entryList({QStringLiteral("Velquin.MDB-*")}, QDir::Files);
    QCOMPARE(left, QStringList()); // no journal left to play back
}

QTEST_GUILESS_MAIN(tst_Faults)
#include "tst_faults.moc"
