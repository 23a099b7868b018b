// Adding a checked pack to a database: the clash question before anything is
// written, the media into media/ beside the database, the rows in one transaction.
#include "db/Pack.h"

#include "db/Database.h"
#include "db/FailureText.h"
#include "db/PackText.h"
#include "db/Schema.h"
#include "db/Tables.h"
#include "platform/MediaFile.h"
#include "platform/TextRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace vlq::pack {

namespace {

using Status = ImportResult::Status;

// A media file that cannot be written; the import stops with these words.
struct FileFailure
{
    QString text;
};

// Keeps the number and order of the columns, because the callers go on addressing them by index.
QStringList trimmed(const QStringList &row)
{
    QStringList out;
    out.reserve(row.size());
    for (const QString &v : row)
        out << trimBlanks(v);
    return out;
}

// True when the file holds exactly these bytes.
bool holds(const QString &path, const Media &m)
{
    FileStamp stamp;
    const auto file = openRegularFile(path, &stamp);
    // The size is compared first, so a file of another length is not read and hashed. Something
    // that is not a regular file counts as different.
    if (!file || stamp.size != m.data.size()) return false;
    return sha256Hex(file->readAll()) == m.sha256;
}

// The plan is kept in a hash under the name the file has in the pack; name here may differ from
// that key.
struct MediaPlan
{
    QString name;       // in media/
    bool write = false; // false: the same file is there already
};

// Where each file of the pack goes: its own name when that is free or holds the
// same file, else the first free numbered name. Nothing is written here.
QHash<QString, MediaPlan> planMedia(const QDir &folder, const QList<Media> &media)
{
    QHash<QString, MediaPlan> plan;
    QSet<QString> taken;
    for (const Media &m : media) {
        for (int n = 1;; ++n) {
            const QString name = numbered(m.name, n);
            // The disk does not show names promised to earlier files of the same pack, as nothing
            // is written yet; without this test two files could get one name.
            if (taken.contains(name)) continue;
            const QString path = folder.filePath(name);
            const QFileInfo info(path);
            // exists() follows links and is false for a link whose target is gone. Such a link
            // still occupies the name, and the NewOnly open in write() would fail on it.
            if (!info.exists() && !info.isSymLink()) {
                plan.insert(m.name, {name, true});
                taken.insert(name);
                break;
            }
            // Importing the same pack again ends here for its files. The rows then get the same
            // media paths as before and can match the stored ones.
            if (holds(path, m)) {
                plan.insert(m.name, {name, false});
                taken.insert(name);
                break;
            }
        }
    }
    return plan;
}

// The files written so far; taken back unless the import completes.
class WrittenFiles
{
public:
    explicit WrittenFiles(QDir folder) : m_folder(std::move(folder)) {}
    // Runs during unwinding when a later step throws. rmdir removes only an empty folder, so one
    // that received other files meanwhile stays.
    ~WrittenFiles()
    {
        if (m_kept) return;
        for (const QString &name : m_names)
            QFile::remove(m_folder.filePath(name));
        if (m_madeFolder) m_folder.rmdir(m_folder.absolutePath());
    }

    void makeFolder()
    {
        // A folder that was there before is not marked as made here, so the destructor leaves it
        // alone.
        if (m_folder.exists()) return;
        if (!QDir().mkpath(m_folder.absolutePath()))
            throw FileFailure{QStringLiteral("ﾌｫﾙﾀﾞ%1を作れません").arg(m_folder.absolutePath())};
        m_madeFolder = true;
    }

    void write(const QString &name, const QByteArray &data)
    {
        QFile f(m_folder.filePath(name));
        // NewOnly: a file that appeared meanwhile is never overwritten.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw FileFailure{withDetail(QStringLiteral("ﾌｧｲﾙ%1を作れません").arg(f.fileName()),
                                         f.errorString())};
        // Recorded after the open, so a file of someone else is never removed by the destructor,
        // and before the writing, so a half-written one is.
        m_names << name;
        // The flush brings out errors of buffered data, such as a full disk, while they can still
        // stop the import.
        if (f.write(data) != data.size() || !f.flush())
            throw FileFailure{withDetail(QStringLiteral("ﾌｧｲﾙ%1を書けません").arg(f.fileName()),
                                         f.errorString())};
    }

    // To be called only after the transaction has returned; until then the destructor takes the
    // files back.
    void keep() { m_kept = true; }
    const QStringList &names() const { return m_names; }

private:
    QDir m_folder;
    QStringList m_names;
    bool m_madeFolder = false;
    bool m_kept = false;
};

// Looks up what the database already holds. Stored names are compared trimmed, so the callers have
// to pass trimmed names.
class Target
{
public:
    explicit Target(Database &db) : m_db(db) {}

