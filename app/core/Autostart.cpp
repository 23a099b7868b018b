/*
 * Writes or removes the desktop entry that starts the program at login. setAutostart builds the
 * file with autostartEntry, which quotes the program and its arguments one by one and then escapes
 * the whole line for the file.
 */
#include "app/core/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vlq {

QString autostartEntryPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rules have a relative path ignored, so it falls back to ~/.config like an unset
    // variable.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/velquin.desktop");
}

namespace {
// A string value escapes its backslashes and line ends; a field code would be a %.
QString stringValue(const QString &s)
{
    QString out;
    for (const QChar c : s) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}
} // namespace

QString execArgument(const QString &arg)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument needs quotes or it would vanish from the line.
    bool quote = arg.isEmpty();
    for (const QChar c : arg)
        quote = quote || reserved.contains(c);
    QString out;
    for (const QChar c : arg) {
        // A single % would begin a field code: /a b/5% becomes "/a b/5%%" with its quotes.
        if (c == u'%')
            out += QStringLiteral("%%");
        else if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            out += u'\\' + QString(c);
        else
            out += c;
    }
    return quote ? u'"' + out + u'"' : out;
}

QString autostartEntry(const StartedAs &how)
{
    QStringList exec{execArgument(how.program)};
    for (const QString &a : how.args)
        exec << execArgument(a);
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Velquin\n"
                                  "Comment=Velquin at login\nIcon=velquin\nTerminal=false\n");
    // Two layers, undone by the reader in reverse: a backslash in an argument is doubled by
    // execArgument and again by stringValue, so the file holds four.
    text += QStringLiteral("Exec=") + stringValue(exec.join(u' ')) + u'\n';
    if (how.args.isEmpty()) text += QStringLiteral("Path=") + stringValue(how.folder) + u'\n';
    return text;
}

bool setAutostart(bool on, const StartedAs &how, QString *error)
{
    const QString path = autostartEntryPath();
    if (!on) {
        QFile f(path);
        // No entry to remove counts as success.
        if (f.exists() && !f.remove()) {
            if (error) *error = f.errorString();
            return false;
        }
        return true;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error) *error = QStringLiteral("cannot make the folder");
        return false;
    }
    // QSaveFile replaces the old entry at commit(), so a failed write leaves it as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(autostartEntry(how).toUtf8()) < 0 || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace vlq
