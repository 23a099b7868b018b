// Picture items of 12 megapixels: how long each is actually on screen and how late
// it comes, the display's memory for a message of 20 of them, and the picture size
// window opened by a double click on such a file; each beside its bare baseline
// (text items of the same message, QImageReader decoding the same files alone).
//
// Every figure comes from a child process of its own (this program run again with
// --child), so that each peak of memory belongs to one case. The display runs in
// real time on DISPLAY when there is one (e.g. an Xvfb, see on_xvfb.sh), else
// offscreen.
//
// Usage: bench_pictures [items]   (items shown per display case, default 60: three
//                                  rounds of the 20 pictures)

#include "BenchSupport.h"
#include "platform/qt/ScreenConnection.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace vlq;
using namespace vlq::bench;

namespace {

// Files written, items in the played message and files in one decode round are this same count;
// pictureName has room for two digits.
constexpr int kPictures = 20;
constexpr int kWidthPx = 4000, kHeightPx = 3000;
// Milliseconds the display figures are judged against: the first is the target for the time on
// screen, the second is taken off the gap between a hide and the next show. Neither is handed to
// addBenchMessage here, so the message it makes has to run with the same two values, or the errors
// shift by the difference.
constexpr double kShowTime = 100, kShowInterval = 200;
// Shown at the size of the sample picture (W_絵01 × H_絵01 of Velquin_100).
const QString kShownWidth = QStringLiteral("5535"), kShownHeight = QStringLiteral("4200");
// childSizeWindow takes picture run % kPictures, so ten runs open ten different files.
constexpr int kSizeWindowRuns = 10;

// Pads to two digits, so 7 gives P07.BMP. The writer, the decoder, the item overrides and the
// lookup in the file list build the name here and so agree on it.
QString pictureName(int i)
{
    return QStringLiteral("P%1.BMP").arg(i, 2, 10, QChar(u'0'));
}

// Twenty different pictures, so that none is the same file as another.
bool writePictures(const QString &dir)
{
    // One buffer of 36 MB (4000 x 3000 pixels of three bytes) serves for every file; each pass
    // overwrites every pixel before saving.
    QImage image(kWidthPx, kHeightPx, QImage::Format_RGB888);
    for (int i = 0; i < kPictures; ++i) {
        for (int y = 0; y < kHeightPx; ++y) {
            uchar *line = image.scanLine(y);
            for (int x = 0; x < kWidthPx; ++x) {
                // The picture number shifts the pattern, and the mask wraps it to a byte: x = 250
                // in picture 1 gives 263 & 0xff = 7. Since 13 * 19 = 247 stays below 256, the
                // first byte of pixel (0, 0) alone already differs between any two of the twenty.
                line[3 * x] = uchar((x + 13 * i) & 0xff);
                line[3 * x + 1] = uchar((y + 29 * i) & 0xff);
                line[3 * x + 2] = uchar(((x ^ y) + 7 * i) & 0xff);
            }
        }
        if (!image.save(dir + u'/' + pictureName(i), "BMP")) return false;
    }
    return true;
}

// The shown size in pixels at 96 dpi (15 twips a pixel).
const QSize kShownPx(5535 / 15, 4200 / 15);

// What decodeMs asks the reader for. ShownPart and Scaled both aim at 369 x 280 pixels (5535 / 15
// by 4200 / 15), the one by cutting, the other by shrinking.
enum class Decode { Whole, ShownPart, Scaled };

// What PictureBox::loadPicture does with a file, without anything around it; or
// only the part the picture box shows (its top-left corner), or the whole picture
// scaled to the box.
double decodeMs(const QString &path, Decode how = Decode::Whole)
{
    // Started before the file is opened, so that opening and recognising the format count as well.
    // A file that cannot be opened or decoded gives -1 instead of a time.
    QElapsedTimer t;
    t.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    QImageReader reader(&file);
    // The format is told from the bytes of the file; its suffix plays no part.
    reader.setDecideFormatFromContent(true);
    if (how == Decode::ShownPart) reader.setClipRect(QRect(QPoint(0, 0), kShownPx));
    if (how == Decode::Scaled) reader.setScaledSize(kShownPx);
    const QImage image = reader.read();
    return image.isNull() ? -1 : double(t.nsecsElapsed()) / 1e6;
}

// Writes one line of the form runChild reads back: a key, then the values, parted by spaces. The
// key must therefore be a single word. With no values the key stands alone, and runChild skips
// such a line.
void emitList(const char *key, const std::vector<double> &values)
{
    std::printf("%s", key);
    for (double v : values)
        std::printf(" %.4f", v);
    std::printf("\n");
}

// To be called after the work of a child, so that the peak covers it.
void emitMemory()
{
    const Memory m = memoryNow();
    std::printf("resident %.2f\npeak %.2f\n", m.residentMiB, m.peakMiB);
}

// ---- the children

int childDecode(const QString &dir, Decode how)
{
    // Two rounds over the files give 40 times. decodeMs drops its image before it returns, so the
    // peak reflects one decoded picture at a time, not the sum of them.
    std::vector<double> ms;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kPictures; ++i)
            ms.push_back(decodeMs(dir + u'/' + pictureName(i), how));
    emitList("decode", ms);
    emitMemory();
    return 0;
}

