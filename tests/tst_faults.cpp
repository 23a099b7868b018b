// Faults from outside the running program: its database or media changed under it,
// SIGTERM (a second copy in the same folder is tst_busy's). Each ends with a clear
// message or carries on; never a crash, a hang or a lost row.
#include "TestSupport.h"
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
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

// What driveToEnd saw of the program.
struct Drive
{
    QSet<QString> boxes; // the message boxes that came up
    int steps = 0;       // changes of the display's component message
    QString last;        // the display's last title
};

// Answers every message box with Return, and closes the display through the window
// manager once closeWhen holds for what was seen (and no box is open), again until it
// is gone; until the program ends or timeoutMs pass.
Drive driveToEnd(Program &p, const std::function<bool(const Drive &)> &closeWhen, int timeoutMs)
{
    static const QRegularExpression messageBox(kMessageBox), display(kDisplay);
    Drive seen;
    QString part;
    bool closing = false;
    QElapsedTimer clock, sinceClose;
    clock.start();
    while (p.running() && clock.elapsed() < timeoutMs) {
        QString box, form;
        for (const QString &w : p.windows()) {
            const QString title = Program::title(w);
            if (messageBox.match(title).hasMatch()) {
                box = w;
            } else if (display.match(title).hasMatch()) {
                form = w;
                seen.last = title;
                const QString now = vlq::test::captionPart(title);
                if (!part.isEmpty() && now != part) ++seen.steps;
                part = now;
            }
        }
        if (!box.isEmpty()) {
            seen.boxes << box;
            p.answer(box, QStringLiteral("Return"), 5000);
        } else if (!form.isEmpty() && closeWhen(seen) &&
                   (!closing || sinceClose.hasExpired(3000))) {
            // A close given while a box came up is repeated once the box is answered.
            Program::closeByWindowManager(form);
            closing = true;
            sinceClose.start();
        }
        p.waitForExit(50);
    }
    return seen;
}

// The pixels of the sample picture's blue rings (the display draws no such blue).
int picturePixels(const QImage &image)
{
    int n = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = line[x];
            n += qBlue(c) >= 230 && qRed(c) <= 30 && qGreen(c) >= 100 && qGreen(c) <= 220;
        }
    }
    return n;
}

// Waits for the display's caption to show an item stamped at or after the time.
bool waitCaptionTime(Program &p, const QString &display, const QDateTime &at, QString *last)
{
    return p.waitTitle(
        display, [&](const QString &t) { return vlq::test::captionTime(t) >= at; },
        vlq::test::kPatienceMs, last);
}

