#pragma once

// Clocks, a silent sound device, memory figures and the ways into the program
// that the benchmark programs share. The calls declared at the end are made in
// BenchSupport.cpp, the one place the newer benchmarks reach the program's windows.

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "platform/WavePlayer.h"

#include <QFile>
#include <QHash>

#include <ctime>
#include <functional>
#include <sys/resource.h>

class QListWidget;
class QTableView;
class QWidget;

namespace vlq::bench {

// Wall time, ms, from a clock that never jumps.
inline double monoMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Processor time of the process so far, user and system, s.
inline double cpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Plays nothing: the figures leave the sound out.
struct Silent final : WavePlayer
{
    void open() override {}
    void play(const QString &) override {}
    void close() override {}
};

// Stores component message BENCH (表示時間 100, 表示間隔 200, twenty texts of size
// 20) with the columns of overrides set as given, as the one step of message B,
// and makes B the message played.
inline void addBenchMessage(const QHash<QString, QString> &overrides)
{
    auto db = Database::open(DB_FILE);
    QVariantList v;
    for (const QString &c : schema::partsColumns()) {
        QString value = QStringLiteral("");
        if (overrides.contains(c))
            value = overrides.value(c);
        else if (c == QStringLiteral("ﾀｲﾄﾙ"))
            value = QStringLiteral("BENCH");
        else if (c == QStringLiteral("表示時間"))
            value = QStringLiteral("100");
        else if (c == QStringLiteral("表示間隔"))
            value = QStringLiteral("200");
        else if (c.startsWith(QStringLiteral("ﾒｯｾｰｼﾞ")) && c.size() == 8)
            value = QStringLiteral("ことば") + c.right(2);
        else if (c == QStringLiteral("文字ｻｲｽﾞMIN") || c == QStringLiteral("文字ｻｲｽﾞMAX"))
            value = QStringLiteral("20");
        v << value;
    }
    db->exec(schema::insertInto(T_PARTS, schema::partsColumns()), v);
    db->exec(schema::insertInto(T_MES, schema::messageColumns()),
             {QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("0000"),
              QStringLiteral("BENCH"), QStringLiteral("60000")});
    db->exec(QStringLiteral("UPDATE 設定 SET MES = 'B'"));
}

// Resident and peak resident memory of the process now, MiB (from /proc/self/status).
struct Memory
{
    double residentMiB = 0;
    double peakMiB = 0;
};

inline Memory memoryNow()
{
    Memory m;
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return m;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const auto kib = [&] {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        };
        if (line.startsWith("VmRSS:")) m.residentMiB = kib();
        if (line.startsWith("VmHWM:")) m.peakMiB = kib();
    }
    return m;
}

// A new Velquin.MDB with the default data in the current folder, made by the
// start-up check, with the dialogs scripted (every question answered OK), no
// sound and a program end that leaves the benchmark running. A message given
// becomes the one the display plays (設定.MES) and the chosen one (CUR_MES).
bool makeDatabase(const QString &currentMessage = {});
// Texts of the boxes shown since makeDatabase.
QStringList dialogTexts();

// The display window, in the runtime installed (real time unless changed).
void onItem(std::function<void(bool shown)> observer); // an item appears / goes
void startDisplay();
void stopDisplay();

// The frame opened on the message selection screen, as the 設定 button opens it.
struct MessageScreen
{
    QWidget *window = nullptr;       // the frame
    QListWidget *messages = nullptr; // List2
    QListWidget *parts = nullptr;    // List1
    QTableView *grid = nullptr;      // DBGrid1
};
MessageScreen openMessageScreen();
void closeFrame();

// The file choice for a picture field of component message Velquin_100, reached
// as a user reaches it (frame, selection screen, component message screen, a
// double click on the picture field); its file list, or nullptr.
QListWidget *openPictureChoice();
// The picture size window is open and shows its picture.
bool sizeWindowShowsPicture();
// Closes it as its 決定 does; the component message screen shows again.
void closeSizeWindow();

// The program's read-only grid on its own, shown with the rows given (順番, ﾒｯｾｰｼﾞ,
// 時間); onRow is what a row picked by the user runs. Deleted by the caller.
QTableView *programGrid(const QList<QStringList> &rows, std::function<void(int row)> onRow);

} // namespace vlq::bench
