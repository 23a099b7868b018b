// Writing a message of the database, with its media, into a new pack file.
#include "db/Pack.h"

#include "db/Database.h"
#include "db/FailureText.h"
#include "db/Messages.h"
#include "db/PackText.h"
#include "db/Schema.h"
#include "db/Tables.h"
#include "platform/MediaFile.h"
#include "platform/Runtime.h"
#include "platform/TextRules.h"
#include "platform/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <cerrno>
#include <unistd.h>

namespace vlq::pack {

namespace {

// Carries the finished message for the user. It is thrown by the helpers below and caught in
// exportMessage, which returns the reason as the error text of its result.
struct Failed
{
    QString reason;
};

// The name a file gets in the pack: the last part of the path as the row names
// it (a folder of this machine means nothing elsewhere), with the characters that
// some file system refuses made "_".
QString packName(const QString &path)
{
    // Both separators count, whichever system wrote the row. With neither, both searches give -1,
    // cut + 1 is 0 and the whole path is the name; "C:\img\a.jpg" gives "a.jpg".
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QString name = trimBlanks(path.mid(cut + 1));
    for (QChar &c : name) {
        // The apostrophe and the bar are replaced as well: exportMessage writes this name back
        // into the row, and hasForbidden would otherwise stop the export because of it.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u":*?\"<>|'").contains(c))
            c = u'_';
    }
    // A path that ends in a separator leaves nothing, and "." or ".." would name a folder instead
    // of a file.
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        name = QStringLiteral("_");
    return name;
}

// Reads the media files of the rows and gives each distinct content under a base name one entry in
// media. A path is looked up first, then its name and hash, so rows that share a file share its
// entry.
class MediaCollector
{
public:
    explicit MediaCollector(QString folder) : m_folder(std::move(folder)) {}

    // The name the pack gives the file the row names; empty when it cannot be read.
    QString add(const QString &rowPath)
    {
        // A relative path counts from the folder of the database, not from the working directory
        // of the process.
        const QString path = QFileInfo(rowPath).isRelative()
                                 ? QDir(m_folder).absoluteFilePath(rowPath)
                                 : QDir::cleanPath(rowPath);
        // A path read before returns its name at once; the file is neither read nor counted again.
        if (const auto it = m_byPath.constFind(path); it != m_byPath.cend()) return *it;
        FileStamp stamp;
        const auto file = openRegularFile(path, &stamp);
        if (!file) return {};
        m_bytes += stamp.size;
        // The size is added before the data is read, so a file that breaks the limit is never
        // loaded. This ends the whole export, while an unreadable file only gives an empty name.
        if (m_bytes > kMaxPackBytes)
            throw Failed{QStringLiteral("ﾌｧｲﾙが大きすぎるため書き出せません(合わせて%1MBまで)")
                             .arg(kMaxPackBytes / (1024 * 1024))};
        Media m;
        m.data = file->readAll();
        // The file changed its length between opening and reading, so it is treated as one that
        // cannot be read.
        if (m.data.size() != stamp.size) return {};
        if (m.data.isNull()) m.data = QByteArray(""); // an empty file is an empty blob, not NULL
        m.sha256 = sha256Hex(m.data);
        const QString base = packName(rowPath);
        QString name;
        // Tries numbers until a name is unused or already stands for the same content. Two
        // different files called a.jpg in two folders get two names; a third with the bytes of the
        // first gets the first name.
        for (int n = 1;; ++n) {
            name = numbered(base, n);
            const auto same = m_byName.constFind(name);
            if (same == m_byName.cend()) {
                m.name = name;
                // The size before the append is the index the new entry will have, so this line
                // has to stay ahead of the append.
                m_byName.insert(name, int(media.size()));
                media.append(std::move(m));
                break;
            }
            if (media.at(*same).sha256 == m.sha256) break; // the same file from another path
        }
        m_byPath.insert(path, name);
        return name;
    }

