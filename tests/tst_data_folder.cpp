// The data folder of a start from the desktop menu: the command line, the folder
// made and entered, the sample media found beside the installed program and put
// beside a database created there, and nothing of it on a start without it.
#include "TestSupport.h"

#include "app/core/CommandLine.h"
#include "app/core/DataFolder.h"
#include "app/core/SetCore.h"
#include "db/DbCheck.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>
#include <unistd.h>

using namespace vlq;
using vlq::test::Sandbox;

namespace {

// In the order QDir::Name gives, since two tests compare this list directly with entries(). A new
// name must go in at its sorted place, and before Velquin.MDB if that is still to be appended
// last.
const QStringList kMedia{u"D_δ.WAV"_qs, u"D_θ.WAV"_qs, u"U_α.WAV"_qs, u"U_θ.WAV"_qs,
                         u"Velquin.BMP"_qs};

// Makes the parent folders as well, and replaces a file already there. A failed check in here
// returns from this helper only: the failure is recorded, but the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty, so a comparison with this does not show that the
// file exists; the tests check that through entries() or QFileInfo.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden brings out dot files, so a leftover temporary cannot go unseen. System is needed for a
// link to nowhere, which QDir otherwise leaves out; copyKeepsWhatIsThere counts on seeing one.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// An installed program: PREFIX/bin and the build's sample media in PREFIX/share/velquin/media.
QString installProgram(const QString &prefix)
{
    const QString media = prefix + u"/share/velquin/media"_qs;
    if (!QDir().mkpath(prefix + u"/bin"_qs) || !QDir().mkpath(media)) return {};
    // The test command has to set VLQ_MEDIA_DIR to the folder with the built samples. If one of
    // them cannot be copied, the result is empty, and the caller checks for that before using it
    // as the program's folder.
    const QDir built(qEnvironmentVariable("VLQ_MEDIA_DIR"));
    for (const QString &name : kMedia)
        if (!QFile::copy(built.filePath(name), media + u'/' + name)) return {};
    return prefix + u"/bin"_qs;
}

} // namespace

class tst_DataFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void parse_data();
    void parse();
    void folderPath_data();
    void folderPath();
    void enter_data();
    void enter();
    void unusableFolderIsToldAndEnds();
    void mediaFolder_data();
    void mediaFolder();
    void copyKeepsWhatIsThere();
    void copyReportsWhatFailed();
    void afterCreationRunsOnlyOnCreation_data();
    void afterCreationRunsOnlyOnCreation();
    void firstAndSecondStartInTheDataFolder();

private:
    // Made anew by init() and dropped by cleanup() for each data row. It is still null while a
    // _data function fills its table, so the tables hold only relative paths or a placeholder.
    std::unique_ptr<Sandbox> m_box;
};

void tst_DataFolder::initTestCase()
{
    // As the program names itself; the user's data folder is named after it.
    QCoreApplication::setApplicationName(applicationTitle());
}

void tst_DataFolder::init()
{
    m_box = std::make_unique<Sandbox>();
}

void tst_DataFolder::cleanup()
{
    m_box.reset();
    // The variable belongs to the whole process: left set, it would point the next test at this
    // test's sandbox.
    qunsetenv("XDG_DATA_HOME");
}

void tst_DataFolder::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Whether the option holds a value at all. Three outcomes are told apart: no value means not
    // asked, an empty value means the user's data folder, and a text is the folder given.
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("error"); // a piece of the message; empty: no error
    QTest::newRow("not asked") << QStringList{} << false << QString() << QString();
    QTest::newRow("the user's data folder")
        << QStringList{"--data-folder"} << true << QString() << QString();
    QTest::newRow("a folder given")
        << QStringList{"--data-folder=/srv/velquin"} << true << "/srv/velquin" << QString();
    QTest::newRow("with the flash limit")
        << QStringList{"--max-flash-rate", "3", "--data-folder=work"} << true << "work"
        << QString();
    QTest::newRow("folder left empty")
        << QStringList{"--data-folder="} << false << QString() << "needs the name of a folder";
    // The folder is optional: the next word is never taken for it.
    QTest::newRow("folder as the next word") << QStringList{"--data-folder", "/tmp"} << false
                                             << QString() << "unknown argument \"/tmp\"";
}

void tst_DataFolder::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, set);
    QFETCH(QString, folder);
    QFETCH(QString, error);
    const CommandLineOptions o = parseCommandLine(arguments);
    // For a refused command line only the message counts: a piece of it and the program's name in
    // front. The set and folder columns of such rows are not looked at.
    if (!error.isEmpty()) {
        QVERIFY2(o.error.contains(error), qPrintable(o.error));
        QVERIFY(o.error.startsWith(u"velquin: "_qs));
        return;
    }
    QCOMPARE(o.error, QString());
    QCOMPARE(o.dataFolder.has_value(), set);
    if (set) QCOMPARE(*o.dataFolder, folder);
}

