// Start-up time and peak memory of Velquin, from process start to the first
// expose of its display window, beside a bare Qt Widgets program that shows one
// window. Each child runs under the offscreen platform and exits at its first
// expose; wall time and ru_maxrss are taken from the parent.
//
// Then the same with a Velquin.MDB of 100 MB and of 1 GB (many component messages
// and messages of 10,000 steps, about half of the file each), beside the bare window
// alone and the bare window after SQLite itself ran the reads the start-up makes,
// and the time of each of those statements on each file.
//
// Usage: bench_startup [runs] [--no-large]   (default 30 runs, a third of them with
//                                             the large files; the median is printed)

#include "BenchData.h"
#include "StartupReads.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using vlq::bench::kStartupReads;
using Read = vlq::bench::StartupRead;

namespace {

// One finished child: its wall time and its peak resident memory.
struct Sample
{
    double ms;
    double rssMiB;
};

// A program with the folder it runs in and the samples gathered for it. args stands last and has a
// default, so entries without arguments can leave it out.
struct Mode
{
    const char *label;
    fs::path program;
    fs::path folder;
    bool removeDatabase; // before every run: start-up creates it
    std::vector<Sample> samples;
    std::vector<std::string> args = {};
};

// Starts the program once in its folder and waits for its end. out is written only on success, so
// a failed run leaves no half-filled sample.
bool runOnce(const Mode &mode, Sample &out)
{
    if (mode.removeDatabase) fs::remove(mode.folder / "Velquin.MDB");
    // The clock runs from before the fork until the child has been reaped, so process creation,
    // loading and exit are part of the time.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The programs find their database through the current directory. _exit leaves without
        // flushing the stdio buffers copied from the parent, whose text would otherwise come out
        // twice. The codes 126 and 127 reach the parent as a failed child.
        if (::chdir(mode.folder.c_str()) != 0) ::_exit(126);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The pointers lead into the strings of mode, which stay in place until execv replaces the
        // process.
        std::vector<char *> argv{const_cast<char *>(mode.program.c_str())};
        for (const std::string &a : mode.args)
            argv.push_back(const_cast<char *>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(mode.program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, whereas getrusage for children would give the
    // largest peak among those waited for so far. A wait broken by a signal is taken up again.
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) return false;
    }
    const auto end = std::chrono::steady_clock::now();
    // A child killed by a signal fails here too. The printed status is the raw one: exit code 127
    // shows as 32512.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: child failed (status %d)\n", mode.label, status);
        return false;
    }
    out.ms = std::chrono::duration<double, std::milli>(end - start).count();
    // Linux gives ru_maxrss in KiB, so 51200 becomes 50 MiB.
    out.rssMiB = double(usage.ru_maxrss) / 1024.0;
    return true;
}

// Sorts its own copy; v must not be empty. An even count takes the mean of the middle two: 1, 2,
// 4, 10 gives 3.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// ---- the large files

double nowMs()
{
    // The origin of the steady clock has no meaning, so use differences of two calls.
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Fills a copy of the default database with component messages and messages of
// 10,000 steps, a chunk of each in turn, until the file holds `bytes`.
bool fill(const fs::path &file, long long bytes)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
    // One transaction around the whole filling; without it SQLite would commit after each row,
    // which is far slower.
    bool ok = vlq::bench::execSql(db, "BEGIN");
    long long parts = 0;
    int groups = 0;
    {
        // The block ends the life of rows before the COMMIT and before the connection is closed.
        vlq::bench::BenchRows rows(db);
        ok = ok && rows.ok();
        // Asks SQLite for the size instead of the file system, because pages added by the open
        // transaction need not be in the file yet. 25,000 pages of 4096 bytes count as 102.4 MB.
        const auto size = [&] {
            sqlite3_stmt *q = nullptr;
            sqlite3_prepare_v2(
                db, "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size", -1,
                &q, nullptr);
            long long n = 0;
            if (sqlite3_step(q) == SQLITE_ROW) n = sqlite3_column_int64(q, 0);
            sqlite3_finalize(q);
            return n;
        };
        // The size is looked at once per chunk of 5,000 component messages and 10,000 steps, so
        // the file may pass the target by up to a chunk. After a failed insert ok stops both inner
        // loops and this one, and the COMMIT is skipped.
        while (ok && size() < bytes) {
            for (int k = 0; ok && k < 5000; ++k)
                ok = rows.addPart(parts++);
            // Numbered from 0, so each group of 10,000 steps gets a name of its own: 大量0, 大量1 and
            // so on.
            const std::string group = "大量" + std::to_string(groups++);
            const std::string reading = rows.reading();
            for (int k = 0; ok && k < 10000; ++k)
                ok = rows.addStep(reading, group, k, parts);
        }
    }
    ok = ok && vlq::bench::execSql(db, "COMMIT");
    sqlite3_close(db);
    if (ok)
        std::printf("  %s: %.0f MB, %lld component messages, %d messages of 10,000 steps\n",
                    file.parent_path().filename().c_str(), double(fs::file_size(file)) / 1e6,
                    parts + 11, groups);
    return ok;
}

