// A message shared as one pack file: the round trip from one folder to another,
// packs from someone else that must be refused with nothing changed, the name
// clash question and its answers, where imported media go, and the command line.
#include "TestSupport.h"

#include "app/core/CommandLine.h"
#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/Messages.h"
#include "db/Pack.h"
#include "db/Schema.h"
#include "widgets/PictureBox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace vlq;

namespace {

const QString kMessage = QStringLiteral("睡眠薬");
using Status = pack::ImportResult::Status;

QByteArray sampleBytes(const QString &name)
{
    return test::fileBytes(QDir(qEnvironmentVariable("VLQ_MEDIA_DIR")).filePath(name));
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Statements on a fixture file, values bound.
void execOn(const QString &file, const QString &sql, const QVariantList &values = {})
{
    QString error;
    auto db = Database::open(file, &error);
    if (!db) qFatal("cannot open %s: %s", qPrintable(file), qPrintable(error));
    try {
        db->exec(sql, values);
    } catch (const SqlError &e) {
        qFatal("%s", qPrintable(e.text()));
    }
}

QList<QStringList> rowsOf(const QString &file, const QString &sql, const QVariantList &values = {})
{
    auto db = Database::open(file);
    if (!db) qFatal("cannot open %s", qPrintable(file));
    return db->selectTexts(sql, values);
}

// Every file and folder under a folder with its bytes: "unchanged" means this is equal.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(folder).relativeFilePath(path);
        out.insert(rel, it.fileInfo().isDir() ? QByteArray("<folder>") : test::fileBytes(path));
    }
    return out;
}

QString stepsColumns()
{
    return schema::selectColumns(schema::messageColumns()) + QStringLiteral(" FROM 暗示");
}

QString partColumns()
{
    return schema::selectColumns(schema::partsColumns()) + QStringLiteral(" FROM Velq12");
}

// "group order part time" of every step, sorted.
QStringList allSteps(const QString &db)
{
    QStringList out;
    for (const QStringList &r : rowsOf(
             db, QStringLiteral("SELECT ｸﾞﾙｰﾌﾟ,順番,ﾒｯｾｰｼﾞ,時間 FROM 暗示 ORDER BY ｸﾞﾙｰﾌﾟ,順番")))
        out << r.join(u' ');
    return out;
}

QStringList partRow(const QString &db, const QString &title)
{
    const auto rows = rowsOf(db, partColumns() + QStringLiteral(" WHERE ﾀｲﾄﾙ = ?"), {title});
    return rows.value(0);
}

int column(const QString &name)
{
    return int(schema::partsColumns().indexOf(name));
}

// The sender's folder: its own database, where 睡眠薬 shows a picture, plays a
// sound (both from a folder of its own) and lasts 30 s; and the receiver's
// folder (the sandbox, the current folder) with a fresh database.
struct PackFixture
{
    test::Sandbox sb;
    QTemporaryDir sender;
    QTemporaryDir incoming; // where packs received lie

    PackFixture()
    {
        sb.createDefaultDatabase();
        if (!QFile::copy(sb.path(QStringLiteral("Velquin.MDB")), senderDb()))
            qFatal("cannot copy the database");
        writeBytes(picture(), sampleBytes(QStringLiteral("Velquin.BMP")));
        writeBytes(sound(), sampleBytes(QStringLiteral("D_δ.WAV")));
        execOn(senderDb(),
               QStringLiteral("UPDATE Velq12 SET 絵01 = ?, ﾒｯｾｰｼﾞ01 = ?, 音 = ? WHERE ﾀｲﾄﾙ = ?"),
               {QStringLiteral("1"), picture(), sound(), kMessage});
        execOn(senderDb(), QStringLiteral("UPDATE 暗示 SET 時間 = ? WHERE ｸﾞﾙｰﾌﾟ = ?"),
               {QStringLiteral("30000"), kMessage});
    }

    QString senderDb() const { return sender.filePath(QStringLiteral("Velquin.MDB")); }
    QString picture() const { return sender.filePath(QStringLiteral("素材/Velquin.BMP")); }
    QString sound() const { return sender.filePath(QStringLiteral("素材/D_δ.WAV")); }
    QString db() const { return sb.path(QStringLiteral("Velquin.MDB")); }
    QString media(const QString &name = {}) const
    {
        return sb.path(QStringLiteral("media") + (name.isEmpty() ? QString() : u'/' + name));
    }

    // Exports 睡眠薬 from the sender's folder; empty when it failed.
    QString exportPack(const QString &name = QStringLiteral("睡眠薬.vlqpack"))
    {
        const QString file = incoming.filePath(name);
        const pack::ExportResult r = pack::exportMessage(senderDb(), kMessage, file);
        if (!r.ok) qWarning("export failed: %s", qPrintable(r.error));
        return r.ok ? file : QString();
    }
};

pack::ClashDecider answering(pack::Clash answer, int *asked = nullptr)
{
    return [answer, asked](const pack::Clashes &) {
        if (asked) ++*asked;
        return answer;
    };
}

