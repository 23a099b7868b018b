// The message selection screen at scale: with 1,000 / 10,000 / 100,000 messages,
// component messages and steps, the time until it is shown (the frame opened as
// the 設定 button opens it, the lists and the grid painted), a click on a grid row
// and the choice of a message of up to 10,000 steps; beside a bare window with the
// same lists and table filled by SQLite itself from the same queries in the
// engine's own order (for the click: the program's grid with nothing behind it;
// a bare QTableView is printed too), and once more with bare lists of one size for
// all items, as the program's lists are. Program and baselines take turns. Then
// where the time goes: the Japanese order per comparison against sort keys computed
// once per row, the program's own lists and the engine's order, and what one
// database action costs.
//
// Usage: bench_lists [largest]   (default 100000; the sizes are 1,000, 10,000, …)

#include "BenchData.h"
#include "BenchSupport.h"
#include "db/Messages.h"
#include "db/Parts.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vlq;
using namespace vlq::bench;

namespace {

const QString kBig = QStringLiteral("B");        // the chosen message, up to 10,000 steps
const QString kOther = QStringLiteral("睡眠薬"); // a message of one step, of the default data

// Takes the vector by value, so sorting leaves the caller's samples in the order they were taken.
// With an even count the upper of the two middle values is returned: for {1, 2, 3, 4} it is v[2] =
// 3.
double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A baseline of 0, as an unmeasured field has, gives 0 rather than a division by zero.
double ratio(double now, double base)
{
    return base > 0 ? now / base : 0;
}

// ---- the database

struct Counts
{
    // The first three are counted in the file after filling, so they include whatever the database
    // held before. bigSteps is the number fill() set out to write, and measure() compares the bare
    // grid's row count with it.
    long long parts = 0, messages = 0, steps = 0, bigSteps = 0;
};

// n component messages, n messages; B has min(n, 10000) steps, the others one each.
bool fill(const QString &file, int n, Counts &counts)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK) return false;
    // One transaction covers all inserts; without it SQLite would commit each INSERT by itself,
    // which is far slower at 100,000 rows.
    bool ok = execSql(db, "BEGIN");
    {
        // The inner block destroys rows before the COMMIT and before the connection is closed.
        BenchRows rows(db);
        ok = ok && rows.ok();
        // ok is part of each loop's condition, so the first failed insert ends this loop and skips
        // the later ones.
        for (int i = 0; ok && i < n; ++i)
            ok = rows.addPart(i);
        const int big = std::min(n, 10000);
        // B's reading is fetched once and given to all of its steps, so any one row of B is enough
        // to learn it; see kReadingSql.
        const std::string reading = rows.reading();
        for (int k = 0; ok && k < big; ++k)
            ok = rows.addStep(reading, kBig.toStdString(), k, n);
        // Starts at 1 because B is itself one of the n messages. For n = 100000 this adds 99,999
        // messages of one step to B's 10,000 steps, 109,999 rows in all.
        for (int i = 1; ok && i < n; ++i)
            ok = rows.addStep(rows.reading(), "ﾒｯｾｰｼﾞ" + std::to_string(i), 0, n);
        counts.bigSteps = big;
    }
    // After a failure there is no COMMIT, and closing the connection rolls the open transaction
    // back.
    ok = ok && execSql(db, "COMMIT");
    // Gives 0 when the statement cannot be prepared or yields no row. q is then still null or
    // unfinished, and sqlite3_finalize takes either.
    const auto count = [&](const char *sql) {
        sqlite3_stmt *q = nullptr;
        long long v = 0;
        if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW)
            v = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
        return v;
    };
    counts.parts = count("SELECT COUNT(*) FROM Velq12");
    // DISTINCT makes B count once, however many steps it has.
    counts.messages = count("SELECT COUNT(DISTINCT ｸﾞﾙｰﾌﾟ) FROM 暗示");
    counts.steps = count("SELECT COUNT(*) FROM 暗示");
    sqlite3_close(db);
    return ok;
}

