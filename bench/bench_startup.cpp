// Start-up time and peak memory of Velquin, from process start to the first
// expose of its display window, beside a bare Qt Widgets program that shows one
// window. Each child runs under the offscreen platform and exits at its first
// expose; wall time and ru_maxrss are taken from the parent.
//
// Usage: bench_startup [runs]   (default 30; the median is printed)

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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Sample
{
    double ms;
    double rssMiB;
};

struct Mode
{
    const char *label;
    fs::path program;
    fs::path folder;
    bool removeDatabase; // before every run: start-up creates it
    std::vector<Sample> samples;
};

bool runOnce(const Mode &mode, Sample &out)
{
    if (mode.removeDatabase) fs::remove(mode.folder / "Velquin.MDB");
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (::chdir(mode.folder.c_str()) != 0) ::_exit(126);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(mode.program.c_str(), mode.program.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) return false;
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: child failed (status %d)\n", mode.label, status);
        return false;
    }
    out.ms = std::chrono::duration<double, std::milli>(end - start).count();
    out.rssMiB = double(usage.ru_maxrss) / 1024.0;
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    const fs::path velquin = here / "probe_startup";
    const fs::path bare = here / "probe_bare";
    for (const auto &p : {velquin, bare}) {
        if (!fs::exists(p)) {
            std::fprintf(stderr, "missing %s (build the bench targets)\n", p.c_str());
            return 1;
        }
    }

    char pattern[] = "/tmp/vlq-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    fs::create_directory(root / "bare");
    fs::create_directory(root / "existing");
    fs::create_directory(root / "create");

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
    const double worst = std::max({ms[1] / ms[0], ms[2] / ms[0], rss[1] / rss[0], rss[2] / rss[0]});
    std::printf("\ngoal: every ratio <= 1.30; worst %.2f (%s)\n", worst,
                worst <= 1.30 ? "met" : "NOT met");

    fs::remove_all(root);
    return 0;
}