    // m_byName holds indexes into this list, so entries may only be appended while collecting goes
    // on.
    QList<Media> media;

private:
    QString m_folder;
    QHash<QString, QString> m_byPath;
    QHash<QString, int> m_byName;
    long long m_bytes = 0;
};

QString programVersion()
{
    return QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
}

// Fills a new, empty database file. The reader checks the application id, the table names and the
// columns written here, so a change on this side needs the same change in the reader. A SqlError
// goes up to write().
void writeTables(Database &db, const Contents &c)
{
    // A constant of the format, not a value: the engine takes no parameter here.
    db.exec(QStringLiteral("PRAGMA application_id = %1 ;").arg(kApplicationId));
    db.transaction([&] {
        db.exec(schema::createTable(headerTable(), headerColumns()));
        db.exec(schema::createTable(T_MES, schema::messageColumns()));
        db.exec(schema::createTable(T_PARTS, schema::partsColumns()));
        db.exec(QStringLiteral("CREATE TABLE ") + mediaTable() +
                QStringLiteral(" ( name TEXT, sha256 TEXT, data BLOB ) ;"));
        // The format number is stored as text because the reader's checkTypes demands text in each
        // header column.
        db.exec(schema::insertInto(headerTable(), headerColumns()),
                {QString::number(c.format), c.program, c.written});
        Statement step = db.prepare(schema::insertInto(T_MES, schema::messageColumns()));
        // Values are bound by position, so each row must keep the order of messageColumns(); the
        // parts below depend on partsColumns() in the same way.
        for (const QStringList &s : c.steps)
            step.exec(QVariantList(s.cbegin(), s.cend()));
        Statement part = db.prepare(schema::insertInto(T_PARTS, schema::partsColumns()));
        for (const QStringList &p : c.parts)
            part.exec(QVariantList(p.cbegin(), p.cend()));
        Statement media = db.prepare(schema::insertInto(mediaTable(), mediaColumns()));
        for (const Media &m : c.media)
            media.exec({m.name, m.sha256, m.data});
    });
}

// Gives the finished file its name; without replace, never over an existing file.
void place(const QString &temp, const QString &packFile, bool replace)
{
    // link and rename both need the two names on one file system, which write() ensures by making
    // the temporary file in the target's folder. link fails when the name exists, so a file that
    // appears after the check in exportMessage is still not overwritten.
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(packFile);
    if (replace) {
        if (::rename(from.constData(), to.constData()) == 0) return;
    } else if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return;
    } else if (errno == EEXIST) {
        throw Failed{QStringLiteral("%1はすでにあります").arg(QFileInfo(packFile).fileName())};
    }
    throw Failed{withDetail(QStringLiteral("%1を作れません").arg(QFileInfo(packFile).fileName()),
                            QString::fromLocal8Bit(std::strerror(errno)))};
}

// Builds the pack under a temporary name and names it only when complete, so a half-written file
// never stands under the name of the pack.
void write(const Contents &c, const QString &packFile, bool replace)
{
    const QFileInfo target(packFile);
    QString temp;
    {
        QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                            QStringLiteral(".XXXXXX"));
        // The file has to outlive this object, which only reserves a unique name. From here on it
        // is removed by the handlers below.
        file.setAutoRemove(false);
        if (!file.open())
            throw Failed{withDetail(QStringLiteral("%1を作れません").arg(target.fileName()),
                                    file.errorString())};
        // QTemporaryFile creates files that only the owner can access; a pack is meant to be
        // readable by others too.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
        temp = file.fileName();
    }
    try {
        {
            // The inner block closes the database before place() names the file, so the engine has
            // finished with it by then.
            QString error;
            auto db = Database::open(temp, &error);
            if (!db) throw SqlError(error);
            writeTables(*db, c);
        }
        place(temp, packFile, replace);
    } catch (const SqlError &e) {
        QFile::remove(temp);
        // Turned into Failed so that exportMessage reports trouble with the pack; its own SqlError
        // handler words failures of the source database.
        throw Failed{withDetail(QStringLiteral("%1を作れません").arg(target.fileName()), e.text())};
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
}

bool hasForbidden(const QList<QStringList> &rows)
{
    for (const QStringList &row : rows) {
        for (const QString &v : row) {
            if (v.contains(u'\'') || v.contains(u'|')) return true;
        }
    }
    return false;
}

} // namespace

