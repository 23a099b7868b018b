// What the file choice lists: the media kinds, the volumes, the folders and
// the files matching the pattern, unreadable places and the joined paths.

#include "TestSupport.h"

#include "frame/logic/FileChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace vlq;
using namespace vlq::filechoice;

namespace {

// Creates an empty file, or empties an existing one; the handle closes when f goes out of scope.
// QVERIFY returns only from this helper, so after a failed open the test is marked failed but the
// caller still runs on.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

class TestFileChoiceCore final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row.
    void kinds_data();
    void kinds();
    void matching_data();
    void matching();
    void listing();
    void unreadable_data();
    void unreadable();
    void drivesStartWithRootAndHome();
    void joining_data();
    void joining();
    void parent();
};

// The media kind is passed as a number: 0 must give the picture caption and pattern, 1 the sound
// ones.
void TestFileChoiceCore::kinds_data()
{
    QTest::addColumn<int>("mediaKind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("picture") << 0 << u"絵選択"_qs << u"*.BMP"_qs;
    QTest::newRow("sound") << 1 << u"音選択"_qs << u"*.WAV"_qs;
}

void TestFileChoiceCore::kinds()
{
    QFETCH(int, mediaKind);
    QFETCH(QString, caption);
    QFETCH(QString, pattern);
    QCOMPARE(kindOf(mediaKind).caption, caption);
    QCOMPARE(kindOf(mediaKind).pattern, pattern);
}

// The pattern covers the whole name and ignores case: "a.BMP.txt" fails because text follows the
// extension, while ".bmp" passes because the star may stand for nothing.
void TestFileChoiceCore::matching_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("upper case") << u"A.BMP"_qs << u"*.BMP"_qs << true;
    QTest::newRow("lower case") << u"a.bmp"_qs << u"*.BMP"_qs << true;
    QTest::newRow("mixed case, Japanese name") << u"絵.Wav"_qs << u"*.WAV"_qs << true;
    QTest::newRow("other extension") << u"a.png"_qs << u"*.BMP"_qs << false;
    QTest::newRow("extension inside the name") << u"a.BMP.txt"_qs << u"*.BMP"_qs << false;
    QTest::newRow("no name before the dot") << u".bmp"_qs << u"*.BMP"_qs << true;
}

void TestFileChoiceCore::matching()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    // The qualifier is needed: the fetched bool of the same name hides the function here.
    QCOMPARE(filechoice::matches(name, pattern), matches);
}

// b.bmp is created before A.BMP, yet the list must come back in name order.
void TestFileChoiceCore::listing()
{
    QTemporaryDir dir;
    for (const char *name : {"b.bmp", "A.BMP", "c.Bmp", "d.wav", "e.png", "f.BMP.txt"})
        touch(dir.filePath(QString::fromUtf8(name)));
    // This folder's name fits the picture pattern, so files() must leave it out while folders(),
    // which takes no pattern, returns it.
    QVERIFY(QDir(dir.path()).mkpath(u"sub.BMP"_qs));
    QVERIFY(QDir(dir.path()).mkpath(u"音"_qs));

    const Listing pictures = files(dir.path(), u"*.BMP"_qs);
    QVERIFY(pictures.ok);
    QCOMPARE(pictures.names, (QStringList{"A.BMP", "b.bmp", "c.Bmp"}));
    QCOMPARE(files(dir.path(), u"*.WAV"_qs).names, QStringList{"d.wav"});
    const Listing subs = folders(dir.path());
    QVERIFY(subs.ok);
    QCOMPARE(subs.names, (QStringList{"sub.BMP", "音"}));
}

void TestFileChoiceCore::unreadable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing folder") << u"missing"_qs;
    QTest::newRow("a file, not a folder") << u"file"_qs;
    QTest::newRow("folder without read permission") << u"locked"_qs;
}

// For "missing" nothing is created at path. All three kinds must give the same outcome from both
// functions: ok false, no names, and an error that starts with the path in native form.
void TestFileChoiceCore::unreadable()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath(u"x"_qs);
    if (kind == u"file") {
        touch(path);
    } else if (kind == u"locked") {
        if (::geteuid() == 0) QSKIP("root reads every folder");
        QVERIFY(QDir(dir.path()).mkdir(u"x"_qs));
        // The file goes in before the permissions are taken away; afterwards the folder could not
        // be entered.
        touch(dir.filePath(u"x/a.BMP"_qs));
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }
    for (const Listing &l : {folders(path), files(path, u"*.BMP"_qs)}) {
        QVERIFY(!l.ok);
        QVERIFY(l.names.isEmpty());
        QCOMPARE(l.error, QDir::toNativeSeparators(path) + u"を読み込めません"_qs);
    }
    // Gives the locked folder its rights back so that QTemporaryDir can delete its contents. For
    // the missing path the call fails, and the result is ignored.
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestFileChoiceCore::drivesStartWithRootAndHome()
{
    const QStringList list = drives();
    QVERIFY(list.size() >= 1);
    QCOMPARE(list.first(), QDir::toNativeSeparators(QDir::rootPath()));
    // When home is the root folder it is not listed a second time, so there is no second entry to
    // expect.
    if (QDir::homePath() != QDir::rootPath())
        QCOMPARE(list.at(1), QDir::toNativeSeparators(QDir::homePath()));
    // A set drops duplicates, so equal sizes prove that no place is listed twice.
    QCOMPARE(QSet<QString>(list.begin(), list.end()).size(), list.size());
    for (const QString &d : list)
        QVERIFY2(folders(d).ok, qPrintable(d));
}

// The joined path uses native separators. Root already ends in one, so "/" and "a.BMP" give
// "/a.BMP"; an empty name leaves the folder with a closing separator, "/tmp/".
void TestFileChoiceCore::joining_data()
{
    const QString sep = QDir::separator();
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("folder and file")
        << u"/tmp/絵"_qs << u"a.BMP"_qs << sep + u"tmp"_qs + sep + u"絵"_qs + sep + u"a.BMP"_qs;
    QTest::newRow("root is not doubled")
        << QDir::rootPath() << u"a.BMP"_qs
        << QDir::toNativeSeparators(QDir::rootPath()) + u"a.BMP"_qs;
    QTest::newRow("no file chosen") << u"/tmp"_qs << u""_qs << sep + u"tmp"_qs + sep;
}

void TestFileChoiceCore::joining()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(joinPath(folder, name), path);
}

void TestFileChoiceCore::parent()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"a"_qs));
    QCOMPARE(parentOf(dir.filePath(u"a"_qs)), QDir::toNativeSeparators(dir.path()));
    // Root is its own parent, so going up repeatedly ends there.
    QCOMPARE(parentOf(QDir::rootPath()), QDir::toNativeSeparators(QDir::rootPath()));
}

QTEST_GUILESS_MAIN(TestFileChoiceCore)
#include "tst_file_choice_core.moc"