void tst_DataFolder::folderPath_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected"); // under the sandbox; @ stands for XDG_DATA_HOME
    QTest::newRow("none: the user's data folder") << QString() << "@/Velquin";
    QTest::newRow("relative: from the current folder") << "sub/dir"
                                                       << "sub/dir";
    QTest::newRow("dots taken out") << "a/../b/./c"
                                    << "b/c";
    QTest::newRow("absolute") << "@/elsewhere"
                              << "@/elsewhere";
}

void tst_DataFolder::folderPath()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    const QString xdg = m_box->path(u"xdg"_qs);
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdg));
    // Both columns get the same replacement, so "@/elsewhere" becomes an absolute path under xdg
    // on either side and must come back unchanged.
    given.replace(u'@', xdg);
    expected.replace(u'@', xdg);
    const QString path = dataFolderPath(given);
    // A relative expectation is taken from the sandbox, which is the current folder here:
    // "a/../b/./c" must give the sandbox's path followed by "/b/c", absolute and with the dots
    // resolved.
    QCOMPARE(path, QDir::isAbsolutePath(expected) ? expected : m_box->path(expected));
    // Only entering makes anything.
    QCOMPARE(entries(m_box->path()), QStringList());
}

void tst_DataFolder::enter_data()
{
    QTest::addColumn<QString>("folder");  // under the sandbox
    QTest::addColumn<QString>("present"); // what is there before: "folder", "file", "locked parent"
    QTest::addColumn<QString>("error");   // empty: entered
    QTest::newRow("missing, with its parents") << "a/b/Velquin" << QString() << QString();
    QTest::newRow("there already") << "Velquin"
                                   << "folder" << QString();
    QTest::newRow("a file of that name") << "Velquin"
                                         << "file" << u"ﾌｫﾙﾀﾞではなくﾌｧｲﾙです"_qs;
    QTest::newRow("parent without write permission")
        << "locked/Velquin"
        << "locked parent" << u"ﾌｫﾙﾀﾞを作成できません"_qs;
}

void tst_DataFolder::enter()
{
    QFETCH(QString, folder);
    QFETCH(QString, present);
    QFETCH(QString, error);
    const QString path = m_box->path(folder);
    // Writing the file makes the folder too, with the permissions the process gives by default.
    // The permission check further down depends on that.
    if (present == u"folder") writeFile(path + u"/mine.txt"_qs, "kept");
    if (present == u"file") writeFile(path, "a file");
    if (present == u"locked parent") {
        if (::geteuid() == 0)
            QSKIP("root writes into every folder (the test command runs this as nobody too)");
        QVERIFY(QDir().mkdir(m_box->path(u"locked"_qs)));
        // Read and execute without write: the folder can be looked into, but nothing can be made
        // in it.
        QVERIFY(
            QFile::setPermissions(m_box->path(u"locked"_qs), QFile::ReadOwner | QFile::ExeOwner));
    }
    const QString before = QDir::currentPath();
    QString reason;
    const bool entered = enterFolder(path, &reason);
    // Given back before the checks, because a failing check returns at once and would leave the
    // folder locked.
    if (present == u"locked parent")
        QFile::setPermissions(m_box->path(u"locked"_qs),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!error.isEmpty()) {
        QVERIFY(!entered);
        QCOMPARE(reason, error);
        // A refused folder must leave the current folder as it was, or files opened by bare name
        // would land somewhere else.
        QCOMPARE(QDir::currentPath(), before);
        if (present == u"file") QCOMPARE(readFile(path), QByteArray("a file"));
        return;
    }
    QVERIFY2(entered, qPrintable(reason));
    QCOMPARE(QDir::currentPath(), path);
    // A folder made here is the user's alone; one that was there keeps its permissions.
    const auto mode =
        QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    // Only the bits for group and others are left in mode, so a folder with 0700 gives none. The
    // other branch needs a umask that leaves at least one of them: 022 makes the existing folder
    // 0755, while 077 would make this check fail.
    if (present.isEmpty())
        QCOMPARE(mode, QFile::Permissions());
    else
        QVERIFY(mode != QFile::Permissions());
    // The bare file name the database is opened by now lands there.
    QVERIFY(QFileInfo(DB_FILE).absoluteFilePath().startsWith(path + u'/'));
    // Entering adds nothing of its own: a new folder is empty, and one already there holds just
    // what it held.
    if (present == u"folder")
        QCOMPARE(entries(path), QStringList{u"mine.txt"_qs});
    else
        QCOMPARE(entries(path), QStringList());
}