// The program's Japanese order (the locale's collation, then the code points).
int compareJapanese(void *, int lenA, const void *a, int lenB, const void *b)
{
    // Built at the first call and kept, since SQLite calls this function for every comparison of a
    // sort and making a collator each time would swamp the figures.
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Japanese, QLocale::Japan)};
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    // SQLite passes lengths in bytes and the strings are not terminated. A QChar has two bytes, so
    // 6 bytes are 3 characters.
    const QStringView va(static_cast<const QChar *>(a), lenA / 2);
    const QStringView vb(static_cast<const QChar *>(b), lenB / 2);
    const int r = collator.compare(va, vb);
    // The collator may call two different strings equal. The second comparison then decides, so
    // that 0 is returned for identical strings only and the order does not depend on the order of
    // the rows.
    return r != 0 ? r : va.compare(vb);
}

// A plain SQLite connection without the program's database layer, for the baselines. It owns the
// handle, so copying is forbidden: two destructors would close the same one. The collation JA
// belongs to the connection, so a query naming it has to run through one on which it was
// registered.
class Bare
{
public:
    explicit Bare(const QString &file)
    {
        // Without the CREATE flag a missing file is an error, not a new empty database. m_db is
        // then null and rows() returns an empty list.
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK)
            m_db = nullptr;
        else
            sqlite3_create_collation(m_db, "JA", SQLITE_UTF16, nullptr, compareJapanese);
    }
    ~Bare() { sqlite3_close(m_db); }
    Bare(const Bare &) = delete;
    Bare &operator=(const Bare &) = delete;

    // Every row's columns as text.
    QList<QStringList> rows(const char *sql, const QString &value = {})
    {
        QList<QStringList> out;
        sqlite3_stmt *q = nullptr;
        // SQL that fails to prepare gives the same empty list as a query without matches; the
        // caller cannot tell them apart.
        if (!m_db || sqlite3_prepare_v2(m_db, sql, -1, &q, nullptr) != SQLITE_OK) return out;
        // Has to live until the statement is finalized: SQLITE_STATIC tells SQLite to use these
        // bytes without copying them.
        const QByteArray v = value.toUtf8();
        // Only a null QString leaves the parameter unbound, which suits the queries without a
        // placeholder. An empty but non-null string is bound as such.
        if (!value.isNull()) sqlite3_bind_text(q, 1, v.constData(), int(v.size()), SQLITE_STATIC);
        const int columns = sqlite3_column_count(q);
        while (sqlite3_step(q) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, c)),
                                         sqlite3_column_bytes(q, c));
            out << row;
        }
        sqlite3_finalize(q);
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
};

// The screen's three queries, in the engine's own order.
const char *const kPartsSql = "SELECT ﾀｲﾄﾙ FROM Velq12 ORDER BY 読み, ﾀｲﾄﾙ";
// GROUP BY folds the steps of a message into one row. MIN picks a single reading where the steps
// have different ones, and the result is ordered by that. The name is column 1, which BareScreen
// shows.
const char *const kMessagesSql = "SELECT MIN(ｸﾞﾙｰﾌﾟ読み) AS ｸﾞﾙｰﾌﾟ読み, ｸﾞﾙｰﾌﾟ FROM 暗示 GROUP BY "
                                 "ｸﾞﾙｰﾌﾟ ORDER BY ｸﾞﾙｰﾌﾟ読み, ｸﾞﾙｰﾌﾟ";
const char *const kStepsSql = "SELECT 順番, ﾒｯｾｰｼﾞ, 時間 FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = ? ORDER BY 順番";
const char *const kReadingSql = "SELECT ｸﾞﾙｰﾌﾟ読み FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = ? LIMIT 1";

// ---- the bare window

class RowsModel final : public QAbstractTableModel
{
public:
    // The reset tells the view to drop its old indexes before it asks for the new rows. It also
    // clears the current row without a currentRowChanged signal, so BareScreen::order keeps its
    // text until a row is clicked.
    void setRows(QList<QStringList> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    // value() gives an empty string for a row or column out of range, including the -1 of an
    // invalid index.
    QString text(int row, int column) const { return m_rows.value(row).value(column); }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A table's cells have no children, so a valid parent has no rows; the same goes for the
        // columns.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        // The three columns of kStepsSql.
        return parent.isValid() ? 0 : 3;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole) return {};
        return text(index.row(), index.column());
    }