// Waits for the display's component message to change n times (Velquin's two steps).
bool waitSteps(Program &p, const QString &display, int n, QString *last)
{
    QString part;
    int steps = 0;
    return p.waitTitle(
        display,
        [&](const QString &t) {
            const QString now = vlq::test::captionPart(t);
            if (!part.isEmpty() && !now.isEmpty() && now != part) ++steps;
            if (!now.isEmpty()) part = now;
            return steps >= n;
        },
        vlq::test::kPatienceMs, last);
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
    const QString display = p.waitWindow(kDisplay);
    QVERIFY2(!display.isEmpty(), qPrintable(u"awaited the display; seen "_qs + p.state()));
    // It plays: the caption is stamped anew as the items come.
    const QString first = Program::title(display);
    QString last;
    QVERIFY2(
        p.waitTitle(
            display, [&](const QString &t) { return t != first; }, vlq::test::kPatienceMs, &last),
        qPrintable(u"awaited a caption after \"%1\"; seen \"%2\", "_qs.arg(first, last) +
                   p.state()));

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
    // Two step changes read the database (each one that fails tells so); then the
    // window is closed, which writes it.
    const Drive seen = driveToEnd(
        p, [](const Drive &d) { return d.steps + int(d.boxes.size()) >= 2; },
        2 * vlq::test::kPatienceMs);
    QVERIFY2(
        !p.running(),
        qPrintable(u"the program hangs: %1 step change(s), %2 message(s), last title \"%3\"; "_qs
                       .arg(seen.steps)
                       .arg(seen.boxes.size())
                       .arg(seen.last) +
                   p.state()));
    QCOMPARE(p.process().exitStatus(), QProcess::NormalExit);
    QVERIFY2(!seen.boxes.isEmpty(), "no message told the user"); // the close at least cannot save
    qInfo("%s: %d step change(s), %d message(s), exit status %d", qPrintable(fault), seen.steps,
          int(seen.boxes.size()), p.process().exitCode());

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
    QVERIFY2(!display.isEmpty(), qPrintable(u"awaited the display; seen "_qs + p.state()));
    // The first caption comes with the first item, 1 s after the load, and the first
    // sound 4 s after the load: the sound is changed before it is first read. The picture
    // is every second item (shown 100 ms of 200): it is changed after it was shown.
    const bool sound = name.endsWith(QStringLiteral(".WAV"));
    QString last = Program::title(display);
    const QDateTime first = vlq::test::captionTime(last);
    QVERIFY2(first.isValid(), qPrintable(last));
    int most = 0;
    QVERIFY2(
        sound || (vlq::test::waitFor([&] {
                      most = std::max(most, picturePixels(Program::grab(display)));
                      return most >= 1000 || !p.running();
                  }) &&
                  p.running()),
        qPrintable(u"awaited the picture on screen; seen %1 of its pixels at most, "_qs.arg(most) +
                   p.state()));

    const QString media = file(name);
    if (change == QStringLiteral("deleted"))
        QVERIFY(QFile::remove(media));
    else if (change == QStringLiteral("broken"))
        QVERIFY(writeFile(media, garbage(20000)));
    else if (sound)
        QVERIFY(writeHugeWave(media));
    else
        QVERIFY(writeFile(media, hugeBitmap()));
    const QDateTime changed = QDateTime::currentDateTime();

    // It carries on: the caption keeps its clock past the first sound, or past a few more
    // pictures; no message, still one window.
    const QDateTime past =
        sound ? first.addSecs(4) : QDateTime::fromSecsSinceEpoch(changed.toSecsSinceEpoch() + 2);
    QVERIFY2(waitCaptionTime(p, display, past, &last),
             qPrintable(u"awaited a caption stamped at %1; seen \"%2\", "_qs.arg(
                            past.toString(Qt::ISODate), last) +
                        p.state()));
    QVERIFY2(p.running(), qPrintable(p.state()));
    QCOMPARE(p.windows(), QStringList{display});
    QVERIFY2(p.close(display), qPrintable(u"awaited the display to close; seen "_qs + p.state()));
    QVERIFY2(p.waitForExit(), qPrintable(u"awaited the end; seen "_qs + p.state()));
    QVERIFY2(p.exitedWith(0), qPrintable(p.state()));
}

void tst_Faults::terminatedWhilePlaying()
{
    prepare();
    const QString db = file(kDb);
    const auto before = vlq::test::dumpTables(db);
    Program p(m_folder);
    QVERIFY(p.start());
    const QString display = p.waitWindow(kDisplay);
    QVERIFY2(!display.isEmpty(), qPrintable(u"awaited the display; seen "_qs + p.state()));
    // Playing: a step change has read the database.
    QString last;
    QVERIFY2(waitSteps(p, display, 1, &last),
             qPrintable(u"awaited a step change; seen \"%1\", "_qs.arg(last) + p.state()));
    ::kill(pid_t(p.process().processId()), SIGTERM);
    QVERIFY2(p.waitForExit(), qPrintable(u"SIGTERM did not end the program: "_qs + p.state()));
    QCOMPARE(vlq::test::integrity(db), QStringLiteral("ok"));
    QCOMPARE(vlq::test::dumpTables(db), before);
    const QStringList left =
        QDir(m_folder).entryList({QStringLiteral("Velquin.MDB-*")}, QDir::Files);
    QCOMPARE(left, QStringList()); // no journal left to play back
}

VLQ_X_TEST_MAIN(tst_Faults)
#include "tst_faults.moc"
