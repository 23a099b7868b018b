#pragma once

// A message as one file (.vlqpack) for giving it to someone else: an SQLite
// file with a header, the message's steps, the component messages they name,
// and every picture and sound those name as a blob. The README gives the format.
//
// Export reads a database and its media; import reads a pack, which comes from
// someone else and is checked whole before anything is written, then adds its
// rows in one transaction and its media to media/ beside the database.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace vlq::pack {

inline constexpr int kFormat = 1;
inline constexpr long long kMaxPackBytes = 512LL * 1024 * 1024;
inline constexpr int kMaxSteps = 10000;
// "VLQP": marks the file as a pack for the engine and for file(1).
inline constexpr int kApplicationId = 0x564C5150;
inline constexpr char16_t kExtension[] = u".vlqpack";
// The folder beside the database that imported media go into.
inline constexpr char16_t kMediaFolder[] = u"media";

// The tables of a pack. Steps and component messages keep the database's own
// table and column names; header and media have their own.
QString headerTable();
QStringList headerColumns();
QString mediaTable();
QStringList mediaColumns();

struct Media
{
    QString name;   // a bare file name, as the pack's rows name it
    QString sha256; // lower-case hex
    QByteArray data;
};

// What a pack holds, read and checked.
struct Contents
{
    int format = kFormat;
    QString program;          // version of the program that wrote it
    QString written;          // local time, ISO 8601
    QList<QStringList> steps; // columns of the message table, in order of 順番
    QList<QStringList> parts; // columns of the component messages
    QList<Media> media;

    QString message() const; // ｸﾞﾙｰﾌﾟ of the steps
};

// The names of the media files a component message row names, by column: the
// picture items (their flag "1") and the sound. Empty names are left out.
struct MediaReference
{
    int column;
    QString name;
};
QList<MediaReference> mediaReferences(const QStringList &partRow);

// Empty when the name can be a file's name in media/ on any system: no folder
// part, not "." or "..", no character that a file system refuses, at most 255
// bytes; else why not, in the program's words.
QString fileNameFault(const QString &name);

QString sha256Hex(const QByteArray &data);

// "x.BMP", "x(2).BMP", "x(3).BMP", ...: the n-th name for files of one name, on
// export and on import alike.
QString numbered(const QString &name, int n);

// ---- export

struct ExportResult
{
    bool ok = false;
    QString error;            // !ok: why, in the program's words; nothing was written
    QStringList missing;      // media files the rows name that could not be read (left out)
    QStringList missingParts; // component messages the steps name that do not exist
    int steps = 0;
    int parts = 0;
    int media = 0;
};

struct ExportOptions
{
    bool replace = false; // an existing pack file is replaced (asked before, by the caller)
};

// Writes the message of the database into a new pack file. Relative media paths
// are found beside the database. The file appears whole or not at all.
ExportResult exportMessage(const QString &databaseFile, const QString &message,
                           const QString &packFile, const ExportOptions &options = {});

// The closing words of an export: what was written and what was left out.
QString exportReport(const QString &message, const QString &packFile, const ExportResult &r);

// ---- reading a pack from someone else

struct ReadResult
{
    std::optional<Contents> contents;
    QString refusal; // when refused: why, in the program's words
};

// Reads and checks a pack without changing it: opened read-only, no journal.
ReadResult readPack(const QString &packFile);

// ---- import

enum class Clash { Overwrite, Rename, Cancel };

// Names of the pack that the database holds already with other contents.
struct Clashes
{
    QString message;   // the message's name, when the database has one of that name
    QStringList parts; // component messages whose titles exist with other values
    bool any() const { return !message.isEmpty() || !parts.isEmpty(); }
};

// Decides what to do with the clashes; called before anything is written.
using ClashDecider = std::function<Clash(const Clashes &)>;

struct ImportResult
{
    enum class Status { Imported, Refused, Cancelled, Failed };
    Status status = Status::Failed;
    QString text;        // the closing words or why not, in the program's words
    QString message;     // the message's name in the database (renamed, when it was)
    QStringList renamed; // "old → new" for each name that was changed
    QStringList absent;  // media files the rows name that the pack does not hold
    QStringList written; // media files written into media/ (paths relative to the database)
};

// Adds the pack's message to the database: checks the pack, asks decide when names
// clash, writes the media into media/ beside the database and every row in one
// transaction. Nothing is written when the pack is refused or the answer is Cancel;
// a failure half-way takes back the files written.
ImportResult importPack(const QString &packFile, const QString &databaseFile,
                        const ClashDecider &decide);
ImportResult importContents(const Contents &contents, const QString &databaseFile,
                            const ClashDecider &decide);

// The question of a clash through the dialog service (上書き / 名前を変えて読み込む /
// 中止); a box closed without an answer cancels.
Clash askClash(const Clashes &clashes);

// What the window calls (its menu, a pack dropped on it): export or import with
// the question and the closing words through the dialog service. The import's
// result names the message as stored, for the window to choose it.
ExportResult exportWithDialogs(const QString &databaseFile, const QString &message,
                               const QString &packFile, const ExportOptions &options = {});
ImportResult importWithDialogs(const QString &packFile, const QString &databaseFile);

// The window's menu: the file asked for through the dialog service (a pack named
// after the message, in the database's folder; an existing file replaced only when
// the user says so), then as above. nullopt when the user cancelled the file box or
// the replacement.
std::optional<ExportResult> exportToChosenFile(const QString &databaseFile, const QString &message);
std::optional<ImportResult> importChosenFile(const QString &databaseFile);

// A file name for the message's pack: the characters a file name may not hold as "_".
QString suggestedFileName(const QString &message);
// The local pack files of a drop; empty when any of them is something else.
QStringList droppedPacks(const QList<QUrl> &urls);

} // namespace vlq::pack