// Reads all rows and media into memory, closes the database and only then writes the pack.
// Components or files that cannot be found are listed in the result and do not stop the export.
ExportResult exportMessage(const QString &databaseFile, const QString &message,
                           const QString &packFile, const ExportOptions &options)
{
    ExportResult r;
    const QString name = trimBlanks(message);
    try {
        if (!options.replace && QFileInfo::exists(packFile))
            throw Failed{QStringLiteral("%1はすでにあります").arg(QFileInfo(packFile).fileName())};
        // Not even a caller who asked may put a pack in the database's place.
        if (QFileInfo(packFile).canonicalFilePath() ==
                QFileInfo(databaseFile).canonicalFilePath() &&
            QFileInfo::exists(packFile))
            throw Failed{
                // canonicalFilePath follows links, so another path to the database is recognised
                // too. It is empty for a file that does not exist; the exists test keeps two such
                // empty results from counting as a match.
                QStringLiteral("%1には書き出せません").arg(QFileInfo(packFile).fileName())};
        QString error;
        auto db = Database::open(databaseFile, &error);
        if (!db)
            throw Failed{withDetail(
                QFileInfo(databaseFile).fileName() + QStringLiteral("がありません"), error)};
        Contents c;
        c.program = programVersion();
        c.written = runtime().wallClock().toString(Qt::ISODate);
        const QList<QStringList> steps = db->selectTexts(
            schema::selectColumns(schema::messageColumns()) + QStringLiteral(" FROM ") + T_MES +
                QStringLiteral(" WHERE trim(ｸﾞﾙｰﾌﾟ) = ? ORDER BY 順番 ;"),
            {name});
        if (steps.isEmpty())
            throw Failed{QStringLiteral("ﾒｯｾｰｼﾞ<%1>がありません").arg(text::shownName(name))};
        // The reader refuses packs above the same limit, so this is settled before any media is
        // read.
        if (steps.size() > kMaxSteps)
            throw Failed{
                QStringLiteral("構成が多すぎます(%1件､%2件まで)").arg(steps.size()).arg(kMaxSteps)};
        QStringList titles;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            QStringList s;
            for (const QString &v : steps.at(i))
                s << trimBlanks(v);
            // checkSteps in the reader compares each step with orderText of its position, so
            // stored orders 1, 3 and 7 become those of positions 0, 1 and 2.
            s[2] = orderText(i); // the pack numbers its steps without gaps
            // A component used by several steps is exported once; the reader refuses a title that
            // occurs twice.
            if (!titles.contains(s.at(3))) titles << s.at(3);
            c.steps << s;
        }
        MediaCollector media(QFileInfo(databaseFile).absolutePath());
        for (const QString &title : titles) {
            const QList<QStringList> rows = db->selectTexts(
                schema::selectColumns(schema::partsColumns()) + QStringLiteral(" FROM ") + T_PARTS +
                    QStringLiteral(" WHERE trim(ﾀｲﾄﾙ) = ? ;"),
                {title});
            if (rows.isEmpty()) {
                // The step keeps naming this component. The reader accepts that, since it refuses
                // only components that no step names.
                r.missingParts << title;
                continue;
            }
            QStringList p;
            for (const QString &v : rows.first())
                p << trimBlanks(v);
            for (const MediaReference &ref : mediaReferences(p)) {
                const QString inPack = media.add(ref.name);
                if (inPack.isEmpty() && !r.missing.contains(ref.name)) r.missing << ref.name;
                // Even an unreadable file loses its folder in the row; the import then lists the
                // bare name as absent.
                p[ref.column] = inPack.isEmpty() ? packName(ref.name) : inPack;
            }
            c.parts << p;
        }
        db.reset();
        // The program's own reader would refuse such a pack.
        if (hasForbidden(c.steps) || hasForbidden(c.parts))
            throw Failed{QStringLiteral("ANKの(')又は(|)を含むﾃﾞｰﾀがあるため書き出せません")};
        c.media = media.media;
        write(c, packFile, options.replace);
        r.ok = true;
        r.steps = int(c.steps.size());
        r.parts = int(c.parts.size());
        r.media = int(c.media.size());
    } catch (const Failed &f) {
        // Drops the lists gathered before the failure, so the caller gets only the reason.
        r = ExportResult{};
        r.error = f.reason;
    } catch (const SqlError &e) {
        r = ExportResult{};
        r.error = databaseFailureText(e.text());
    }
    return r;
}

} // namespace vlq::pack
