// morv-tcpsim: a simulated MORV printer on a TCP port, for trying the
// driver by hand and for the demo.
//
//   morv-tcpsim [--port N] [--out DIR] [--shrink K] [--answer COMMAND=A1,A2,...]...
//
// Prints "listening on 127.0.0.1:PORT" once it accepts connections and
// serves until SIGINT or SIGTERM.  Then, with --out, it writes
// DIR/dialogue.txt (the dialogue in brief) and DIR/page-N.ppm (each
// received page, black and red composed, reduced K times, 4 by default).
// --answer scripts the next answers to a command ("Status?=3004,3004,0001"),
// the last one staying for good.  --finger and --offsets give the words of
// a fingerprint or offset request of module_commands.h ("names A B",
// "sensor 6002 6244 ok", "set RedFeedOffSet= 5").
#include "dialogue_report.h"
#include "module_commands.h"
#include "printer_model.h"
#include "tcp_printer.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t g_stop = 0;

void onStop(int)
{
    g_stop = 1;
}

int usage(const char *me)
{
    std::fprintf(stderr, "usage: %s [--port N] [--out DIR] [--shrink K] [--answer COMMAND=A1,A2,...]...\n"
                 "       [--finger WORDS]... [--offsets WORDS]...\n", me);
    return 2;
}

std::vector<std::string> split(const std::string &text, char sep)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, sep);)
        parts.push_back(part);
    return parts;
}

void writeReport(const printersim::PrinterModel &model, const std::string &dir, int shrink)
{
    std::ofstream dialogue(dir + "/dialogue.txt");
    for (const std::string &line : printersim::dialogueLines(model))
        dialogue << line << '\n';
    int n = 0;
    for (const printersim::ReceivedPage &page : model.pages()) {
        const std::string path = dir + "/page-" + std::to_string(++n) + ".ppm";
        std::string why;
        if (!printersim::writePagePicture(page, shrink, path, why))
            std::fprintf(stderr, "page %d: %s\n", n, why.c_str());
    }
}

}  // namespace

int main(int argc, char **argv)
{
    int port = 0;
    int shrink = 4;
    std::string out;
    printersim::PrinterModel model;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage(argv[0]);
        const std::string value = argv[++i];
        if (arg == "--port") {
            port = std::atoi(value.c_str());
        } else if (arg == "--out") {
            out = value;
        } else if (arg == "--shrink") {
            shrink = std::atoi(value.c_str());
        } else if (arg == "--finger" || arg == "--offsets") {
            std::vector<std::string> words = split(value, ' ');
            words.insert(words.begin(), arg.substr(2));
            try {
                printersim::runModuleCommand(model, words);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "%s %s: %s\n", arg.c_str(), value.c_str(), e.what());
                return usage(argv[0]);
            }
        } else if (arg == "--answer" && value.find('=') != std::string::npos) {
            const size_t eq = value.find('=');
            model.script(value.substr(0, eq), split(value.substr(eq + 1), ','), true);
        } else {
            return usage(argv[0]);
        }
    }
    if (port < 0 || port > 65535)
        return usage(argv[0]);

    struct sigaction stop = {};
    stop.sa_handler = onStop;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);

    printersim::TcpPrinter printer(model);
    if (!printer.start(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u\n", printer.port());
    std::fflush(stdout);
    while (!g_stop)
        pause();
    printer.stop();
    if (!out.empty())
        writeReport(model, out, shrink);
    return 0;
}