// Watches what is on disk when the clash question comes, then answers as scripted.
class WatchingDialogs final : public DialogService
{
public:
    std::function<void()> onChoice;
    ScriptedDialogs script;

    Answer messageBox(const QString &text, Buttons buttons, const QString &title) override
    {
        return script.messageBox(text, buttons, title);
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override
    {
        return script.inputBox(prompt, title, defaultText);
    }
    int choiceBox(const QString &text, const QStringList &answers, const QString &title) override
    {
        if (onChoice) onChoice();
        return script.choiceBox(text, answers, title);
    }
};

} // namespace

class tst_Pack : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip();
    void packFileIsOnlyRead_data();
    void packFileIsOnlyRead();
    void hostilePacks_data();
    void hostilePacks();
    void clashAnswers_data();
    void clashAnswers();
    void sameComponentMessageIsNoClash();
    void noClashNoQuestion();
    void mediaNames_data();
    void mediaNames();
    void failureTakesBackMedia();
    void exportLeavesOutMissingFiles();
    void exportNamesFilesOfOneNameApart();
    void exportRefusals_data();
    void exportRefusals();
    void commandLine_data();
    void commandLine();
};

void tst_Pack::roundTrip()
{
    PackFixture f;
    const QString file = f.exportPack();
    QVERIFY(!file.isEmpty());

    // The receiver's fresh database has a 睡眠薬 of its own: the question comes first.
    f.sb.dialogs.choices << 0; // 上書き
    QCOMPARE(pack::importWithDialogs(file, f.db()).status, Status::Imported);
    QCOMPARE(f.sb.dialogs.shown.size(), 2);
    QCOMPARE(f.sb.dialogs.shown.at(0).answers,
             (QStringList{"上書き", "名前を変えて読み込む", "中止"}));
    QCOMPARE(f.sb.dialogs.shown.at(0).text,
             QStringLiteral("次の名前はすでにあります\r\nﾒｯｾｰｼﾞ: 睡眠薬\r\n構成ﾒｯｾｰｼﾞ: 睡眠薬"));
    QCOMPARE(f.sb.dialogs.shown.at(1).text, QStringLiteral("ﾒｯｾｰｼﾞ<睡眠薬>を読み込みました"));

    const auto stepsOf = [](const QString &db) {
        return rowsOf(db, stepsColumns() + QStringLiteral(" WHERE ｸﾞﾙｰﾌﾟ = ? ORDER BY 順番"),
                      {kMessage});
    };
    QCOMPARE(stepsOf(f.db()), stepsOf(f.senderDb()));
    QStringList sent = partRow(f.senderDb(), kMessage);
    QStringList received = partRow(f.db(), kMessage);
    QCOMPARE(received.at(column("ﾒｯｾｰｼﾞ01")), QStringLiteral("media/Velquin.BMP"));
    QCOMPARE(received.at(column("音")), QStringLiteral("media/D_δ.WAV"));
    for (const char *path : {"ﾒｯｾｰｼﾞ01", "音"})
        sent[column(QString::fromUtf8(path))] = received[column(QString::fromUtf8(path))];
    QCOMPARE(received, sent);
    QCOMPARE(test::fileBytes(f.media("Velquin.BMP")), test::fileBytes(f.picture()));
    QCOMPARE(test::fileBytes(f.media("D_δ.WAV")), test::fileBytes(f.sound()));
    // The row's path is found from the database's folder, where the program runs.
    PictureBox box;
    QVERIFY(box.loadPicture(received.at(column("ﾒｯｾｰｼﾞ01"))));
    // Nothing else changed.
    QCOMPARE(allSteps(f.db()).size(), 6);
    QCOMPARE(rowsOf(f.db(), QStringLiteral("SELECT ﾀｲﾄﾙ FROM Velq12")).size(), 11);
}

void tst_Pack::packFileIsOnlyRead_data()
{
    QTest::addColumn<QString>("beside");
    QTest::newRow("alone") << QString();
    QTest::newRow("write-protected") << "protected";
    // A journal left by someone who was writing the file: played back, it would
    // change the pack; a reader of a finished file has no business with it.
    QTest::newRow("journal beside it") << "journal";
}

void tst_Pack::packFileIsOnlyRead()
{
    QFETCH(QString, beside);
    PackFixture f;
    const QString file = f.exportPack();
    QVERIFY(!file.isEmpty());
    // Nothing but the pack lies beside it after writing: the journal is gone.
    QCOMPARE(QDir(f.incoming.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"睡眠薬.vlqpack"});
    if (beside == "protected")
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    if (beside == "journal") {
        // The journal of a change half made: copied while the change is open.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "journal");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // A cache of one page spills at once: the journal is made whole (hot) before
        // the pack's own pages are written.
        QVERIFY(q.exec("PRAGMA cache_size = 1"));
        QVERIFY(q.exec("BEGIN"));
        QVERIFY(q.exec("UPDATE media SET data = zeroblob(length(data))"));
        QVERIFY(QFile::copy(file + "-journal", file + ".held"));
        QVERIFY(q.exec("ROLLBACK"));
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("journal");
        QVERIFY(QFile::rename(file + ".held", file + "-journal"));
    }
    const auto before = snapshot(f.incoming.path());
    const pack::ImportResult r = pack::importPack(file, f.db(), answering(pack::Clash::Rename));
    QVERIFY2(r.status == Status::Imported, qPrintable(r.text));
    QCOMPARE(snapshot(f.incoming.path()), before);
}