private:
    QList<QStringList> m_rows;
};

// The baseline screen: the same two lists and table, filled straight from SQLite in the
// constructor. The layout hands the widgets to window, which deletes them, while model is a member
// and is destroyed before window; the view lets go of a model that is destroyed.
struct BareScreen
{
    QWidget window;
    QListWidget *messages = new QListWidget;
    QListWidget *parts = new QListWidget;
    QTableView *grid = new QTableView;
    RowsModel model;
    QString chosen, reading, order;

    explicit BareScreen(const QString &file, bool oneItemSize = false)
    {
        // With uniform sizes the list measures one item and takes its size for all, instead of
        // measuring each of up to 100,000.
        messages->setUniformItemSizes(oneItemSize);
        parts->setUniformItemSizes(oneItemSize);
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(messages);
        layout->addWidget(grid);
        layout->addWidget(parts);
        grid->setModel(&model);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // Has to follow setModel(), which gives the view a new selection model; a connection made
        // earlier would not reach it.
        QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &window,
                         [this](const QModelIndex &i) { order = model.text(i.row(), 0); });
        // itemClicked comes from the mouse only, so setCurrentRow() below does not run choose().
        // The lambda copies file because the constructor's reference may be gone when a click
        // comes.
        QObject::connect(messages, &QListWidget::itemClicked, &window,
                         [this, file](QListWidgetItem *item) { choose(file, item->text()); });
        Bare db(file);
        for (const QStringList &r : db.rows(kPartsSql))
            parts->addItem(r.value(0));
        for (const QStringList &r : db.rows(kMessagesSql)) {
            messages->addItem(r.value(1));
            // The item just added is the last one, hence count() - 1.
            if (r.value(1) == kBig) messages->setCurrentRow(messages->count() - 1);
        }
        // The grid starts with B's steps, yet chosen stays empty until a click sets it. measure()
        // relies on that to see that its clicks arrived.
        model.setRows(db.rows(kStepsSql, kBig));
        window.resize(1000, 700);
        window.show();
    }
    void choose(const QString &file, const QString &name)
    {
        // Each choice opens its own connection, so opening and closing are part of the time
        // measured for it.
        Bare db(file);
        chosen = name;
        reading = db.rows(kReadingSql, name).value(0).value(0);
        model.setRows(db.rows(kStepsSql, name));
    }
};

// ---- measuring

struct Painted final : QObject
{
    QList<QPointer<QWidget>> waiting;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The filter sees the event before the widget does, and returning false lets the painting
        // go on. processEvents() in waitPainted() comes back after the delivery, so by the time
        // the list is found empty the painting is done.
        if (e->type() == QEvent::Paint) waiting.removeAll(qobject_cast<QWidget *>(o));
        return false;
    }
};

// Waits until each widget has painted once.
void waitPainted(const QList<QWidget *> &widgets)
{
    Painted p;
    for (QWidget *w : widgets) {
        p.waiting << w;
        w->installEventFilter(&p);
    }
    // Gives up after 60 seconds, so a widget that is never painted cannot hang the benchmark.
    const double t0 = monoMs();
    while (!p.waiting.isEmpty() && monoMs() - t0 < 60000)
        QCoreApplication::processEvents();
    for (QWidget *w : widgets)
        w->removeEventFilter(&p);
}

// Wall time in ms of the whole call, including the destruction of what fn creates, such as result
// lists and a local Bare.
template <class F> double timed(F &&fn)
{
    const double t0 = monoMs();
    fn();
    return monoMs() - t0;
}

// The search, the scrolling and the click all fall into the time when this is called inside
// timed(), for the program and the bare window alike. A text that is not found is passed over
// silently; measure() checks afterwards that the choice was made.
void clickItem(QListWidget *list, const QString &text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) return;
    // visualItemRect() is relative to the viewport, so an item scrolled out of view would put the
    // click outside it.
    list->scrollToItem(found.first());
    QCoreApplication::processEvents();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.first()).center());
}