void tst_DataFolder::unusableFolderIsToldAndEnds()
{
    writeFile(m_box->path(u"Velquin"_qs), "a file");
    QVERIFY(!enterDataFolder(u"Velquin"_qs));
    QCOMPARE(m_box->dialogs.texts(),
             QStringList{
                 m_box->path(u"Velquin"_qs) +
                 u"はﾃﾞｰﾀﾌｫﾙﾀﾞとして使用できないため終了します\r\n詳細: ﾌｫﾙﾀﾞではなくﾌｧｲﾙです"_qs});
    // The sandbox records the end and its exit code instead of leaving the process, so the call
    // does return. Its false result is what keeps a caller from going on to the database.
    QCOMPARE(m_box->endCount, 1);
    QCOMPARE(m_box->lastExitCode, 1);
    QCOMPARE(QDir::currentPath(), m_box->path());
}

void tst_DataFolder::mediaFolder_data()
{
    QTest::addColumn<QStringList>("folders"); // made under the sandbox
    QTest::addColumn<QString>("expected");    // empty: none found
    QTest::newRow("installed") << QStringList{"usr/bin", "usr/share/velquin/media"}
                               << "usr/share/velquin/media";
    QTest::newRow("build tree") << QStringList{"build/media"} << "build/media";
    // Both candidates exist in this row: media directly beside the program and
    // ../share/velquin/media. The installed one has to win.
    QTest::newRow("installed before a media folder beside it")
        << QStringList{"usr/bin/media", "usr/share/velquin/media"} << "usr/share/velquin/media";
    QTest::newRow("none") << QStringList{"usr/bin", "usr/share/velquin"} << QString();
}

void tst_DataFolder::mediaFolder()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);
    for (const QString &f : folders)
        QVERIFY(QDir().mkpath(m_box->path(f)));
    // The first folder of a row also decides where the program is: "build/media" puts it in build,
    // anything else in usr/bin. Keep that in mind when ordering the folders of a new row.
    const QString program =
        m_box->path(folders.first().startsWith(u"build") ? u"build"_qs : u"usr/bin"_qs);
    QCOMPARE(sampleMediaFolder(program), expected.isEmpty() ? QString() : m_box->path(expected));
}

void tst_DataFolder::copyKeepsWhatIsThere()
{
    const QString from = m_box->path(u"media"_qs);
    const QString to = m_box->path(u"data"_qs);
    // Each file holds its own name, so a copy that mixed up two files would show in the contents.
    for (const QString &name : kMedia)
        writeFile(from + u'/' + name, name.toUtf8());
    // Installed files are not the user's to write; the copies are.
    QVERIFY(QFile::setPermissions(from + u"/U_α.WAV"_qs, QFile::ReadOwner | QFile::ReadOther));
    writeFile(to + u"/U_θ.WAV"_qs, "the user's own sound");
    // A link to nowhere is not followed: the file it names stays unmade.
    QVERIFY(QFile::link(m_box->path(u"elsewhere.BMP"_qs), to + u"/Velquin.BMP"_qs));

    // Names already taken in the target, here the user's sound and the dangling link, are passed
    // over and do not count as failures.
    QCOMPARE(copySampleMedia(from, to), QStringList());
    QCOMPARE(entries(to), kMedia);
    QCOMPARE(readFile(to + u"/U_θ.WAV"_qs), QByteArray("the user's own sound"));
    QVERIFY(!QFileInfo::exists(m_box->path(u"elsewhere.BMP"_qs)));
    for (const QString &name : {u"D_δ.WAV"_qs, u"D_θ.WAV"_qs, u"U_α.WAV"_qs})
        QCOMPARE(readFile(to + u'/' + name), name.toUtf8());
    // QFile::copy hands the source's permissions on to the copy, so a read-only sample stays
    // read-only unless the copying adds write permission afterwards.
    QVERIFY(QFileInfo(to + u"/U_α.WAV"_qs).isWritable());
}

void tst_DataFolder::copyReportsWhatFailed()
{
    if (::geteuid() == 0)
        QSKIP("root writes into every folder (the test command runs this as nobody too)");
    const QString from = m_box->path(u"media"_qs);
    const QString to = m_box->path(u"data"_qs);
    // Just one of the samples is in the source. The expected list names that one alone, so samples
    // absent from the source are not reported as failed.
    writeFile(from + u"/Velquin.BMP"_qs, "picture");
    QVERIFY(QDir().mkpath(to));
    QVERIFY(QFile::setPermissions(to, QFile::ReadOwner | QFile::ExeOwner));
    const QStringList failed = copySampleMedia(from, to);
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(failed, QStringList{u"Velquin.BMP"_qs});
}

