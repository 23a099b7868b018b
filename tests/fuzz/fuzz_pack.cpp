// The pack reader on files from someone else: it never crashes, never changes the
// file or writes beside it, and a pack it accepts keeps every rule of a pack; such
// a pack then imports into a database that stays sound, with its media in media/.
//
// An input whose first byte is odd is a list of patches (three bytes of offset,
// one byte to XOR) on a good pack made at start, so that most runs get past the
// engine's own checks; an even one is the file itself.
#include "FuzzSupport.h"

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/DbCheck.h"
#include "db/Messages.h"
#include "db/Pack.h"
#include "db/Schema.h"
#include "platform/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"
#include "platform/TextRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace vlq;

namespace {

QTemporaryDir *g_dir = nullptr;
ScriptedDialogs g_dialogs;
// Both arrays are filled once by makeSeed and only read afterwards; a run patches or writes out
// its own copy, so one input cannot alter what the next one starts from.
QByteArray g_seed;     // a good pack
QByteArray g_database; // the fresh database imports go into

QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString in(const QString &name)
{
    return QDir(g_dir->path()).filePath(name);
}

// Paths are relative to the folder and sorted, so a result can be compared with a fixed list.
// Hidden entries and subfolders count too, so that a stray journal or folder shows up.
QStringList listing(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

void makeSeed()
{
    QDir::setCurrent(g_dir->path());
    // There is no database in the new folder yet, so the check offers to create one; the answer
    // has to be queued before the call.
    g_dialogs.answers << Answer::Ok;
    if (!DB_CHECK()) std::abort();
    // Taken before the update below, so that imports start from the database as the check made it.
    g_database = readAll(DB_FILE);
    writeAll(in(QStringLiteral("Velquin.BMP")), QByteArray("BM tiny picture"));
    writeAll(in(QStringLiteral("D_δ.WAV")), QByteArray("RIFF tiny sound"));
    {
        auto db = Database::open(DB_FILE);
        if (!db) std::abort();
        db->exec(QStringLiteral("UPDATE Velq12 SET 絵01 = ?, ﾒｯｾｰｼﾞ01 = ? WHERE ﾀｲﾄﾙ = ?"),
                 {QStringLiteral("1"), QStringLiteral("Velquin.BMP"), QStringLiteral("睡眠薬")});
    }
    const QString seed = in(QStringLiteral("seed.vlqpack"));
    if (!pack::exportMessage(DB_FILE, QStringLiteral("睡眠薬"), seed).ok) std::abort();
    g_seed = readAll(seed);
    for (const QString &name : QDir(g_dir->path()).entryList(QDir::Files))
        QFile::remove(in(name));
    QDir().mkpath(in(QStringLiteral("target")));
    QDir().mkpath(in(QStringLiteral("incoming")));
}

// Runs only on an accepted pack, where the refusal passed as shown is empty: the failed condition
// tells what broke, and the checks on single values and names report that value instead.
void checkAccepted(const pack::Contents &c, const QString &shown)
{
    VLQ_FUZZ_CHECK(!c.steps.isEmpty() && c.steps.size() <= pack::kMaxSteps, shown);
    VLQ_FUZZ_CHECK(!c.message().isEmpty(), shown);
    for (const auto *rows : {&c.steps, &c.parts}) {
        for (const QStringList &row : *rows) {
            for (const QString &v : row)
                VLQ_FUZZ_CHECK(!v.contains(u'\'') && !v.contains(u'|'), v);
        }
    }
    for (const QStringList &p : c.parts) {
        VLQ_FUZZ_CHECK(p.size() == schema::partsColumns().size(), shown);
        for (const pack::MediaReference &ref : pack::mediaReferences(p))
            VLQ_FUZZ_CHECK(pack::fileNameFault(ref.name).isEmpty(), ref.name);
    }
    for (const pack::Media &m : c.media) {
        VLQ_FUZZ_CHECK(pack::fileNameFault(m.name).isEmpty(), m.name);
        // The digest is worked out again from the bytes, so a patch that hit the media and still
        // got through is caught here.
        VLQ_FUZZ_CHECK(pack::sha256Hex(m.data) == m.sha256, m.name);
    }
}

// Imports what was accepted; the database stays readable and media stay in media/.
void checkImport(const pack::Contents &c)
{
    // Starts from an empty folder, since media left by an earlier run would make the outcome
    // depend on the order of inputs.
    const QString target = in(QStringLiteral("target"));
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    const QString db = QDir(target).filePath(QStringLiteral("Velquin.MDB"));
    if (!writeAll(db, g_database)) std::abort();
    // Rename answers a clash without a question. The good pack holds a message the fresh database
    // already has, so the name stored may differ from the pack's; that is why the steps are looked
    // up below under r.message.
    const pack::ImportResult r =
        pack::importContents(c, db, [](const pack::Clashes &) { return pack::Clash::Rename; });
    VLQ_FUZZ_CHECK(r.status == pack::ImportResult::Status::Imported, r.text);
    for (const QString &name : listing(target)) {
        // One slash keeps the media flat: media/a.wav has one and passes, media/x/a.wav has two
        // and fails.
        VLQ_FUZZ_CHECK(name == QStringLiteral("Velquin.MDB") || name == QStringLiteral("media") ||
                           (name.startsWith(QStringLiteral("media/")) && name.count(u'/') == 1),
                       name);
    }
    auto open = Database::open(db);
    VLQ_FUZZ_CHECK(open != nullptr, db);
    QList<QSqlRecord> check;
    VLQ_FUZZ_CHECK(open->trySelect(QStringLiteral("PRAGMA integrity_check ;"), {}, &check) &&
                       check.size() == 1 && check.first().value(0).toString() == u"ok",
                   r.text);
    const QList<QStringList> steps = open->selectTexts(
        QStringLiteral("SELECT 順番 FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = ? ORDER BY 順番 ;"), {r.message});
    VLQ_FUZZ_CHECK(steps.size() == c.steps.size(), r.message);
    // Row i must carry the text of position i, so a gap, a duplicate or a wrong format in the
    // stored order fails.
    for (qsizetype i = 0; i < steps.size(); ++i)
        VLQ_FUZZ_CHECK(steps.at(i).value(0) == orderText(i), r.message);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Every import commits with fsync; in memory that costs nothing.
    g_dir = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                ? new QTemporaryDir(QStringLiteral("/dev/shm/fuzz_pack-XXXXXX"))
                : new QTemporaryDir;
    // abort() does not run exit handlers, so after a broken property the folder stays for a look.
    std::atexit([] { delete g_dir; });
    AppContext context;
    context.dialogs = &g_dialogs;
    context.endProgram = [](int) { std::abort(); };
    installAppContext(std::move(context));
    makeSeed();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes;
    if (size > 0 && (data[0] & 1)) {
        bytes = g_seed;
        // A patch is four bytes, the offset low byte first, and a tail shorter than that is
        // ignored. For instance 10 02 00 FF (hex) gives 0x0210 = 528 and flips all bits of byte
        // 528; in a pack no longer than that, the remainder keeps the offset inside. A lone odd
        // byte leaves the good pack as it is.
        for (std::size_t i = 1; i + 4 <= size; i += 4) {
            const std::size_t at = (std::size_t(data[i]) | std::size_t(data[i + 1]) << 8 |
                                    std::size_t(data[i + 2]) << 16) %
                                   std::size_t(bytes.size());
            bytes[qsizetype(at)] = char(bytes[qsizetype(at)] ^ char(data[i + 3]));
        }
    } else {
        bytes = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    const QString incoming = in(QStringLiteral("incoming"));
    const QString file = QDir(incoming).filePath(QStringLiteral("p.vlqpack"));
    if (!writeAll(file, bytes)) std::abort();

    const pack::ReadResult r = pack::readPack(file);

    const QString shown = r.refusal;
    VLQ_FUZZ_CHECK(readAll(file) == bytes, shown);
    VLQ_FUZZ_CHECK(listing(incoming) == QStringList{QStringLiteral("p.vlqpack")}, shown);
    // Contents and a reason exclude each other: a pack is either accepted without one or refused
    // with one.
    VLQ_FUZZ_CHECK(r.contents.has_value() == r.refusal.isEmpty(), shown);
    if (r.contents) {
        checkAccepted(*r.contents, shown);
        checkImport(*r.contents);
    }
    return 0;
}