// Plays component message BENCH (20 pictures or 20 texts) until `items` items went.
int childDisplay(QApplication &app, const QString &dir, bool pictures, int items)
{
    // The database is made in the current directory, so this case gets a fresh one in a folder of
    // its own. As the directory changes here, dir has to be an absolute path for the pictures to
    // be found.
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    if (!makeDatabase()) return 1;
    QHash<QString, QString> overrides;
    if (pictures) {
        for (int i = 0; i < kPictures; ++i) {
            // Item fields are numbered from 00: for i = 3 the path goes to ﾒｯｾｰｼﾞ03, the mark 1 to
            // 絵03 and the size to W_絵03 and H_絵03. For the text case the overrides stay empty.
            const QString nn = QStringLiteral("%1").arg(i, 2, 10, QChar(u'0'));
            overrides.insert(QStringLiteral("ﾒｯｾｰｼﾞ") + nn, dir + u'/' + pictureName(i));
            overrides.insert(QStringLiteral("絵") + nn, QStringLiteral("1"));
            overrides.insert(QStringLiteral("W_絵") + nn, kShownWidth);
            overrides.insert(QStringLiteral("H_絵") + nn, kShownHeight);
        }
    }
    addBenchMessage(overrides);

    std::vector<double> shows, hides;
    Memory playing;
    // Stamps each show and each hide in a list of its own. shows[i] and hides[i] belong to the
    // same item as long as the two alternate, beginning with a show; the sums after the loop rest
    // on that.
    onItem([&](bool shown) {
        (shown ? shows : hides).push_back(monoMs());
        // The test for equality lets the memory be taken and the quit be posted once, even if
        // further items are hidden before the loop ends. The quit waits for the next turn of the
        // loop, so this callback returns to the display first.
        if (int(hides.size()) == items) {
            playing = memoryNow(); // while the display still holds what it holds
            QTimer::singleShot(0, &app, [] { QCoreApplication::quit(); });
        }
    });
    // Posted, so that the display starts inside app.exec() and its events are served from the
    // beginning.
    QTimer::singleShot(0, &app, [] { startDisplay(); });
    app.exec();
    stopDisplay();

    std::vector<double> onScreen, late;
    // With shows at 0 and 300 and a hide at 101, the first item was on screen for 101 ms and the
    // next came 300 - 101 - 200 = -1 ms late, that is, early. An item still showing at the end has
    // no hide and is left out, and the last one has lateness only if another show followed.
    for (std::size_t i = 0; i < hides.size() && i < shows.size(); ++i) {
        onScreen.push_back(hides[i] - shows[i]);
        if (i + 1 < shows.size()) late.push_back(shows[i + 1] - hides[i] - kShowInterval);
    }
    emitList("onscreen", onScreen);
    emitList("late", late);
    // These are the figures taken at the last counted hide; emitMemory would read them anew after
    // stopDisplay.
    std::printf("resident %.2f\npeak %.2f\n", playing.residentMiB, playing.peakMiB);
    // Goes to stderr, which the parent passes through, since stdout is parsed as figures.
    if (!dialogTexts().isEmpty())
        std::fprintf(stderr, "boxes shown: %s\n", qUtf8Printable(dialogTexts().join(u'/')));
    return 0;
}