void tst_Pack::hostilePacks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said"); // the reason the program gives

    const QString name = QStringLiteral("ﾌｧｲﾙ名<%1>");
    QTest::newRow("text file") << "text"
                               << "ﾊﾟｯｸﾌｧｲﾙではありません";
    QTest::newRow("empty file") << "empty"
                                << "ﾊﾟｯｸﾌｧｲﾙではありません";
    QTest::newRow("a database, not a pack") << "database"
                                            << "ﾊﾟｯｸﾌｧｲﾙではありません";
    QTest::newRow("no header") << "no header"
                               << "ﾊﾟｯｸﾌｧｲﾙではありません";
    QTest::newRow("newer format") << "newer"
                                  << "新しいﾊﾞｰｼﾞｮﾝのVelquinで作られたﾊﾟｯｸです(形式2)";
    QTest::newRow("hash does not match")
        << "hash"
        << "ﾌｧｲﾙ<Velquin.BMP>の内容が壊れています(SHA-256が一致しません)";
    QTest::newRow("name with a folder")
        << "name:pics/Velquin.BMP" << name.arg("pics/Velquin.BMP") + "にﾌｫﾙﾀﾞが含まれています";
    QTest::newRow("name with a Windows folder")
        << "name:pics\\Velquin.BMP" << name.arg("pics\\Velquin.BMP") + "にﾌｫﾙﾀﾞが含まれています";
    QTest::newRow("name ..") << "name:.." << name.arg("..") + "は上位のﾌｫﾙﾀﾞ(..)を指しています";
    QTest::newRow("row names ../..")
        << "row sound:../../D_δ.WAV"
        << name.arg("../../D_δ.WAV") + "は上位のﾌｫﾙﾀﾞ(..)を指しています";
    QTest::newRow("absolute name")
        << "name:/tmp/Velquin.BMP" << name.arg("/tmp/Velquin.BMP") + "は絶対ﾊﾟｽです";
    QTest::newRow("row names an absolute path")
        << "row sound:/etc/passwd" << name.arg("/etc/passwd") + "は絶対ﾊﾟｽです";
    QTest::newRow("drive name") << "name:C:\\Velquin.BMP"
                                << name.arg("C:\\Velquin.BMP") + "は絶対ﾊﾟｽです";
    QTest::newRow("star in a name")
        << "name:Velq*in.BMP" << name.arg("Velq*in.BMP") + "に使用できない文字があります";
    QTest::newRow("line feed in a name")
        << "name:Velquin\n.BMP" << name.arg("Velquin\uFFFD.BMP") + "に使用できない文字があります";
    QTest::newRow("larger than 512 MiB") << "large"
                                         << "ﾊﾟｯｸが大きすぎます(512MBまで)";
    QTest::newRow("10001 steps") << "steps"
                                 << "構成が多すぎます(10001件､10000件まで)";
    QTest::newRow("21 items") << "21 items"
                              << "ﾊﾟｯｸの表<Velq12>の列が正しくありません";
    QTest::newRow("apostrophe in an item") << "apostrophe"
                                           << "ANKの(')を含むﾃﾞｰﾀがあります";
    QTest::newRow("bar in a reading") << "bar"
                                      << "ANKの(|)を含むﾃﾞｰﾀがあります";
    QTest::newRow("truncated") << "truncated"
                               << "ﾊﾟｯｸﾌｧｲﾙが壊れています";
    QTest::newRow("extra column") << "extra column"
                                  << "ﾊﾟｯｸの表<暗示>の列が正しくありません";
    QTest::newRow("missing column") << "missing column"
                                    << "ﾊﾟｯｸの表<Velq12>の列が正しくありません";
    QTest::newRow("missing table") << "missing table"
                                   << "ﾊﾟｯｸに表<media>がありません";
    QTest::newRow("view for a table") << "view"
                                      << "ﾊﾟｯｸに表<暗示>がありません";
    QTest::newRow("blob for a text") << "blob"
                                     << "ﾊﾟｯｸの表<暗示>に文字でない値があります";
    QTest::newRow("two messages") << "two messages"
                                  << "ﾊﾟｯｸの内容が正しくありません(ﾒｯｾｰｼﾞが一つではありません)";
    QTest::newRow("gap in the steps")
        << "gap"
        << "ﾊﾟｯｸの内容が正しくありません(構成の順番が正しくありません)";
    QTest::newRow("component message no step names")
        << "unused part"
        << "ﾊﾟｯｸの内容が正しくありません(使われない構成ﾒｯｾｰｼﾞ<ほか>があります)";
}

