// The yardstick: a bare Qt Widgets program that shows one window and exits as
// soon as the window is first exposed. With --read it first runs, with SQLite
// itself, the reads Velquin's start-up makes on Velquin.MDB in the current folder
// (all but the check of the file's pages), each to its last row.

#include "StartupReads.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace {
class ExitOnExpose final : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Expose) ::_exit(0);
        return false;
    }
};

bool readAsTheStartUp()
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2("Velquin.MDB", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    for (const vlq::bench::StartupRead &r : vlq::bench::kStartupReads) {
        if (r.pageCheck) continue;
        sqlite3_stmt *q = nullptr;
        ok = ok && sqlite3_prepare_v2(db, r.sql, -1, &q, nullptr) == SQLITE_OK;
        int rc = SQLITE_ROW;
        while (ok && (rc = sqlite3_step(q)) == SQLITE_ROW) {
        }
        ok = ok && rc == SQLITE_DONE;
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return ok;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--read") == 0 && !readAsTheStartUp()) return 1;
    ExitOnExpose filter;
    app.installEventFilter(&filter);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QPushButton(QStringLiteral("OK"), &window));
    window.show();
    return QApplication::exec();
}