// Brings the row into view and returns the middle of its second cell in viewport coordinates.
// measure() calls it outside timed(), so the click figures do not include the scrolling.
QPoint rowPoint(QTableView *grid, int row)
{
    const QModelIndex i = grid->model()->index(row, 1);
    grid->scrollTo(i);
    QCoreApplication::processEvents();
    return grid->visualRect(i).center();
}

// The results for one size. The times are medians in ms; a field never measured stays 0.
struct Row
{
    int n = 0;
    Counts counts;
    double shown = 0, bareShown = 0, bareUniformShown = 0;
    double click = 0, bareClick = 0;
    double choose = 0, bareChoose = 0;
    double partsJa = 0, partsKeys = 0, partsEngine = 0, partsProgram = 0;
    double messagesJa = 0, messagesEngine = 0, messagesProgram = 0;
    double open = 0, countAll = 0, exists = 0;
    double gridAlone = 0, readingsAll = 0, readingFirst = 0, gridRows = 0;
};

// The parts list in the Japanese order through sort keys made once per row.
double sortKeysMs(const QString &file)
{
    return timed([&] {
        Bare db(file);
        // Read without ORDER BY, as the sorting is done here. Opening the connection and reading
        // count towards the time as well.
        const QList<QStringList> rows = db.rows("SELECT 読み, ﾀｲﾄﾙ FROM Velq12");
        QCollator collator{QLocale(QLocale::Japanese, QLocale::Japan)};
        collator.setCaseSensitivity(Qt::CaseSensitive);
        struct Keyed
        {
            // A key is made once per row, and the sort then compares finished keys. For 100,000
            // rows that is 100,000 uses of the collator instead of one for each of roughly 1.7
            // million comparisons (n log2 n).
            QCollatorSortKey key;
            // Points into rows, which has to stay unchanged and alive until the sort is over.
            const QStringList *row;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(std::size_t(rows.size()));
        for (const QStringList &r : rows)
            keyed.push_back({collator.sortKey(r.value(0)), &r});
        // The same order as JA gives the readings, collation first and code units on a tie, and
        // then the title for equal readings.
        std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
            const int c = a.key.compare(b.key);
            if (c != 0) return c < 0;
            const int d = a.row->value(0).compare(b.row->value(0));
            return d != 0 ? d < 0 : a.row->value(1) < b.row->value(1);
        });
    });
}