void tst_Pack::hostilePacks()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    PackFixture f;
    const QString good = f.exportPack(QStringLiteral("good.vlqpack"));
    QVERIFY(!good.isEmpty());
    const QString file = f.incoming.filePath(QStringLiteral("届いた.vlqpack"));
    QVERIFY(QFile::copy(good, file));
    QVERIFY(QFile::remove(good));

    const QString bmp = QStringLiteral("Velquin.BMP");
    if (kind == "text") {
        writeBytes(file, "a message for you\n");
    } else if (kind == "empty") {
        writeBytes(file, {});
    } else if (kind == "database") {
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::copy(f.db(), file));
    } else if (kind == "no header") {
        execOn(file, "DROP TABLE header");
    } else if (kind == "newer") {
        execOn(file, "UPDATE header SET format = ?", {"2"});
    } else if (kind == "hash") {
        execOn(file, "UPDATE media SET data = ? WHERE name = ?", {QByteArray("BM-changed"), bmp});
    } else if (kind.startsWith("name:")) {
        execOn(file, "UPDATE media SET name = ? WHERE name = ?", {kind.mid(5), bmp});
    } else if (kind.startsWith("row sound:")) {
        execOn(file, "UPDATE Velq12 SET 音 = ?", {kind.mid(10)});
    } else if (kind == "large") {
        QFile big(file);
        QVERIFY(big.resize(pack::kMaxPackBytes + 1)); // sparse: costs no disk
    } else if (kind == "steps") {
        auto db = Database::open(file);
        QVERIFY(db);
        db->transaction([&] {
            Statement insert = db->prepare(schema::insertInto("暗示", schema::messageColumns()));
            for (int i = 1; i <= pack::kMaxSteps; ++i)
                insert.exec({"ｽｲﾐﾝﾔｸ", kMessage, orderText(i), kMessage, "1000"});
        });
    } else if (kind == "21 items") {
        execOn(file, "ALTER TABLE Velq12 ADD COLUMN ﾒｯｾｰｼﾞ20 TEXT");
        execOn(file, "UPDATE Velq12 SET ﾒｯｾｰｼﾞ20 = ?", {"もう一つ"});
    } else if (kind == "apostrophe") {
        execOn(file, "UPDATE Velq12 SET ﾒｯｾｰｼﾞ00 = ?", {"ねむ'い"});
    } else if (kind == "bar") {
        execOn(file, "UPDATE 暗示 SET ｸﾞﾙｰﾌﾟ読み = ?", {"ｽｲ|ﾐﾝ"});
    } else if (kind == "truncated") {
        const QByteArray bytes = test::fileBytes(file);
        writeBytes(file, bytes.left(bytes.size() / 2));
    } else if (kind == "extra column") {
        execOn(file, "ALTER TABLE 暗示 ADD COLUMN 備考 TEXT");
    } else if (kind == "missing column") {
        execOn(file, "ALTER TABLE Velq12 DROP COLUMN ﾒｯｾｰｼﾞ19");
    } else if (kind == "missing table") {
        execOn(file, "DROP TABLE media");
    } else if (kind == "view") {
        execOn(file, "ALTER TABLE 暗示 RENAME TO steps");
        execOn(file, "CREATE VIEW 暗示 AS SELECT * FROM steps");
    } else if (kind == "blob") {
        execOn(file, "UPDATE 暗示 SET 時間 = ?", {QByteArray("60000")});
    } else if (kind == "two messages") {
        execOn(file, schema::insertInto("暗示", schema::messageColumns()),
               {"ﾍﾞﾂ", "別", "0001", kMessage, "1000"});
    } else if (kind == "gap") {
        execOn(file, "UPDATE 暗示 SET 順番 = ?", {"0001"});
    } else if (kind == "unused part") {
        execOn(file, schema::insertInto("暗示", schema::messageColumns()),
               {"ｽｲﾐﾝﾔｸ", kMessage, "0001", kMessage, "1000"});
        QStringList row = partRow(file, kMessage);
        row[1] = "ほか";
        execOn(file, schema::insertInto("Velq12", schema::partsColumns()),
               QVariantList(row.cbegin(), row.cend()));
    } else {
        QFAIL("unknown kind");
    }

    // The receiver's media folder holds a file already; it must stay as it is.
    writeBytes(f.media("Velquin.BMP"), "BM-mine");
    const auto folder = snapshot(f.sb.path());
    const auto packs = snapshot(f.incoming.path());

    QCOMPARE(pack::importWithDialogs(file, f.db()).status, Status::Refused);
    const QStringList shown = f.sb.dialogs.texts();
    QCOMPARE(shown.size(), 1); // the refusal only; no question was asked
    QCOMPARE(shown.first(), QStringLiteral("届いた.vlqpackは読み込めません\r\n") + said +
                                QStringLiteral("\r\n(何も変更していません)"));
    QCOMPARE(snapshot(f.sb.path()), folder);
    QCOMPARE(snapshot(f.incoming.path()), packs);
}