// Double clicks on a picture file in the file choice until the size window shows it.
int childSizeWindow(const QString &dir)
{
    QDir::setCurrent(dir); // the file choice opens beside the database
    if (!makeDatabase()) return 1;
    std::vector<double> open, decode;
    for (int run = 0; run < kSizeWindowRuns; ++run) {
        QListWidget *files = openPictureChoice();
        if (!files) {
            std::fprintf(stderr, "bench_pictures: the file choice did not open\n");
            return 1;
        }
        const QString name = pictureName(run % kPictures);
        const auto found = files->findItems(name, Qt::MatchExactly);
        if (found.isEmpty()) {
            std::fprintf(stderr, "bench_pictures: %s is not listed\n", qPrintable(name));
            return 1;
        }
        // Scroll first: visualItemRect gives a place in the viewport, which moves when the list
        // scrolls.
        files->scrollToItem(found.first());
        const QPoint at = files->visualItemRect(found.first()).center();
        // The measured span covers both mouse events and everything up to the picture being shown.
        const double t0 = monoMs();
        // A user's double click starts with a click.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
        // Serves events until the picture is there, for 30 seconds at most. The check below tells
        // success from running out of time; in the latter case the child fails and prints no
        // figures.
        while (!sizeWindowShowsPicture() && monoMs() - t0 < 30000)
            QCoreApplication::processEvents();
        open.push_back(monoMs() - t0);
        if (!sizeWindowShowsPicture()) {
            std::fprintf(stderr, "bench_pictures: the size window did not show %s (%s)\n",
                         qPrintable(name), qUtf8Printable(dialogTexts().join(u'/')));
            return 1;
        }
        // Closed before the baseline decode is timed, so that the window's closing falls into
        // neither figure.
        closeSizeWindow();
        // The baseline decodes the same file right after its own run, so both lists have one entry
        // for each run.
        decode.push_back(decodeMs(dir + u'/' + name));
    }
    closeFrame();
    // This case works in the folder of the pictures, which the children share, so it takes its
    // database away again.
    QFile::remove(dir + QStringLiteral("/Velquin.MDB"));
    emitList("sizewindow", open);
    emitList("decode", decode);
    return 0;
}

// ---- the parent

using Figures = std::map<std::string, std::vector<double>>;

// Runs this program as a child, waits for it without a time limit and appends its figures to out
// under their keys. On false, out is left as it was.
bool runChild(const QStringList &args, bool onDisplay, const QString &runtimeDir, Figures &out)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen is used when the case asks for it and also when there is no DISPLAY to show on.
    if (!onDisplay || qEnvironmentVariableIsEmpty("DISPLAY"))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("/proc/self/exe"), QStringList{QStringLiteral("--child")} + args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "bench_pictures: child %s failed\n", qPrintable(args.join(u' ')));
        return false;
    }
    // A line "onscreen 100.1 99.8" becomes out["onscreen"] = {100.1, 99.8}. Lines of fewer than
    // two words are skipped, among them the empty piece after the last line break; a value that is
    // not a number counts as 0.
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2) continue;
        std::vector<double> &v = out[words.first().toStdString()];
        for (qsizetype i = 1; i < words.size(); ++i)
            v.push_back(words.at(i).toDouble());
    }
    return true;
}

struct Stats
{
    double median = 0, p99 = 0, min = 0, max = 0;
};

// Takes a copy because it sorts. An empty list gives zeros. With an even count the median is the
// upper of the two middle values: v[20] of 40. The p99 goes by rank: for 60 values ceil(59.4) =
// 60, so index 59, the largest; below 100 values it equals the maximum.
Stats stats(std::vector<double> v)
{
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p99 = v[std::size_t(std::ceil(0.99 * double(v.size()))) - 1];
    s.min = v.front();
    s.max = v.back();
    return s;
}

// |value - target|, for the p99 of an error.
std::vector<double> errors(const std::vector<double> &v, double target)
{
    // Too short and too long weigh the same: 98.5 and 101.5 against 100 both give 1.5.
    std::vector<double> e;
    for (double x : v)
        e.push_back(std::abs(x - target));
    return e;
}

// A base of 0, as stats gives for an empty list, yields 0 instead of a division by zero.
double ratio(double now, double base)
{
    return base != 0 ? now / base : 0;
}

// The arguments must fit the format as for printf, so strings go in as char pointers. A result
// longer than 255 bytes is cut.
template <class... A> std::string text(const char *format, A... args)
{
    char b[256];
    std::snprintf(b, sizeof b, format, args...);
    return b;
}