bool measure(int n, Row &row)
{
    QTemporaryDir dir;
    // DB_FILE is opened by its bare name below, so the current directory decides which database is
    // used.
    QDir::setCurrent(dir.path());
    if (!makeDatabase(kBig)) return false;
    const QString file = dir.filePath(DB_FILE);
    if (!fill(file, n, row.counts)) return false;
    row.n = n;
    // Fewer runs for the larger sizes, where each takes longer: 15 at 1,000, 9 at 10,000 and 5 at
    // 100,000. The counts are odd, so the median is a real middle value.
    const int runs = n >= 100000 ? 5 : n >= 10000 ? 9 : 15;

    // Shown: from the frame's opening to the lists and the grid painted.
    // Program and baselines take turns, so that a change of the machine's load
    // falls on both sides alike.
    std::vector<double> shown, bareShown, bareUniformShown, click, bareClick, choose, bareChoose;
    for (int r = 0; r < runs; ++r) {
        // Declared outside the lambda because the clicks below use it. A null grid means the
        // screen did not open, hence the test before its viewports are touched.
        MessageScreen s;
        shown.push_back(timed([&] {
            s = openMessageScreen();
            if (s.grid)
                waitPainted({s.messages->viewport(), s.parts->viewport(), s.grid->viewport()});
        }));
        if (!s.grid) return false;
        // Constructed inside the timed call, since building and filling the window is what is
        // measured, and deleted outside it.
        BareScreen *b = nullptr;
        bareShown.push_back(timed([&] {
            b = new BareScreen(file);
            waitPainted({b->messages->viewport(), b->parts->viewport(), b->grid->viewport()});
        }));
        BareScreen *u = nullptr;
        bareUniformShown.push_back(timed([&] {
            u = new BareScreen(file, true);
            waitPainted({u->messages->viewport(), u->parts->viewport(), u->grid->viewport()});
        }));
        // Needed for the opening time only; b stays for the clicks.
        delete u;
        // The first run alone yields 200 clicks and 25 choices (runs is at most 15), so the later
        // ones measure only the opening.
        if (r == 0) {
            // A click on a row of the grid, alternately the second and the third.
            for (int k = 0; k < 200; ++k) {
                // Rows 1 and 2 in turn, so each click moves the current row. Clicking the same row
                // again would not emit currentRowChanged, and its handler would go unmeasured.
                const QPoint at = rowPoint(s.grid, 1 + k % 2);
                click.push_back(
                    timed([&] { QTest::mouseClick(s.grid->viewport(), Qt::LeftButton, {}, at); }));
                const QPoint bareAt = rowPoint(b->grid, 1 + k % 2);
                bareClick.push_back(timed(
                    [&] { QTest::mouseClick(b->grid->viewport(), Qt::LeftButton, {}, bareAt); }));
            }
            // Choosing B; between two choices another message is chosen.
            for (int k = 0; k < std::max(runs, 25); ++k) {
                // Not timed. Leaving B first means that the timed click has to load all of its
                // steps again.
                clickItem(s.messages, kOther);
                choose.push_back(timed([&] { clickItem(s.messages, kBig); }));
                clickItem(b->messages, kOther);
                bareChoose.push_back(timed([&] { clickItem(b->messages, kBig); }));
            }
            // clickItem() reports nothing when it finds no item, so without these two checks times
            // of clicks that chose nothing could pass as results.
            if (G.CUR_MES != kBig) return false;
            if (b->chosen != kBig || b->model.rowCount() != row.counts.bigSteps) return false;
        }
        delete b;
        closeFrame();
        // Each run starts with B as the current message.
        G.CUR_MES = kBig;
    }
    row.shown = median(shown);
    row.bareShown = median(bareShown);
    row.bareUniformShown = median(bareUniformShown);
    row.click = median(click);
    row.bareClick = median(bareClick);
    row.choose = median(choose);
    row.bareChoose = median(bareChoose);

    // Where the time goes.
    std::vector<double> ja, keys, engine, mja, mengine, open, all, exists;
    // Each round runs every query once, so a passing load on the machine is spread over all of
    // them. The connection is opened outside the timed calls.
    for (int r = 0; r < 3; ++r) {
        Bare db(file);
        ja.push_back(
            timed([&] { db.rows("SELECT ﾀｲﾄﾙ FROM Velq12 ORDER BY 読み COLLATE JA, ﾀｲﾄﾙ"); }));
        engine.push_back(timed([&] { db.rows(kPartsSql); }));
        mja.push_back(timed([&] {
            db.rows("SELECT MIN(ｸﾞﾙｰﾌﾟ読み) AS ｸﾞﾙｰﾌﾟ読み, ｸﾞﾙｰﾌﾟ FROM 暗示 GROUP BY ｸﾞﾙｰﾌﾟ "
                    "ORDER BY ｸﾞﾙｰﾌﾟ読み COLLATE JA, ｸﾞﾙｰﾌﾟ COLLATE JA");
        }));
        mengine.push_back(timed([&] { db.rows(kMessagesSql); }));
        // COUNT(*) has to walk through all the rows, whereas the next query stops at the first one
        // it meets.
        all.push_back(timed([&] { db.rows("SELECT COUNT(*) AS CNT FROM 暗示"); }));
        exists.push_back(timed([&] { db.rows("SELECT 1 FROM 暗示 LIMIT 1"); }));
        // Opens a connection of its own inside the timing, unlike the queries above.
        keys.push_back(sortKeysMs(file));
    }
    // The program's own two lists, read and ordered as the screen does.
    std::vector<double> pprog, mprog;
    for (int r = 0; r < 3; ++r) {
        // Opened before the clock starts; the cost of opening is measured separately below.
        auto db = Database::open(DB_FILE);
        pprog.push_back(timed([&] { partTitles(*db); }));
        mprog.push_back(timed([&] { messageList(*db); }));
    }
    row.partsProgram = median(pprog);
    row.messagesProgram = median(mprog);
    // The handle returned is dropped at once, inside the timed call.
    for (int r = 0; r < 20; ++r)
        open.push_back(timed([&] { Database::open(DB_FILE); }));
    // The choice of B through the program's own reads, and its grid clicked with nothing behind.
    std::vector<double> readingsAll, readingFirst, gridRows, gridAlone;
    QList<QStringList> steps;
    for (int r = 0; r < 5; ++r) {
        auto db = Database::open(DB_FILE);
        // Returns one row per step of B, up to 10,000 equal readings, where the next query needs a
        // single one.
        readingsAll.push_back(timed([&] {
            db->select(QStringLiteral("SELECT ｸﾞﾙｰﾌﾟ読み FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = ? ;"), {kBig});
        }));
        readingFirst.push_back(timed([&] {
            db->select(QStringLiteral("SELECT ｸﾞﾙｰﾌﾟ読み FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = ? LIMIT 1 ;"),
                       {kBig});
        }));
        // steps keeps the rows of the last round, which fill the grid below.
        gridRows.push_back(
            timed([&] { steps = db->selectTexts(QString::fromUtf8(kStepsSql), {kBig}); }));
    }
    {
        QString picked;
        // The handler only copies one cell, so a click here costs what the grid itself takes. It
        // refers to steps and picked, both of which outlive the grid deleted at the end of the
        // block.
        QTableView *grid = programGrid(steps, [&](int i) { picked = steps.value(i).value(0); });
        QCoreApplication::processEvents();
        for (int k = 0; k < 200; ++k) {
            const QPoint at = rowPoint(grid, 1 + k % 2);
            gridAlone.push_back(
                timed([&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at); }));
        }
        delete grid;
    }
    row.readingsAll = median(readingsAll);
    row.readingFirst = median(readingFirst);
    row.gridRows = median(gridRows);
    row.gridAlone = median(gridAlone);
    row.partsJa = median(ja);
    row.partsKeys = median(keys);
    row.partsEngine = median(engine);
    row.messagesJa = median(mja);
    row.messagesEngine = median(mengine);
    row.open = median(open);
    row.countAll = median(all);
    row.exists = median(exists);
    // Leaves the temporary directory before dir removes it on return.
    QDir::setCurrent(QDir::tempPath());
    return true;
}