void tst_Pack::clashAnswers_data()
{
    QTest::addColumn<int>("choice"); // the button, -1: the box closed
    QTest::addColumn<bool>("imported");
    QTest::addColumn<QStringList>("steps");  // 睡眠薬's steps afterwards, and any new ones
    QTest::addColumn<QStringList>("sounds"); // 音 of the component messages named so
    QTest::addColumn<QString>("closing");

    const QString original = QStringLiteral("睡眠薬 0000 睡眠薬 60000");
    QTest::newRow("上書き") << 0 << true << QStringList{"睡眠薬 0000 睡眠薬 30000"}
                            << QStringList{"睡眠薬=media/D_δ.WAV"}
                            << "ﾒｯｾｰｼﾞ<睡眠薬>を読み込みました";
    QTest::newRow("名前を変えて読み込む")
        << 1 << true << QStringList{original, "睡眠薬(2) 0000 睡眠薬(2) 30000"}
        << QStringList{"睡眠薬=D_δ.WAV", "睡眠薬(2)=media/D_δ.WAV"}
        << "ﾒｯｾｰｼﾞ<睡眠薬(2)>を読み込みました\r\n名前を変えたもの: 睡眠薬 → 睡眠薬(2)､睡眠薬 → "
           "睡眠薬(2)";
    QTest::newRow("中止") << 2 << false << QStringList{original} << QStringList{"睡眠薬=D_δ.WAV"}
                          << QString();
    QTest::newRow("closed without an answer")
        << -1 << false << QStringList{original} << QStringList{"睡眠薬=D_δ.WAV"} << QString();
}

void tst_Pack::clashAnswers()
{
    QFETCH(int, choice);
    QFETCH(bool, imported);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, sounds);
    QFETCH(QString, closing);
    PackFixture f;
    const QString file = f.exportPack();
    QVERIFY(!file.isEmpty());
    const QByteArray dbBefore = test::fileBytes(f.db());
    const auto folderBefore = snapshot(f.sb.path());

    WatchingDialogs dialogs;
    bool untouchedWhenAsked = false;
    dialogs.onChoice = [&] { untouchedWhenAsked = snapshot(f.sb.path()) == folderBefore; };
    dialogs.script.choices << choice;
    std::optional<ScopedAppContext> asked(
        test::changedContext([&](AppContext &c) { c.dialogs = &dialogs; }));
    const bool done = pack::importWithDialogs(file, f.db()).status == Status::Imported;
    asked.reset();

    QCOMPARE(done, imported);
    QVERIFY2(untouchedWhenAsked, "something was written before the answer");
    QStringList expectedShown{QStringLiteral("次の名前はすでにあります\r\nﾒｯｾｰｼﾞ: 睡眠薬\r\n"
                                             "構成ﾒｯｾｰｼﾞ: 睡眠薬")};
    if (!closing.isEmpty()) expectedShown << closing;
    QCOMPARE(dialogs.script.texts(), expectedShown);

    QStringList after = allSteps(f.db());
    const QStringList others = {"Velquin 0000 Velquin_100 15000", "Velquin 0001 Velquin_200 15000",
                                "ポケ(^^) 0000 ポケ100 30000", "ポケ(^^) 0001 ポケ50 30000",
                                "強壮剤 0000 強壮剤 60000"};
    QStringList want = others + steps;
    want.sort();
    after.sort();
    QCOMPARE(after, want);
    for (const QString &s : sounds) {
        const QString title = s.section(u'=', 0, 0);
        QCOMPARE(partRow(f.db(), title).value(column("音")), s.section(u'=', 1));
    }
    if (!imported) {
        QCOMPARE(test::fileBytes(f.db()), dbBefore);
        QCOMPARE(snapshot(f.sb.path()), folderBefore);
    } else {
        QCOMPARE(test::fileBytes(f.media("D_δ.WAV")), test::fileBytes(f.sound()));
    }
}

void tst_Pack::sameComponentMessageIsNoClash()
{
    // The sender changed only the step's time: the component message is the
    // receiver's own, so only the message's name is asked about.
    PackFixture f;
    execOn(f.senderDb(), "UPDATE Velq12 SET 絵01 = ?, ﾒｯｾｰｼﾞ01 = ?, 音 = ? WHERE ﾀｲﾄﾙ = ?",
           {"", "", "D_δ.WAV", kMessage});
    const QString file = f.exportPack();
    QVERIFY(!file.isEmpty());
    const QStringList partBefore = partRow(f.db(), kMessage);
    f.sb.dialogs.choices << 1;
    QCOMPARE(pack::importWithDialogs(file, f.db()).status, Status::Imported);
    QCOMPARE(f.sb.dialogs.shown.first().text,
             QStringLiteral("次の名前はすでにあります\r\nﾒｯｾｰｼﾞ: 睡眠薬"));
    QVERIFY(allSteps(f.db()).contains("睡眠薬(2) 0000 睡眠薬 30000"));
    QCOMPARE(partRow(f.db(), kMessage), partBefore);
    QCOMPARE(rowsOf(f.db(), "SELECT ﾀｲﾄﾙ FROM Velq12").size(), 11);
}