// Median time of one statement on the file, read to its end, ms.
double statementMs(const fs::path &file, const char *sql, int runs = 3)
{
    // Each run opens a new connection, so SQLite's own cache starts empty, while the system's page
    // cache may still hold the file. Opening and closing lie outside the measured time; preparing
    // the statement lies within.
    std::vector<double> t;
    for (int run = 0; run < runs; ++run) {
        sqlite3 *db = nullptr;
        // Without the create flag a missing file is an error and not a new empty database. Writing
        // is allowed because the index statements at the end of main also run through here.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return -1;
        const double t0 = nowMs();
        sqlite3_stmt *q = nullptr;
        // The rows are stepped through and dropped. A statement without rows, such as DROP INDEX,
        // does its work in the first step.
        if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK)
            while (sqlite3_step(q) == SQLITE_ROW) {
            }
        sqlite3_finalize(q);
        t.push_back(nowMs() - t0);
        sqlite3_close(db);
    }
    return median(t);
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 30;
    bool large = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-large") == 0)
            large = false;
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    // The probes are looked for beside this program, whatever directory it was started from.
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    const fs::path velquin = here / "probe_startup";
    const fs::path bare = here / "probe_bare";
    for (const auto &p : {velquin, bare}) {
        if (!fs::exists(p)) {
            std::fprintf(stderr, "missing %s (build the bench targets)\n", p.c_str());
            return 1;
        }
    }

    // Must be a writable array: mkdtemp puts the real name in place of the X's.
    char pattern[] = "/tmp/vlq-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    // Separate folders, since the creating mode deletes Velquin.MDB before its runs and must not
    // touch the existing one.
    fs::create_directory(root / "bare");
    fs::create_directory(root / "existing");
    fs::create_directory(root / "create");

    // The order counts: entry 0 is the baseline of the ratios below, and entries 1 and 2 are
    // judged by the goal.
    std::vector<Mode> modes = {
        {"bare Qt Widgets window", bare, root / "bare", false, {}},
        {"velquin, existing database", velquin, root / "existing", false, {}},
        {"velquin, creating database", velquin, root / "create", true, {}},
    };

    // One unmeasured run each: warms the page cache and makes the existing database.
    for (const Mode &m : modes) {
        Sample s{};
        if (!runOnce(m, s)) return 1;
    }
    // The measured runs expect this file, and the large files start as copies of it.
    if (!fs::exists(root / "existing" / "Velquin.MDB")) {
        std::fprintf(stderr, "the start-up made no database\n");
        return 1;
    }

    // Interleaved, so that a slow phase of the machine hits every program alike.
    for (int i = 0; i < runs; ++i) {
        for (Mode &m : modes) {
            Sample s{};
            if (!runOnce(m, s)) return 1;
            m.samples.push_back(s);
        }
    }

    // Filled in the order of modes, so that index i means the same program in both lists.
    std::vector<double> ms, rss;
    for (const Mode &m : modes) {
        std::vector<double> t, r;
        for (const Sample &s : m.samples) {
            t.push_back(s.ms);
            r.push_back(s.rssMiB);
        }
        ms.push_back(median(t));
        rss.push_back(median(r));
    }

    std::printf("Start-up to first expose (QT_QPA_PLATFORM=offscreen), median of %d runs\n\n",
                runs);
    std::printf("%-28s %10s %7s %14s %7s\n", "program", "wall ms", "ratio", "peak RSS MiB",
                "ratio");
    for (size_t i = 0; i < modes.size(); ++i) {
        std::printf("%-28s %10.1f %7.2f %14.1f %7.2f\n", modes[i].label, ms[i], ms[i] / ms[0],
                    rss[i], rss[i] / rss[0]);
    }
    // The worst of four ratios, time and memory of both velquin modes, has to meet the goal.
    const double worst = std::max({ms[1] / ms[0], ms[2] / ms[0], rss[1] / rss[0], rss[2] / rss[0]});
    std::printf("\ngoal: every ratio <= 1.30; worst %.2f (%s)\n", worst,
                worst <= 1.30 ? "met" : "NOT met");

    if (!large) {
        fs::remove_all(root);
        return 0;
    }

    // ---- the large files
    const int bigRuns = std::max(3, runs / 3);
    // bytes is the size at which fill stops; label serves as folder name and as table heading.
    struct Size
    {
        const char *label;
        long long bytes;
    };
    const Size sizes[] = {{"100 MB", 100'000'000LL}, {"1 GB", 1'000'000'000LL}};
    std::printf("\nLarge files, made from the default database:\n");
    std::fflush(stdout);
    // Entry 0 is the bare window; the loop then appends two entries for each size, first the
    // reads, then velquin. The table below finds them by that position.
    std::vector<Mode> big = {{"bare Qt Widgets window", bare, root / "bare", false, {}}};
    for (const Size &size : sizes) {
        const fs::path folder = root / size.label;
        fs::create_directory(folder);
        fs::copy_file(root / "existing" / "Velquin.MDB", folder / "Velquin.MDB");
        if (!fill(folder / "Velquin.MDB", size.bytes)) {
            std::fprintf(stderr, "bench_startup: the %s file could not be made\n", size.label);
            fs::remove_all(root);
            return 1;
        }
        // Both entries of a size share one folder, so they work on the same database file.
        big.push_back({"bare window + its reads", bare, folder, false, {}, {"--read"}});
        big.push_back({"velquin", velquin, folder, false, {}});
    }
    // One run of each entry whose sample is thrown away, so that the measured runs do not include
    // the first start on a new file.
    for (const Mode &m : big) {
        Sample s{};
        if (!runOnce(m, s)) return 1;
    }
    for (int i = 0; i < bigRuns; ++i) {
        for (Mode &m : big) {
            Sample s{};
            if (!runOnce(m, s)) return 1;
            m.samples.push_back(s);
        }
    }
    // Gives the median wall time for true and the median peak memory for false.
    const auto medianOf = [](const Mode &m, bool time) {
        std::vector<double> v;
        for (const Sample &s : m.samples)
            v.push_back(time ? s.ms : s.rssMiB);
        return median(v);
    };
    const double bareMs = medianOf(big[0], true), bareRss = medianOf(big[0], false);
    std::printf("\nStart-up to first expose with a large Velquin.MDB, median of %d runs\n"
                "(the bare window alone: %.1f ms, %.1f MiB; the bare window after SQLite ran the\n"
                "start-up's reads, without the page check, is the baseline of the reads)\n\n",
                bigRuns, bareMs, bareRss);
    std::printf("%-8s %-26s %10s %12s %12s %14s %7s\n", "file", "program", "wall ms", "/ bare",
                "/ bare+reads", "peak RSS MiB", "/ bare");
    double worstLarge = 0;
    for (size_t k = 0; k < std::size(sizes); ++k) {
        // For k = 1, the second size, these are entries 3 and 4.
        const Mode &reads = big[1 + 2 * k], &v = big[2 + 2 * k];
        const double readsMs = medianOf(reads, true), vMs = medianOf(v, true);
        std::printf("%-8s %-26s %10.1f %12.2f %12s %14.1f %7.2f\n", sizes[k].label, reads.label,
                    readsMs, readsMs / bareMs, "", medianOf(reads, false),
                    medianOf(reads, false) / bareRss);
        std::printf("%-8s %-26s %10.1f %12.2f %12.2f %14.1f %7.2f\n", sizes[k].label, v.label, vMs,
                    vMs / bareMs, vMs / readsMs, medianOf(v, false), medianOf(v, false) / bareRss);
        // Only the time against the bare window counts for this goal; memory and the ratio to the
        // reads are printed but not judged.
        worstLarge = std::max(worstLarge, vMs / bareMs);
    }
    std::printf("\ngoal: velquin within 1.30 x the bare window with both files; worst %.2f (%s)\n",
                worstLarge, worstLarge <= 1.30 ? "met" : "NOT met");

    std::printf(
        "\nWhere the start-up's time goes: each of its statements alone (SQLite, median of 3)\n");
    std::printf("%-28s", "statement");
    for (const Size &size : sizes)
        std::printf(" %10s", size.label);
    std::printf("\n");
    for (const Read &r : kStartupReads) {
        std::printf("%-28s", r.what);
        // Run on the files as the measured starts left them, with the index still in place.
        for (const Size &size : sizes)
            std::printf(" %7.1f ms", statementMs(root / size.label / "Velquin.MDB", r.sql));
        std::printf("\n");
    }

    // What a file of an earlier version costs once: its first start makes the index.
    std::printf("\nThe index of the steps made once, on the file without it (SQLite, one run)\n");
    std::printf("%-28s", "drop, then create");
    for (const Size &size : sizes) {
        const fs::path file = root / size.label / "Velquin.MDB";
        // This changes the file, so it has to come after the table of reads. The time of the drop
        // is not used. One run each, as a second would find the index already gone or already
        // made. The entry at position 2 of kStartupReads must remain the statement that makes this
        // index.
        statementMs(file, "DROP INDEX 暗示_順番", 1);
        std::printf(" %7.1f ms", statementMs(file, kStartupReads[2].sql, 1));
    }
    std::printf("\n");

    // Removes the databases too, which take more than 1 GB together.
    fs::remove_all(root);
    return 0;
}