void tst_DataFolder::afterCreationRunsOnlyOnCreation_data()
{
    QTest::addColumn<QString>("before"); // "none", "database", "not a database"
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("runs");
    QTest::newRow("created") << "none" << Answer::Ok << true;
    QTest::newRow("creation refused") << "none" << Answer::Cancel << false;
    QTest::newRow("database there") << "database" << Answer::Ok << false;
    QTest::newRow("not a database") << "not a database" << Answer::Ok << false;
}

void tst_DataFolder::afterCreationRunsOnlyOnCreation()
{
    QFETCH(QString, before);
    QFETCH(Answer, answer);
    QFETCH(bool, runs);
    if (before == u"database") m_box->createDefaultDatabase();
    if (before == u"not a database") writeFile(m_box->path(DB_FILE), "not a database");
    m_box->dialogs.answers << answer;
    int calls = 0;
    // Stays at -1 if the callback never runs. A missing file would give 0, so a size above 0 shows
    // that the database was there under its real name when the callback ran.
    qint64 sizeSeen = -1;
    const bool usable = DB_CHECK([&] {
        ++calls;
        // The finished file under its real name, and no temporary beside it.
        sizeSeen = QFileInfo(DB_FILE).size();
        // A failure here leaves only the lambda; it is recorded, and DB_CHECK and the rest of the
        // test carry on.
        QCOMPARE(entries(m_box->path()), QStringList{DB_FILE});
    });
    QCOMPARE(calls, runs ? 1 : 0);
    if (runs) {
        QVERIFY(usable);
        QVERIFY(sizeSeen > 0);
        // The size has not changed since the callback, so the file was not still growing when it
        // ran.
        QCOMPARE(sizeSeen, QFileInfo(DB_FILE).size());
    }
}

void tst_DataFolder::firstAndSecondStartInTheDataFolder()
{
    const QString program = installProgram(m_box->path(u"usr"_qs));
    QVERIFY(!program.isEmpty());
    const QString xdg = m_box->path(u"home/.local/share"_qs);
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdg));
    const QString folder = xdg + u"/Velquin"_qs;
    // The order matters: the folder is entered first because DB_CHECK looks for the database by
    // bare name in the current folder. If entering fails, && keeps a database from being made
    // elsewhere. The samples are added only through the creation callback.
    const auto start = [&] {
        return enterDataFolder(QString()) && DB_CHECK([&] { addSampleMedia(program); });
    };

    m_box->dialogs.answers << Answer::Ok;
    QVERIFY(start());
    QCOMPARE(m_box->dialogs.texts(),
             QStringList{u"Velquin.MDBが見つかりません､新規作成しますか?"_qs});
    // Neither xdg nor the folder in it was made beforehand, so the start made the whole path.
    // Velquin.MDB sorts after Velquin.BMP, which is why it can simply be appended.
    QCOMPARE(entries(folder), QStringList(kMedia) << u"Velquin.MDB"_qs);
    const QString installed = m_box->path(u"usr/share/velquin/media/"_qs);
    for (const QString &name : kMedia)
        QCOMPARE(readFile(folder + u'/' + name), readFile(installed + name));
    // The samples name their sounds and picture by bare file name: found from here.
    QVERIFY(QFileInfo(u"Velquin.BMP"_qs).isFile());

    // The user replaces a sound and removes the picture; a second start asks
    // nothing and copies nothing.
    writeFile(folder + u"/U_θ.WAV"_qs, "the user's own sound");
    // The removed picture is the telling case: a copy that merely spares existing files would
    // bring it back. It stays away only if the second start does not copy at all.
    QVERIFY(QFile::remove(folder + u"/Velquin.BMP"_qs));
    // Leaves the data folder, so that the second start has to enter it by itself for the check of
    // the current folder to hold.
    QVERIFY(QDir::setCurrent(m_box->path()));
    m_box->dialogs.clear();
    QVERIFY(start());
    QCOMPARE(m_box->dialogs.texts(), QStringList());
    QCOMPARE(QDir::currentPath(), folder);
    QCOMPARE(readFile(folder + u"/U_θ.WAV"_qs), QByteArray("the user's own sound"));
    QVERIFY(!QFileInfo::exists(folder + u"/Velquin.BMP"_qs));
    // The bare name is resolved in the data folder, so these are the rows of the database made by
    // the first start, still complete after the second.
    QCOMPARE(CNT_ROWS(DB_FILE, T_PARTS), 11LL);
}

// Runs with a QCoreApplication and needs no display; the boxes are answered by the sandbox's
// scripted dialogs.
QTEST_GUILESS_MAIN(tst_DataFolder)
#include "tst_data_folder.moc"