void tst_Pack::noClashNoQuestion()
{
    PackFixture f;
    execOn(f.senderDb(), "UPDATE 暗示 SET ｸﾞﾙｰﾌﾟ = ? WHERE ｸﾞﾙｰﾌﾟ = ?", {"よく眠る", kMessage});
    execOn(f.senderDb(), "UPDATE 暗示 SET ﾒｯｾｰｼﾞ = ? WHERE ｸﾞﾙｰﾌﾟ = ?", {"眠り", "よく眠る"});
    execOn(f.senderDb(), "UPDATE Velq12 SET ﾀｲﾄﾙ = ? WHERE ﾀｲﾄﾙ = ?", {"眠り", kMessage});
    const QString file = f.incoming.filePath("よく眠る.vlqpack");
    QVERIFY(pack::exportMessage(f.senderDb(), "よく眠る", file).ok);
    int asked = 0;
    const pack::ImportResult r =
        pack::importPack(file, f.db(), answering(pack::Clash::Cancel, &asked));
    QCOMPARE(r.status, Status::Imported);
    QCOMPARE(asked, 0);
    QVERIFY(allSteps(f.db()).contains("よく眠る 0000 眠り 30000"));
    QCOMPARE(partRow(f.db(), "眠り").value(column("ﾒｯｾｰｼﾞ01")),
             QStringLiteral("media/Velquin.BMP"));
    QCOMPARE(r.written, (QStringList{"media/D_δ.WAV", "media/Velquin.BMP"}));
}

void tst_Pack::mediaNames_data()
{
    QTest::addColumn<QByteArray>("there");  // media/Velquin.BMP before; empty: none
    QTest::addColumn<QByteArray>("there2"); // media/Velquin(2).BMP before; empty: none
    QTest::addColumn<QString>("named");     // what the imported row names
    QTest::addColumn<QStringList>("written");

    const QByteArray same = sampleBytes("Velquin.BMP");
    const QByteArray other = "BM-another picture";
    QTest::newRow("no file of the name") << QByteArray() << QByteArray() << "media/Velquin.BMP"
                                         << QStringList{"media/D_δ.WAV", "media/Velquin.BMP"};
    QTest::newRow("the same file is there")
        << same << QByteArray() << "media/Velquin.BMP" << QStringList{"media/D_δ.WAV"};
    QTest::newRow("another file of the name")
        << other << QByteArray() << "media/Velquin(2).BMP"
        << QStringList{"media/D_δ.WAV", "media/Velquin(2).BMP"};
    QTest::newRow("another file, the same numbered")
        << other << same << "media/Velquin(2).BMP" << QStringList{"media/D_δ.WAV"};
    QTest::newRow("two other files") << other << other << "media/Velquin(3).BMP"
                                     << QStringList{"media/D_δ.WAV", "media/Velquin(3).BMP"};
}

void tst_Pack::mediaNames()
{
    QFETCH(QByteArray, there);
    QFETCH(QByteArray, there2);
    QFETCH(QString, named);
    QFETCH(QStringList, written);
    PackFixture f;
    const QString file = f.exportPack();
    QVERIFY(!file.isEmpty());
    if (!there.isEmpty()) writeBytes(f.media("Velquin.BMP"), there);
    if (!there2.isEmpty()) writeBytes(f.media("Velquin(2).BMP"), there2);

    const pack::ImportResult r = pack::importPack(file, f.db(), answering(pack::Clash::Overwrite));
    QCOMPARE(r.status, Status::Imported);
    QStringList got = r.written;
    got.sort();
    QCOMPARE(got, written);
    QCOMPARE(partRow(f.db(), kMessage).value(column("ﾒｯｾｰｼﾞ01")), named);
    QCOMPARE(test::fileBytes(f.sb.path(named)), sampleBytes("Velquin.BMP"));
    // What was there stays.
    if (!there.isEmpty()) QCOMPARE(test::fileBytes(f.media("Velquin.BMP")), there);
    if (!there2.isEmpty()) QCOMPARE(test::fileBytes(f.media("Velquin(2).BMP")), there2);
}

