// Adding and deleting a step in the middle of a message of 9,999 steps: through
// the routines the message selection screen runs (one transaction each, the
// file opened and closed as the screen does), through the screen's buttons
// (with the refresh of its grid), and a bare SQLite UPDATE of the same rows in
// one transaction as the yardstick. Prints the median of each.

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/DbCheck.h"
#include "db/Messages.h"
#include "platform/AppContext.h"
#include "platform/Dialogs.h"
#include "screens/VLQ_0.h"
#include "widgets/ReadOnlyGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sqlite3.h>
#include <vector>

using namespace vlq;

namespace {

// Steps are numbered from the loop index 0 to 9998, so the one step added in the middle pushes the
// last number to 9999 and still fits four digits. A larger count would lose a digit in the
// substr() of the bare UPDATE.
constexpr int kSteps = 9999;
// Odd, so the median is a figure really measured: the eighth of 15 after sorting.
constexpr int kRuns = 15;
const QString kGroup = QStringLiteral("B");
const QString kMiddle = QStringLiteral("4999");

// Sorts its own copy, leaving the caller's figures in run order. An empty vector makes at() throw.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Returns milliseconds: 2,500,000 ns become 2.5. The result of fn is dropped, so the callers
// report success through a captured flag.
template <class F> double timed(F &&fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e6;
}

// Opens and closes a connection of its own, so its figure carries the same kind of overhead as the
// routines, which are timed with their opening too.
bool bareShift(const QByteArray &file, int delta)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    // With +1, '5000' becomes 5001, then '00005001', and the last four characters give '5001'. The
    // comparison with '4999' is one of texts and works because all numbers have the same width. A
    // delta of -1 reads "+ -1", which SQL accepts.
    const QByteArray sql =
        QStringLiteral(
            "BEGIN; UPDATE 暗示 SET 順番 = substr('0000' || (CAST(順番 AS INTEGER) + %1), -4)"
            " WHERE ｸﾞﾙｰﾌﾟ = 'B' AND 順番 > '4999'; COMMIT;")
            .arg(delta)
            .toUtf8();
    // Execution stops at the first statement that fails; closing the connection then rolls back a
    // transaction left open.
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before QApplication, which picks its platform plugin while being constructed. A
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    ScriptedDialogs dialogs;
    // Declared after the dialogs it points to, so an early return ends the context first. The
    // optional lets the normal path end it at a chosen moment.
    std::optional<ScopedAppContext> scripted(AppContext{.dialogs = &dialogs});
    dialogs.answers << Answer::Ok; // create the database
    if (!DB_CHECK()) {
        std::fputs("bench_steps: the database could not be made\n", stderr);
        return 1;
    }
    try {
        auto db = Database::open(DB_FILE);
        // One transaction and one prepared statement for all the rows; a commit for each of 9,999
        // inserts would dominate the preparation.
        db->transaction([&] {
            Statement insert =
                db->prepare(QStringLiteral("INSERT INTO 暗示 VALUES (?, ?, ?, ?, ?)"));
            for (int i = 0; i < kSteps; ++i)
                insert.exec({QStringLiteral("ﾋﾞｰ"), kGroup, orderText(i), QStringLiteral("睡眠薬"),
                             QStringLiteral("1000")});
        });
    } catch (const SqlError &e) {
        std::fprintf(stderr, "bench_steps: %s\n", qUtf8Printable(e.text()));
        return 1;
    }

    std::vector<double> add, del, clickAdd, clickDel, bareAdd, bareDel;
    const QByteArray file = QDir::current().absoluteFilePath(DB_FILE).toUtf8();
    // Each run undoes what it adds, both in the routines and in the bare updates, so every run
    // starts from the same 9,999 rows.
    for (int run = 0; run < kRuns; ++run) {
        bool ok = true;
        add.push_back(timed([&] {
            auto db = Database::open(DB_FILE);
            // The number returned is checked as well as timed: a step put after 4999 has to be
            // 5000, the one deleted next.
            ok = insertStep(*db, kGroup, QStringLiteral("ﾋﾞｰ"), kMiddle, QStringLiteral("強壮剤"),
                            QStringLiteral("500")) == QStringLiteral("5000");
        }));
        del.push_back(timed([&] {
            auto db = Database::open(DB_FILE);
            ok = ok && deleteStep(*db, kGroup, QStringLiteral("5000"));
        }));
        bareAdd.push_back(timed([&] { ok = ok && bareShift(file, +1); }));
        bareDel.push_back(timed([&] { ok = ok && bareShift(file, -1); }));
        if (!ok) {
            std::fputs("bench_steps: a change failed\n", stderr);
            return 1;
        }
    }

    // The same through the screen: its buttons, the time answered, the grid refreshed.
    G.CUR_MES = kGroup;
    auto *screen = new Form9_0;
    screen->setPanelOffset(G.PICTURE_OFFSET_X, G.PICTURE_OFFSET_Y);
    screen->Form_Load();
    screen->List1->setCurrentRow(0);
    for (int run = 0; run < kRuns; ++run) {
        // Set anew in each run, so the add starts from the same step wherever the previous clicks
        // left the selection.
        G.CUR_ORDER = kMiddle;
        // Also empties the list of dialogs shown, which lets the check below count those of this
        // run alone.
        dialogs.clear();
        dialogs.inputs << QStringLiteral("500");
        clickAdd.push_back(timed([&] { screen->Command6_Click(); }));
        clickDel.push_back(timed([&] { screen->Command1_Click(); }));
        // An add and a delete bring the grid back to 9,999 rows, and the time prompt is the one
        // dialog expected. A second dialog means that the screen had something to object to.
        if (screen->DBGrid1->rows() != kSteps || dialogs.shown.size() != 1) {
            std::fprintf(stderr, "bench_steps: the screen did not do it: %s\n",
                         qUtf8Printable(dialogs.texts().join(u'/')));
            return 1;
        }
    }
    // The screen goes while the context and its dialogs still exist, as its destructor may use
    // them.
    delete screen;
    scripted.reset();

    const double a = median(add), d = median(del), ba = median(bareAdd), bd = median(bareDel);
    std::printf("message of %d steps, step added after %s and deleted again, median of %d runs\n",
                kSteps, qPrintable(kMiddle), kRuns);
    std::printf("  add step (routine):     %7.2f ms   bare UPDATE +1: %7.2f ms   ratio %.2f\n", a,
                ba, a / ba);
    std::printf("  delete step (routine):  %7.2f ms   bare UPDATE -1: %7.2f ms   ratio %.2f\n", d,
                bd, d / bd);
    // Right after the add the grid holds 10,000 rows, one more than after the delete.
    std::printf("  add via 追加 button:    %7.2f ms   (grid of %d rows refreshed)\n",
                median(clickAdd), kSteps + 1);
    std::printf("  delete via 削除 button: %7.2f ms   (grid of %d rows refreshed)\n",
                median(clickDel), kSteps);
    // Both limits apply to both routines: with a bare median of 12 ms, a routine may take 24 ms,
    // and with 40 ms it may not reach 50. The button figures do not count.
    std::printf("  goal: routine under 50 ms and within 2x the bare figure: %s\n",
                a < 50 && d < 50 && a <= 2 * ba && d <= 2 * bd ? "met\n" : "NOT met\n");
    return 0;
}