// Columns a text takes on a terminal: the CJK ones two, half-width katakana one.
int columns(const std::string &s)
{
    // Counts characters, not bytes: 表示時間 is 12 bytes in UTF-8 but takes 8 columns, so a printf
    // field width would misalign the table.
    int n = 0;
    for (const QChar c : QString::fromStdString(s)) {
        const ushort u = c.unicode();
        n += (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xFF00 && u <= 0xFF60) ? 2 : 1;
    }
    return n;
}

// At least one space is added, so a text of 45 columns in a field of 40 pushes the row to the
// right but does not run into the next cell.
std::string pad(const std::string &s, int width)
{
    return s + std::string(std::size_t(std::max(1, width - columns(s))), ' ');
}

// An empty first cell marks a further baseline for the row above.
void row(const std::string &what, const std::string &now, const std::string &base,
         const std::string &ratioText)
{
    std::printf("%s%s%s%s\n", pad(what, 40).c_str(), pad(now, 38).c_str(), pad(base, 38).c_str(),
                ratioText.c_str());
}

} // namespace

int main(int argc, char *argv[])
{
    // A child gets its mode in argv[2], the folder of the pictures in argv[3] and, for the display
    // cases, the item count in argv[4].
    if (argc >= 4 && qstrcmp(argv[1], "--child") == 0) {
        prepareScreenConnection(); // as the program connects
        QApplication app(argc, argv);
        // Otherwise closing the last window could end the event loop before the wanted number of
        // items has gone.
        QApplication::setQuitOnLastWindowClosed(false);
        const QString mode = QString::fromLocal8Bit(argv[2]);
        const QString dir = QString::fromLocal8Bit(argv[3]);
        const int items = argc > 4 ? std::atoi(argv[4]) : 60;
        if (mode == u"write") return writePictures(dir) ? 0 : 1;
        if (mode == u"decode") return childDecode(dir, Decode::Whole);
        if (mode == u"decodepart") return childDecode(dir, Decode::ShownPart);
        if (mode == u"decodescaled") return childDecode(dir, Decode::Scaled);
        if (mode == u"pictures" || mode == u"texts")
            return childDisplay(app, dir, mode == u"pictures", items);
        if (mode == u"sizewindow") return childSizeWindow(dir);
        // An unknown mode ends with a code other than 0, which runChild reports as a failure.
        return 2;
    }

    QCoreApplication app(argc, argv);
    // At least two rounds: an argument of 10, or one that is not a number, gives 40.
    const int items = argc > 1 ? std::max(2 * kPictures, std::atoi(argv[1])) : 3 * kPictures;
    // Has to outlive the children, which read the pictures from it; its destructor removes the
    // folder.
    QTemporaryDir dir;
    if (!dir.isValid() || !writePictures(dir.path())) {
        std::fputs("bench_pictures: the pictures could not be written\n", stderr);
        return 1;
    }
    const double fileMB = double(QFileInfo(dir.filePath(pictureName(0))).size()) / 1e6;
    const bool onX = !qEnvironmentVariableIsEmpty("DISPLAY");
    std::printf("%d pictures of %d x %d (BMP, %.1f MB each), shown at %s x %s twips; "
                "表示時間 %.0f, 表示間隔 %.0f; %d items per case; display %s\n",
                kPictures, kWidthPx, kHeightPx, fileMB, qPrintable(kShownWidth),
                qPrintable(kShownHeight), kShowTime, kShowInterval, items,
                onX ? "on DISPLAY (real time)" : "offscreen (no DISPLAY; real time)");
    // Shows the heading now, before the long wait for the children.
    std::fflush(stdout);

    const QString n = QString::number(items);
    Figures decode, decodePart, decodeScaled, pictures, texts, sizeWindow;
    // The cases run one after the other, so they do not compete for the machine, and the first
    // failure ends the whole bench. The text and picture cases alone may use DISPLAY.
    if (!runChild({QStringLiteral("decode"), dir.path()}, false, dir.path(), decode) ||
        !runChild({QStringLiteral("decodepart"), dir.path()}, false, dir.path(), decodePart) ||
        !runChild({QStringLiteral("decodescaled"), dir.path()}, false, dir.path(), decodeScaled) ||
        !runChild({QStringLiteral("texts"), dir.path(), n}, true, dir.path(), texts) ||
        !runChild({QStringLiteral("pictures"), dir.path(), n}, true, dir.path(), pictures) ||
        !runChild({QStringLiteral("sizewindow"), dir.path()}, false, dir.path(), sizeWindow))
        return 1;

    const Stats dec = stats(decode["decode"]);
    const Stats onP = stats(pictures["onscreen"]), onT = stats(texts["onscreen"]);
    const Stats errP = stats(errors(pictures["onscreen"], kShowTime));
    const Stats errT = stats(errors(texts["onscreen"], kShowTime));
    const Stats lateP = stats(pictures["late"]), lateT = stats(texts["late"]);
    // at(0) relies on the child having printed its memory lines. The display and decode children
    // do so before they end with 0; the size window child prints none, so no memory is read for
    // it.
    const double resP = pictures["resident"].at(0), peakP = pictures["peak"].at(0);
    const double resT = texts["resident"].at(0), peakT = texts["peak"].at(0);
    const double peakD = decode["peak"].at(0);
    // The baseline here is the decode list of the size window child itself, not that of the decode
    // child.
    const Stats open = stats(sizeWindow["sizewindow"]), one = stats(sizeWindow["decode"]);

    const Stats part = stats(decodePart["decode"]), scaled = stats(decodeScaled["decode"]);
    const double peakPart = decodePart["peak"].at(0), peakScaled = decodeScaled["peak"].at(0);

    row("what", "now", "baseline", "ratio");
    row("picture item: time on screen",
        text("median %.1f ms (min %.1f, max %.1f)", onP.median, onP.min, onP.max),
        text("text item: median %.1f ms", onT.median), text("%.3f", ratio(onP.median, onT.median)));
    // Compared by difference, since a baseline error close to 0 would make a ratio meaningless.
    row("  |time on screen - 表示時間|", text("p99 %.2f ms", errP.p99),
        text("text item: p99 %.2f ms", errT.p99), text("%+.2f ms", errP.p99 - errT.p99));
    row("onset lateness (gap - 表示間隔)",
        text("min %.1f, median %.1f, p99 %.1f, max %.1f ms", lateP.min, lateP.median, lateP.p99,
             lateP.max),
        text("text item: median %.1f, p99 %.1f ms", lateT.median, lateT.p99),
        text("%+.1f ms", lateP.median - lateT.median));
    // A ratio near 1 means that the median item comes late by about one decode.
    row("", "", text("decode alone: median %.1f, max %.1f ms", dec.median, dec.max),
        text("%.2f", ratio(lateP.median, dec.median)));
    row("display memory, 20 pictures", text("resident %.1f, peak %.1f MiB", resP, peakP),
        text("text items: %.1f, %.1f MiB", resT, peakT),
        text("%.2f, %.2f", ratio(resP, resT), ratio(peakP, peakT)));
    row("", "", text("decode alone: peak %.1f MiB", peakD), text("%.2f", ratio(peakP, peakD)));
    row("double click on a file -> size window",
        text("median %.1f ms (min %.1f, max %.1f)", open.median, open.min, open.max),
        text("one decode: median %.1f ms", one.median),
        text("%.2f", ratio(open.median, one.median)));

    std::printf("\nfor comparison, decoding at the size shown (%d x %d px):\n", kShownPx.width(),
                kShownPx.height());
    row("  the part shown (setClipRect)", text("median %.1f, max %.1f ms", part.median, part.max),
        text("peak %.1f MiB", peakPart), "");
    row("  scaled to it (setScaledSize)",
        text("median %.1f, max %.1f ms", scaled.median, scaled.max),
        text("peak %.1f MiB", peakScaled), "");

    std::printf("\ngoals:\n");
    std::printf("  time on screen within 1 ms of 表示時間 (p99): %.2f ms  %s\n", errP.p99,
                errP.p99 <= 1.0 ? "met" : "NOT met");
    // The larger of the two differences decides: +0.4 and +1.3 is not met. They keep their sign,
    // so pictures that come earlier than texts pass. The verdicts do not change the exit code.
    std::printf("  onset lateness within 1 ms of a text item's: median %+.2f, p99 %+.2f ms  %s\n",
                lateP.median - lateT.median, lateP.p99 - lateT.p99,
                std::max(lateP.median - lateT.median, lateP.p99 - lateT.p99) <= 1.0 ? "met"
                                                                                    : "NOT met");
    std::printf("  resident memory under 2x the text message's: %.2f  %s\n", ratio(resP, resT),
                ratio(resP, resT) < 2.0 ? "met" : "NOT met");
    return 0;
}
