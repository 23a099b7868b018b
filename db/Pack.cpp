/*
 * Supplies the naming rules of a pack and the dialog steps around export and import. An export
 * goes from the chosen file through the replacement question to exportMessage, and exportReport
 * puts its result into words. An import goes to importPack, which is handed askClash to call when
 * names clash. A cancelled file box ends the run before either is reached. Other helpers gather
 * media names from component rows, test whether a name can stand as a bare file name, and number
 * names that would collide.
 */
#include "db/Pack.h"

#include "db/PackText.h"
#include "db/Schema.h"
#include "platform/Dialogs.h"
#include "platform/TextRules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vlq::pack {

QString headerTable()
{
    return QStringLiteral("header");
}

QStringList headerColumns()
{
    return {QStringLiteral("format"), QStringLiteral("program"), QStringLiteral("written")};
}

QString mediaTable()
{
    return QStringLiteral("media");
}

QStringList mediaColumns()
{
    return {QStringLiteral("name"), QStringLiteral("sha256"), QStringLiteral("data")};
}

QString Contents::message() const
{
    // A pack holds one message, so the name in its first step stands for all of them.
    return steps.isEmpty() ? QString() : trimBlanks(steps.first().value(1));
}

// Takes a row in the column order of partsColumns. An item counts as a picture only while its flag
// is "1"; the sound has no flag, so any text there that is not blank counts. A name used twice is
// listed twice, each time with its own column.
QList<MediaReference> mediaReferences(const QStringList &partRow)
{
    static const QStringList cols = schema::partsColumns();
    static const int sound = int(cols.indexOf(QStringLiteral("音")));
    QList<MediaReference> out;
    for (int i = 0; i < 20; ++i) {
        const int item = int(cols.indexOf(schema::itemColumn(i)));
        const int flag = int(cols.indexOf(schema::pictureColumn(i)));
        if (trimBlanks(partRow.value(flag)) != QStringLiteral("1")) continue;
        const QString name = trimBlanks(partRow.value(item));
        if (!name.isEmpty()) out.append({item, name});
    }
    const QString soundName = trimBlanks(partRow.value(sound));
    if (!soundName.isEmpty()) out.append({sound, soundName});
    return out;
}

QString fileNameFault(const QString &name)
{
    const QString shown = text::shownName(name);
    if (name.isEmpty()) return QStringLiteral("ﾌｧｲﾙ名がありません");
    // Absolute paths are tested before separators, so that /a/b is called absolute and not merely
    // a name with a folder.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (name.startsWith(u'/') || name.startsWith(u'\\') || drive.match(name).hasMatch())
        return QStringLiteral("ﾌｧｲﾙ名<%1>は絶対ﾊﾟｽです").arg(shown);
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = name.split(separators);
    // A lone ".." is caught here as well as "../x.BMP", ahead of the general folder message.
    if (parts.contains(QStringLiteral("..")))
        return QStringLiteral("ﾌｧｲﾙ名<%1>は上位のﾌｫﾙﾀﾞ(..)を指しています").arg(shown);
    if (parts.size() > 1) return QStringLiteral("ﾌｧｲﾙ名<%1>にﾌｫﾙﾀﾞが含まれています").arg(shown);
    if (name == QStringLiteral(".")) return QStringLiteral("ﾌｧｲﾙ名<%1>は使用できません").arg(shown);
    for (const QChar c : name) {
        // The characters that one of the usual file systems refuses in a name.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u":*?\"<>|").contains(c))
            return QStringLiteral("ﾌｧｲﾙ名<%1>に使用できない文字があります").arg(shown);
    }
    // Names from mediaReferences are trimmed, so a name with outer blanks could never match one of
    // them.
    if (!name.isValidUtf16() || trimBlanks(name) != name)
        return QStringLiteral("ﾌｧｲﾙ名<%1>に使用できない文字があります").arg(shown);
    // The limit counts UTF-8 bytes: 85 half-width katakana at three bytes each make 255 and pass,
    // 86 make 258 and do not.
    if (name.toUtf8().size() > 255) return QStringLiteral("ﾌｧｲﾙ名<%1>が長すぎます").arg(shown);
    return {};
}

QString numbered(const QString &name, int n)
{
    if (n <= 1) return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place starts no extension: for n = 2, .BMP becomes .BMP(2), while a.b.BMP
    // becomes a.b(2).BMP.
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    return stem + QStringLiteral("(%1)").arg(n) + ext;
}

QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString exportReport(const QString &message, const QString &packFile, const ExportResult &r)
{
    if (!r.ok) return r.error;
    // Both values go in with one arg call, so a %2 inside the message's name stays as text and is
    // not filled with the file name.
    QString text = QStringLiteral("ﾒｯｾｰｼﾞ<%1>を%2に書き出しました")
                       .arg(message, QFileInfo(packFile).fileName());
    if (!r.missingParts.isEmpty())
        text += QStringLiteral("\r\n構成ﾒｯｾｰｼﾞがないため入れなかったもの: ") +
                text::shownList(r.missingParts);
    if (!r.missing.isEmpty())
        text +=
            QStringLiteral("\r\nﾌｧｲﾙが読めないため入れなかったもの: ") + text::shownList(r.missing);
    return text;
}

Clash askClash(const Clashes &clashes)
{
    QString text = QStringLiteral("次の名前はすでにあります");
    if (!clashes.message.isEmpty())
        text += QStringLiteral("\r\nﾒｯｾｰｼﾞ: ") + text::shownName(clashes.message);
    if (!clashes.parts.isEmpty())
        text += QStringLiteral("\r\n構成ﾒｯｾｰｼﾞ: ") + text::shownList(clashes.parts);
    const QStringList answers{QStringLiteral("上書き"), QStringLiteral("名前を変えて読み込む"),
                              QStringLiteral("中止")};
    // The case numbers are positions in `answers`, so the two must change together. Anything but
    // the first two answers cancels.
    switch (ChoiceBox(text, answers, QStringLiteral("読み込み"))) {
    case 0:
        return Clash::Overwrite;
    case 1:
        return Clash::Rename;
    default:
        return Clash::Cancel;
    }
}

ExportResult exportWithDialogs(const QString &databaseFile, const QString &message,
                               const QString &packFile, const ExportOptions &options)
{
    const ExportResult r = exportMessage(databaseFile, message, packFile, options);
    // A failed export is shown too, as exportReport then returns the error alone.
    MsgBox(exportReport(message, packFile, r));
    return r;
}

ImportResult importWithDialogs(const QString &packFile, const QString &databaseFile)
{
    const ImportResult r = importPack(packFile, databaseFile, askClash);
    // After 中止 the user knows already that nothing happened.
    if (r.status != ImportResult::Status::Cancelled) MsgBox(r.text);
    return r;
}

namespace {
QString packFilter()
{
    return QStringLiteral("ﾊﾟｯｸ (*%1)").arg(QString::fromUtf16(kExtension));
}

bool isPackName(const QString &file)
{
    return file.endsWith(QString::fromUtf16(kExtension), Qt::CaseInsensitive);
}
} // namespace

QString suggestedFileName(const QString &message)
{
    QString name = trimBlanks(message);
    for (QChar &c : name) {
        // One character becomes one underscore: A/B:1 gives A_B_1.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    }
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        name = QStringLiteral("message");
    return name + QString::fromUtf16(kExtension);
}

std::optional<ExportResult> exportToChosenFile(const QString &databaseFile, const QString &message)
{
    const QString start =
        QFileInfo(databaseFile).absoluteDir().filePath(suggestedFileName(message));
    std::optional<QString> file =
        FileName(FileBox::Save, QStringLiteral("書き出し"), start, packFilter());
    if (!file || file->isEmpty()) return std::nullopt;
    // The extension goes on before the existence test, so that the test sees the final name:
    // typing abc still brings the question when abc.vlqpack is there.
    if (!isPackName(*file)) *file += QString::fromUtf16(kExtension);
    ExportOptions options;
    if (QFileInfo::exists(*file)) {
        if (MsgBox(QStringLiteral("%1はすでにあります｡置き換えますか?")
                       .arg(text::shownName(QFileInfo(*file).fileName())),
                   Buttons::OkCancel, QStringLiteral("書き出し")) != Answer::Ok)
            return std::nullopt;
        options.replace = true;
    }
    return exportWithDialogs(databaseFile, message, *file, options);
}

std::optional<ImportResult> importChosenFile(const QString &databaseFile)
{
    const std::optional<QString> file =
        FileName(FileBox::Open, QStringLiteral("読み込み"), QFileInfo(databaseFile).absolutePath(),
                 packFilter());
    if (!file || file->isEmpty()) return std::nullopt;
    return importWithDialogs(*file, databaseFile);
}

QStringList droppedPacks(const QList<QUrl> &urls)
{
    QStringList files;
    for (const QUrl &url : urls) {
        // One unsuitable item discards the names gathered so far, so a caller gets the whole drop
        // or nothing.
        if (!url.isLocalFile() || !isPackName(url.toLocalFile())) return {};
        files << url.toLocalFile();
    }
    return files;
}

} // namespace vlq::pack