// The offscreen platform says at every frame that it cannot pass size hints on.
QtMessageHandler g_previousHandler = nullptr;
void quietPlatform(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Drops just this message; all others go on to the handler that was installed before.
    if (text.contains(QStringLiteral("propagateSizeHints"))) return;
    if (g_previousHandler) g_previousHandler(type, context, text);
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to be set before QApplication is constructed, which picks the platform then. A value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    g_previousHandler = qInstallMessageHandler(quietPlatform);
    QApplication app(argc, argv);
    // The windows are closed after every run, and closing the last one would otherwise ask the
    // application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // Text that is not a number becomes 0 and is raised to 1000, so at least one size runs.
    const int largest = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;

    std::vector<Row> rows;
    // The sizes are powers of ten up to the limit: with 50000 they are 1,000 and 10,000, as
    // 100,000 is beyond it.
    for (int n = 1000; n <= largest; n *= 10) {
        Row row;
        if (!measure(n, row)) {
            // The dialog texts are printed because a step that fails may have said why in a
            // dialog.
            std::fprintf(stderr, "bench_lists: the run with %d rows failed (%s)\n", n,
                         qUtf8Printable(dialogTexts().join(u'/')));
            return 1;
        }
        rows.push_back(row);
        std::printf("%d: %lld component messages, %lld messages, %lld steps (B: %lld)\n", n,
                    row.counts.parts, row.counts.messages, row.counts.steps, row.counts.bigSteps);
        // Shows the line as soon as a size is done, even when the output goes to a pipe or a file.
        std::fflush(stdout);
    }

    std::printf("\nmedians, ms; platform %s\n", qPrintable(QApplication::platformName()));
    std::printf("%-44s %8s %10s %10s %7s\n", "what", "rows", "now", "baseline", "ratio");
    for (const Row &r : rows)
        std::printf("%-44s %8d %10.2f %10.2f %7.2f\n",
                    "VLQ_0 shown; rows of each (bare: lists+table)", r.n, r.shown, r.bareShown,
                    ratio(r.shown, r.bareShown));
    for (const Row &r : rows)
        std::printf("%-44s %8d %10.2f %10.2f %7.2f\n", "  the same, bare lists of one item size",
                    r.n, r.shown, r.bareUniformShown, ratio(r.shown, r.bareUniformShown));
    // The baseline is the program's grid with the trivial handler, not the bare QTableView, whose
    // clicks appear in the last table. The ratio thus shows what the screen adds to a click.
    for (const Row &r : rows)
        std::printf("%-44s %8lld %10.2f %10.2f %7.2f\n",
                    "grid row click; all steps (bare: the grid)", r.counts.steps, r.click,
                    r.gridAlone, ratio(r.click, r.gridAlone));
    // The rows column holds B's steps, which stop at 10,000, so it reads the same for the two
    // larger sizes.
    for (const Row &r : rows)
        std::printf("%-44s %8lld %10.2f %10.2f %7.2f\n",
                    "choosing B; its steps (bare: first reading)", r.counts.bigSteps, r.choose,
                    r.bareChoose, ratio(r.choose, r.bareChoose));

    std::printf("\nwhere the time goes (SQLite alone, ms)\n");
    std::printf("%8s %14s %14s %14s %14s %16s %16s %16s %10s %10s %10s\n", "rows", "parts: JA",
                "sort keys", "program", "engine order", "messages: JA", "program", "engine order",
                "open", "COUNT(*)", "exists");
    for (const Row &r : rows)
        std::printf("%8d %14.2f %14.2f %14.2f %14.2f %16.2f %16.2f %16.2f %10.3f %10.3f %10.3f\n",
                    r.n, r.partsJa, r.partsKeys, r.partsProgram, r.partsEngine, r.messagesJa,
                    r.messagesProgram, r.messagesEngine, r.open, r.countAll, r.exists);

    std::printf("\nthe grid click and the choice of B, in parts (the program's own calls, ms)\n");
    std::printf("%8s %22s %18s %20s %22s %24s\n", "rows", "grid click, no handler",
                "QTableView click", "B's readings, all", "B's reading, LIMIT 1",
                "B's steps for the grid");
    for (const Row &r : rows)
        std::printf("%8d %22.3f %18.3f %20.2f %22.2f %24.2f\n", r.n, r.gridAlone, r.bareClick,
                    r.readingsAll, r.readingFirst, r.gridRows);

    std::printf("\ngoals (at 10,000 and 100,000 rows):\n");
    for (const Row &r : rows) {
        // The run with 1,000 rows has no goal.
        if (r.n < 10000) continue;
        std::printf("  %6d: shown %.2f (<= 1.2) %s", r.n, ratio(r.shown, r.bareShown),
                    ratio(r.shown, r.bareShown) <= 1.2 ? "met" : "NOT met");
        // The goals for the click and the choice apply to 100,000 rows; at 10,000 only the opening
        // is judged.
        if (r.n >= 100000)
            std::printf(", grid click %.2f (<= 1.5) %s, choice %.2f (<= 1.5) %s",
                        ratio(r.click, r.gridAlone),
                        ratio(r.click, r.gridAlone) <= 1.5 ? "met" : "NOT met",
                        ratio(r.choose, r.bareChoose),
                        ratio(r.choose, r.bareChoose) <= 1.5 ? "met" : "NOT met");
        std::printf("\n");
    }
    // The exit code tells whether the runs worked. A goal that is not met is only printed.
    return 0;
}
