// Generation of the watermark designer's ten outputs (five papers at 600
// and 1200 dpi, from the real blank templates): time and peak memory.
//
//   watermark_bench [--repeat R]
//
// The reference, measured in the same run: writing the ten blank templates
// (the build's template maker), that is the same bytes without reading,
// painting or Qt.  Each side runs as a child process of its own (peak
// memory is its maximum resident set); figures are the best of R runs.
// Targets: generation in at most 10 s and 800 MB.
#include "bench_figure.h"
#include "watermark/watermark.h"
#include "ui_watermark.h"

#include <QApplication>
#include <QElapsedTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Run {
    double seconds = 0;   // the work measured (wall clock)
    double peakMb = 0;    // maximum resident set of the child
    bool ok = false;
};

// Runs `argv` as a child; its standard output's first number, when it
// prints one, is taken as the time of its work.
Run runChild(const std::vector<std::string> &argv, const std::string &base)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        setenv("MORV_BASE_DIR", base.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("QT_LOGGING_RULES", "*.debug=false", 1);
        std::vector<char *> args;
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!text.empty())
        r.seconds = std::atof(text.c_str());
    r.peakMb = use.ru_maxrss / 1024.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// The child's side: the window on the templates in MORV_BASE_DIR, a design,
// and one press of "生成水印"; prints the seconds the generation took.
int designer(int argc, char **argv)
{
    QApplication app(argc, argv);
    waterMark w;
    w.ui->textWater->setText(QStringLiteral("MORV 内部资料"));
    w.textSize = 3;
    w.angle = 30;
    QElapsedTimer t;
    t.start();
    w.ui->generate->click();
    const double s = t.nsecsElapsed() / 1e9;
    if (w.ui->statusBar->text() != QStringLiteral("水印生成成功！")) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(w.ui->statusBar->text()));
        return 1;
    }
    std::printf("%.3f\n", s);
    return 0;
}

void keepBest(Run &best, const Run &r)
{
    if (!best.ok || r.seconds < best.seconds)
        best.seconds = r.seconds;
    if (!best.ok || r.peakMb < best.peakMb)
        best.peakMb = r.peakMb;
    best.ok = true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--designer") == 0)
        return designer(argc, argv);
    int repeat = 2;
    if (argc == 3 && std::strcmp(argv[1], "--repeat") == 0)
        repeat = std::max(1, std::atoi(argv[2]));

    char pattern[] = "/tmp/morv-watermark-bench.XXXXXX";
    const std::string base = mkdtemp(pattern);
    const std::string folder = base + "/bin/WaterMark";
    fs::create_directories(folder);
    const std::string self = fs::read_symlink("/proc/self/exe").string();

    Run reference, generation;
    for (int i = 0; i < repeat; ++i) {
        const Run ref = runChild({TEMPLATE_MAKER, folder}, base);
        const Run gen = runChild({self, "--designer"}, base);
        if (!ref.ok || !gen.ok) {
            std::fprintf(stderr, "a run failed (reference %d, generation %d)\n", ref.ok, gen.ok);
            fs::remove_all(base);
            return 1;
        }
        keepBest(reference, ref);
        keepBest(generation, gen);
    }
    uintmax_t bytes = 0;
    for (const auto &e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind("WaterMarkd", 0) == 0)
            bytes += e.file_size();
    fs::remove_all(base);

    std::printf("watermark generation, ten outputs (%.0f MB of BMP), best of %d\n", bytes / 1e6, repeat);
    std::printf("  reference (writing the ten blank templates): %7.2f s  %7.1f MB peak\n", reference.seconds,
                reference.peakMb);
    std::printf("  generation (the designer's \"生成水印\"):       %7.2f s  %7.1f MB peak\n", generation.seconds,
                generation.peakMb);
    std::printf("  ratio generation / reference:   time %.2f   memory %.2f\n", generation.seconds / reference.seconds,
                generation.peakMb / reference.peakMb);
    bench::figure("watermark generation, ten outputs: wall time", generation.seconds, 10.0, "s", 2);
    bench::figure("watermark generation, ten outputs: peak memory", generation.peakMb, 800.0, "MB", 1);
    return 0;
}