    bool hasMessage(const QString &name)
    {
        return !m_db.select(QStringLiteral("SELECT 順番 FROM ") + T_MES +
                                QStringLiteral(" WHERE trim(ｸﾞﾙｰﾌﾟ) = ? LIMIT 1 ;"),
                            {name})
                    .isEmpty();
    }

    // The row comes back trimmed so that it can be compared as a whole with a prepared row of the
    // pack; nullopt means the title is free.
    std::optional<QStringList> part(const QString &title)
    {
        const auto rows = m_db.selectTexts(schema::selectColumns(schema::partsColumns()) +
                                               QStringLiteral(" FROM ") + T_PARTS +
                                               QStringLiteral(" WHERE trim(ﾀｲﾄﾙ) = ? LIMIT 1 ;"),
                                           {title});
        if (rows.isEmpty()) return std::nullopt;
        return trimmed(rows.first());
    }

private:
    Database &m_db;
};

// "name(2)", "name(3)", ...: the first that is not used.
template <class Used> QString freeName(const QString &name, Used used)
{
    // With "A" given and "A(2)" in use, the result is "A(3)".
    for (int n = 2;; ++n) {
        const QString candidate = name + QStringLiteral("(%1)").arg(n);
        if (!used(candidate)) return candidate;
    }
}

QString closingText(const ImportResult &r)
{
    QString text = QStringLiteral("ﾒｯｾｰｼﾞ<%1>を読み込みました").arg(text::shownName(r.message));
    if (!r.renamed.isEmpty())
        text += QStringLiteral("\r\n名前を変えたもの: ") + text::shownList(r.renamed);
    if (!r.absent.isEmpty())
        text += QStringLiteral("\r\nﾊﾟｯｸにないため見つからないﾌｧｲﾙ: ") + text::shownList(r.absent);
    return text;
}

} // namespace

ImportResult importPack(const QString &packFile, const QString &databaseFile,
                        const ClashDecider &decide)
{
    const ReadResult read = readPack(packFile);
    if (!read.contents) {
        ImportResult r;
        r.status = Status::Refused;
        r.text = text::refusal(packFile, read.refusal);
        return r;
    }
    return importContents(*read.contents, databaseFile, decide);
}