void tst_Pack::failureTakesBackMedia()
{
    PackFixture f;
    const QString file = f.exportPack();
    QVERIFY(!file.isEmpty());
    // The database refuses the new steps after the media are written.
    execOn(f.db(),
           "CREATE TRIGGER refuse BEFORE INSERT ON 暗示 BEGIN SELECT RAISE(ABORT, 'full'); END");
    const QByteArray before = test::fileBytes(f.db());
    const auto folder = snapshot(f.sb.path());
    const pack::ImportResult r = pack::importPack(file, f.db(), answering(pack::Clash::Overwrite));
    QCOMPARE(r.status, Status::Failed);
    QVERIFY2(r.text.contains("full") && r.text.endsWith("(何も変更していません)"),
             qPrintable(r.text));
    QCOMPARE(test::fileBytes(f.db()), before);
    QCOMPARE(snapshot(f.sb.path()), folder);
}

void tst_Pack::exportLeavesOutMissingFiles()
{
    PackFixture f;
    QVERIFY(QFile::remove(f.picture()));
    const QString file = f.incoming.filePath("睡眠薬.vlqpack");
    const QString sent = f.senderDb();
    QVERIFY(pack::exportWithDialogs(sent, kMessage, file).ok);
    QCOMPARE(f.sb.dialogs.texts(),
             QStringList{"ﾒｯｾｰｼﾞ<睡眠薬>を睡眠薬.vlqpackに書き出しました\r\nﾌｧｲﾙが読めないため"
                         "入れなかったもの: " +
                         f.picture()});
    // The pack names the file by its name only, and holds the sound alone.
    QCOMPARE(rowsOf(file, "SELECT ﾒｯｾｰｼﾞ01, 音 FROM Velq12"),
             (QList<QStringList>{{"Velquin.BMP", "D_δ.WAV"}}));
    QCOMPARE(rowsOf(file, "SELECT name FROM media"), (QList<QStringList>{{"D_δ.WAV"}}));

    f.sb.dialogs.clear();
    f.sb.dialogs.choices << 0;
    QCOMPARE(pack::importWithDialogs(file, f.db()).status, Status::Imported);
    QCOMPARE(f.sb.dialogs.texts().last(), QStringLiteral("ﾒｯｾｰｼﾞ<睡眠薬>を読み込みました\r\n"
                                                         "ﾊﾟｯｸにないため見つからないﾌｧｲﾙ: "
                                                         "Velquin.BMP"));
    QCOMPARE(partRow(f.db(), kMessage).value(column("ﾒｯｾｰｼﾞ01")), QStringLiteral("Velquin.BMP"));
}

void tst_Pack::exportNamesFilesOfOneNameApart()
{
    // Two pictures of one name from two folders, and the first one named twice.
    PackFixture f;
    const QString second = f.sender.filePath("別/Velquin.BMP");
    writeBytes(second, "BM-the other one");
    execOn(f.senderDb(),
           "UPDATE Velq12 SET 絵02 = ?, ﾒｯｾｰｼﾞ02 = ?, 絵03 = ?, ﾒｯｾｰｼﾞ03 = ? WHERE ﾀｲﾄﾙ = ?",
           {"1", second, "1", f.picture(), kMessage});
    const QString file = f.exportPack();
    QVERIFY(!file.isEmpty());
    QCOMPARE(rowsOf(file, "SELECT ﾒｯｾｰｼﾞ01, ﾒｯｾｰｼﾞ02, ﾒｯｾｰｼﾞ03 FROM Velq12"),
             (QList<QStringList>{{"Velquin.BMP", "Velquin(2).BMP", "Velquin.BMP"}}));
    QCOMPARE(
        rowsOf(file, "SELECT name, length(data) FROM media ORDER BY name"),
        (QList<QStringList>{{"D_δ.WAV", QString::number(sampleBytes("D_δ.WAV").size())},
                            {"Velquin(2).BMP", "16"},
                            {"Velquin.BMP", QString::number(sampleBytes("Velquin.BMP").size())}}));
}

void tst_Pack::exportRefusals_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("target"); // "new", "existing" or "database"
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("said");
    QTest::newRow("no such message") << "無い"
                                     << "new" << false << "ﾒｯｾｰｼﾞ<無い>がありません";
    QTest::newRow("file exists") << "睡眠薬"
                                 << "existing" << false << "睡眠薬.vlqpackはすでにあります";
    QTest::newRow("replacing the database")
        << "睡眠薬"
        << "database" << true << "Velquin.MDBには書き出せません";
    QTest::newRow("bar in a text")
        << "bar"
        << "new" << false << "ANKの(')又は(|)を含むﾃﾞｰﾀがあるため書き出せません";
}

void tst_Pack::exportRefusals()
{
    QFETCH(QString, message);
    QFETCH(QString, target);
    QFETCH(bool, replace);
    QFETCH(QString, said);
    PackFixture f;
    QString name = message;
    if (message == "bar") {
        execOn(f.senderDb(), "UPDATE Velq12 SET ﾒｯｾｰｼﾞ00 = ? WHERE ﾀｲﾄﾙ = ?",
               {"ね|むい", kMessage});
        name = kMessage;
    }
    QString file = f.incoming.filePath("睡眠薬.vlqpack");
    if (target == "existing") writeBytes(file, "mine");
    if (target == "database") file = f.senderDb();
    const auto packs = snapshot(f.incoming.path());
    const auto sender = snapshot(f.sender.path());
    const pack::ExportResult r = pack::exportMessage(f.senderDb(), name, file, {replace});
    QVERIFY(!r.ok);
    QCOMPARE(r.error, said);
    QCOMPARE(snapshot(f.incoming.path()), packs);
    QCOMPARE(snapshot(f.sender.path()), sender);
}