// Works in a fixed order: check the database, plan the media, find clashes, ask, write the files,
// then the rows. Up to the answer nothing is changed, so cancelling needs no undoing.
ImportResult importContents(const Contents &contents, const QString &databaseFile,
                            const ClashDecider &decide)
{
    ImportResult r;
    const auto fail = [&](const QString &text) {
        // Starts from an empty result, so renamed or absent names gathered earlier do not appear
        // beside a failure.
        r = ImportResult{};
        r.status = Status::Failed;
        r.text = text;
        return r;
    };
    QString error;
    auto db = Database::open(databaseFile, &error);
    if (!db)
        return fail(
            withDetail(QFileInfo(databaseFile).fileName() + QStringLiteral("がありません"), error));
    {
        QSqlError e;
        // LIMIT 0 returns no rows; the query only shows whether the tables have the columns this
        // program needs.
        const QString none = QStringLiteral(" FROM %1 LIMIT 0 ;");
        if (!db->trySelect(schema::selectColumns(schema::partsColumns()) + none.arg(T_PARTS), {},
                           nullptr, &e) ||
            !db->trySelect(schema::selectColumns(schema::messageColumns()) + none.arg(T_MES), {},
                           nullptr, &e))
            return fail(withDetail(QStringLiteral("本ﾊﾞｰｼﾞｮﾝでは使用できないﾃﾞｰﾀです"), e.text()));
    }
    // Tested before the clash question, so nobody has to decide about an import that cannot be
    // written.
    if (db->isReadOnly())
        return fail(QFileInfo(databaseFile).fileName() + QStringLiteral("に書き込めません"));

    try {
        const QDir mediaDir(
            QFileInfo(databaseFile).absoluteDir().filePath(QString::fromUtf16(kMediaFolder)));
        // Has to come before the clash search: the rows compared there already contain the final
        // media paths.
        const QHash<QString, MediaPlan> plan = planMedia(mediaDir, contents.media);

        // The rows as they will be stored: trimmed, naming the media where they go.
        QList<QStringList> parts;
        for (const QStringList &row : contents.parts) {
            QStringList p = trimmed(row);
            for (const MediaReference &ref : mediaReferences(p)) {
                if (const auto it = plan.constFind(ref.name); it != plan.cend()) {
                    p[ref.column] = QString::fromUtf16(kMediaFolder) + u'/' + it->name;
                } else if (!r.absent.contains(ref.name)) {
                    // The row keeps the name as it stands, and the closing text mentions it once
                    // however many rows use it.
                    r.absent << ref.name;
                }
            }
            parts << p;
        }

        Target target(*db);
        const QString message = contents.message();
        Clashes clashes;
        if (target.hasMessage(message)) clashes.message = message;
        QSet<QString> same; // component messages stored already exactly so: nothing to do
        for (const QStringList &p : parts) {
            const auto stored = target.part(p.at(1));
            if (!stored) continue;
            // Only a row that differs in some column is a clash. An identical one is remembered
            // and skipped when inserting, or its title would be stored twice.
            if (*stored == p)
                same.insert(p.at(1));
            else
                clashes.parts << p.at(1);
        }
        // The question is asked only when something clashes. Otherwise Overwrite is harmless, as
        // the lists it deletes from are empty.
        const Clash choice = clashes.any() ? decide(clashes) : Clash::Overwrite;
        if (choice == Clash::Cancel) {
            r = ImportResult{};
            r.status = Status::Cancelled;
            r.text = QStringLiteral("読み込みを中止しました(何も変更していません)");
            return r;
        }

        r.message = message;
        QHash<QString, QString> titles; // pack title -> stored title
        if (choice == Clash::Rename) {
            if (!clashes.message.isEmpty()) {
                r.message =
                    freeName(message, [&](const QString &n) { return target.hasMessage(n); });
                r.renamed << message + QStringLiteral(" → ") + r.message;
            }
            // A new title must be free in the pack as well. If the pack holds "A" and "A(2)" and
            // "A" clashes, "A" becomes "A(3)" at the earliest.
            QSet<QString> inPack;
            for (const QStringList &p : parts)
                inPack.insert(p.at(1));
            for (const QString &t : clashes.parts) {
                const QString renamed = freeName(t, [&](const QString &n) {
                    return inPack.contains(n) || target.part(n).has_value();
                });
                // Keeps a later clash from choosing the same new title.
                inPack.insert(renamed);
                titles.insert(t, renamed);
                r.renamed << t + QStringLiteral(" → ") + renamed;
            }
        }

        // Declared outside the transaction so that an exception from the rows also removes the
        // files. Files come first, so that committed rows do not name a file still to be written.
        WrittenFiles files(mediaDir);
        if (std::any_of(plan.cbegin(), plan.cend(), [](const MediaPlan &p) { return p.write; }))
            files.makeFolder();
        for (const Media &m : contents.media) {
            const MediaPlan &p = plan.value(m.name);
            if (p.write) files.write(p.name, m.data);
        }

        db->transaction([&] {
            if (choice == Clash::Overwrite) {
                // All old steps go, since the new message may have fewer of them and leftovers
                // would mix with it.
                if (!clashes.message.isEmpty())
                    db->exec(QStringLiteral("DELETE FROM ") + T_MES +
                                 QStringLiteral(" WHERE trim(ｸﾞﾙｰﾌﾟ) = ? ;"),
                             {message});
                for (const QString &t : clashes.parts)
                    db->exec(QStringLiteral("DELETE FROM ") + T_PARTS +
                                 QStringLiteral(" WHERE trim(ﾀｲﾄﾙ) = ? ;"),
                             {t});
            }
            Statement insertPart = db->prepare(schema::insertInto(T_PARTS, schema::partsColumns()));
            for (QStringList p : parts) {
                if (same.contains(p.at(1))) continue;
                // A title without an entry maps to itself, so only renamed components change.
                p[1] = titles.value(p.at(1), p.at(1));
                insertPart.exec(QVariantList(p.cbegin(), p.cend()));
            }
            Statement insertStep = db->prepare(schema::insertInto(T_MES, schema::messageColumns()));
            for (QStringList s : contents.steps) {
                s = trimmed(s);
                s[1] = r.message;
                // The steps use the same map as the components; otherwise they would point at the
                // component already stored under the old title.
                s[3] = titles.value(s.at(3), s.at(3));
                insertStep.exec(QVariantList(s.cbegin(), s.cend()));
            }
        });
        files.keep();
        // Lists only files created by this import, not those found in place already.
        for (const QString &name : files.names())
            r.written << QString::fromUtf16(kMediaFolder) + u'/' + name;
    } catch (const SqlError &e) {
        // The addition that nothing was changed is true here because the exception has already
        // left the transaction and destroyed files before this handler runs.
        return fail(databaseFailureText(e.text()) + QStringLiteral("\r\n(何も変更していません)"));
    } catch (const FileFailure &e) {
        return fail(e.text + QStringLiteral("\r\n(何も変更していません)"));
    }
    r.status = Status::Imported;
    r.text = closingText(r);
    return r;
}

} // namespace vlq::pack