void tst_Pack::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");    // a piece of stdout (status 0) or stderr
    QTest::addColumn<QStringList>("steps"); // of 睡眠薬 and its copies afterwards

    const QString pack = QStringLiteral("睡眠薬.vlqpack");
    const QStringList untouched{"睡眠薬 0000 睡眠薬 60000"};
    QTest::newRow("export") << QStringList{"--export", "睡眠薬", "out.vlqpack"} << QString() << 0
                            << "ﾒｯｾｰｼﾞ<睡眠薬>をout.vlqpackに書き出しました" << untouched;
    QTest::newRow("export of no message")
        << QStringList{"--export", "無い", "out.vlqpack"} << QString() << 1
        << "ﾒｯｾｰｼﾞ<無い>がありません" << untouched;
    QTest::newRow("export over a file") << QStringList{"--export", "睡眠薬", pack} << "pack" << 1
                                        << "睡眠薬.vlqpackはすでにあります" << untouched;
    QTest::newRow("import, names exist")
        << QStringList{"--import", pack} << "pack" << 3 << "--on-clash=overwrite" << untouched;
    QTest::newRow("import, overwrite")
        << QStringList{"--import", pack, "--on-clash=overwrite"} << "pack" << 0
        << "ﾒｯｾｰｼﾞ<睡眠薬>を読み込みました" << QStringList{"睡眠薬 0000 睡眠薬 30000"};
    QTest::newRow("import, rename")
        << QStringList{"--on-clash", "rename", "--import", pack} << "pack" << 0
        << "ﾒｯｾｰｼﾞ<睡眠薬(2)>を読み込みました"
        << QStringList{"睡眠薬 0000 睡眠薬 60000", "睡眠薬(2) 0000 睡眠薬(2) 30000"};
    QTest::newRow("import of a text file")
        << QStringList{"--import", "note.vlqpack"} << "text" << 1
        << "note.vlqpackは読み込めません\nﾊﾟｯｸﾌｧｲﾙではありません" << untouched;
    QTest::newRow("import without a database")
        << QStringList{"--import", pack} << "pack, no database" << 1 << "Velquin.MDBがありません"
        << QStringList{};
    QTest::newRow("wrong answer") << QStringList{"--import", pack, "--on-clash=maybe"} << "pack"
                                  << 2 << "not \"maybe\"" << untouched;
}

void tst_Pack::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, prepare);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QStringList, steps);
    PackFixture f;
    if (prepare.startsWith("pack")) {
        const QString file = f.exportPack();
        QVERIFY(!file.isEmpty());
        QVERIFY(QFile::copy(file, f.sb.path("睡眠薬.vlqpack")));
    } else if (prepare == "text") {
        writeBytes(f.sb.path("note.vlqpack"), "hello\n");
    }
    if (prepare.endsWith("no database")) QVERIFY(QFile::remove(f.db()));
    const QByteArray before = test::fileBytes(f.db());

    QProcess velquin;
    velquin.setWorkingDirectory(f.sb.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No display is needed: none is given.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    velquin.setProcessEnvironment(env);
    velquin.start(QStringLiteral(VLQ_VELQUIN_BINARY), arguments);
    QVERIFY(velquin.waitForFinished(120000));
    const QString out = QString::fromUtf8(velquin.readAllStandardOutput());
    const QString err = QString::fromUtf8(velquin.readAllStandardError());
    QCOMPARE(velquin.exitStatus(), QProcess::NormalExit);
    QVERIFY2(velquin.exitCode() == status, qPrintable(out + err));
    QVERIFY2((status == 0 ? out : err).contains(output), qPrintable(out + err));
    if (!QFileInfo::exists(f.db())) return;
    QStringList got;
    for (const QString &s : allSteps(f.db())) {
        if (s.startsWith(kMessage)) got << s;
    }
    QCOMPARE(got, steps);
    if (status != 0) QCOMPARE(test::fileBytes(f.db()), before);
    if (arguments.first() == "--export" && status == 0) {
        const pack::ReadResult r = pack::readPack(f.sb.path("out.vlqpack"));
        QVERIFY2(r.contents, qPrintable(r.refusal));
        QCOMPARE(r.contents->message(), kMessage);
        QVERIFY(QDateTime::fromString(r.contents->written, Qt::ISODate).isValid());
        QCOMPARE(r.contents->program, QStringLiteral("98.6.28"));
    }
}

QTEST_MAIN(tst_Pack)
#include "tst_pack.moc"
