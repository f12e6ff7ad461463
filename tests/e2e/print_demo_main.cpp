// morv-print-demo OUTDIR [tcp|usb]: one QZP749D job on a machine of its own
// making.
//
// Starts a private CUPS scheduler and a simulated printer, on TCP (the
// socket backend) or on an emulated USB bus (CUPS's own usb backend, the
// queue added with the package's PPD as installed), adds a QZP749D queue,
// prints a two-page sample document (black text with a red stamp, and a
// second page), and shows what happened: the dialogue in brief, the driver's
// state files, and the received pages, decoded and composed, as PPM pictures
// in OUTDIR.  Everything it started is stopped when it ends.  Needs root,
// like the scheduler.
//
// The emulated bus brings glib, which must come first.
#include "usb_bus.h"

#include "dialogue_report.h"
#include "pdf_writer.h"
#include "preload.h"
#include "printer_identity.h"
#include "printer_model.h"
#include "private_cups.h"
#include "tcp_printer.h"

#include <memory>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The queue name under which the demo adds the printer and prints.
constexpr const char *kQueue = "MORV_QZP749D";
// The USB model name gives the emulated device's product id, its IEEE 1284 device id and the usb
// URI.
constexpr const char *kUsbModel = "QZP7494DN";
// Two minutes for the job, since the scheduler runs at the printer's real pace (timeScale "1").
constexpr int kJobMillis = 120000;

// Page one holds a heading, two text lines, fourteen black bars and a red framed stamp; page two
// holds a heading, thirty bars and a red note at the foot.
std::vector<e2e::PdfPage> sampleDocument()
{
    using e2e::kPdfBlack;
    using e2e::kPdfRed;
    e2e::PdfPage one;
    one.texts = {{72, 760, 26, "MORV A4 two-colour printer", kPdfBlack},
                 {72, 720, 12, "This page is printed with black toner for the text", kPdfBlack},
                 {72, 704, 12, "and red toner for the stamp below.", kPdfBlack}};
    for (int line = 0; line < 14; ++line)
        one.rects.push_back({72, 640.0 - line * 18, line % 4 == 3 ? 260.0 : 440.0, 6, kPdfBlack});
    // The stamp: a red frame with its words.
    const double x = 330, y = 200, w = 200, h = 90, t = 5;
    // The frame spans x 330 to 530 and y 200 to 290. It is drawn as four 5-point bars: bottom,
    // top, left and right.
    one.rects.push_back({x, y, w, t, kPdfRed});
    one.rects.push_back({x, y + h - t, w, t, kPdfRed});
    one.rects.push_back({x, y, t, h, kPdfRed});
    one.rects.push_back({x + w - t, y, t, h, kPdfRed});
    one.texts.push_back({x + 22, y + 50, 26, "APPROVED", kPdfRed});
    one.texts.push_back({x + 22, y + 22, 12, "MORV print road demo", kPdfRed});

    e2e::PdfPage two;
    two.texts = {{72, 760, 20, "Second page", kPdfBlack},
                 {72, 100, 10, "Red note at the foot of the page.", kPdfRed}};
    for (int line = 0; line < 30; ++line)
        two.rects.push_back({72, 720.0 - line * 18, 380.0 + (line * 37) % 70, 6, kPdfBlack});
    return {one, two};
}

std::string readText(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The dialogue with repeated lines folded.
void printDialogue(const printersim::PrinterModel &model)
{
    const std::vector<std::string> lines = printersim::dialogueLines(model);
    for (size_t i = 0; i < lines.size();) {
        // `same` counts the run of identical lines starting at i; three equal lines print once
        // with "   (x3)", and i then jumps past the whole run.
        size_t same = 1;
        while (i + same < lines.size() && lines[i + same] == lines[i])
            ++same;
        std::printf("  %s%s\n", lines[i].c_str(), same > 1 ? ("   (x" + std::to_string(same) + ")").c_str() : "");
        i += same;
    }
}

void printIndented(const std::string &text)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        std::printf("  %s\n", line.c_str());
}

void printFile(const std::string &title, const std::string &path)
{
    std::printf("-- %s (%s)\n", title.c_str(), path.c_str());
    printIndented(readText(path));
}

}  // namespace

int main(int argc, char **argv)
{
    // With one argument the transport defaults to tcp; argv[2] is read only when argc is 3.
    const std::string transport = argc == 3 ? argv[2] : "tcp";
    if (argc < 2 || argc > 3 || (transport != "tcp" && transport != "usb")) {
        std::fprintf(stderr, "usage: %s OUTDIR [tcp|usb]\n", argv[0]);
        // Status 2 marks a usage error; every other failure returns 1.
        return 2;
    }
    const bool usb = transport == "usb";
    const std::string out = argv[1];
    if (geteuid() != 0) {
        std::fprintf(stderr, "the private scheduler runs its filters as user lp: run the demo as root\n");
        return 1;
    }
    // The emulated bus lives in this process, which must run under the
    // umockdev preload.
    if (usb && !printersim::usb::restartUnderPreload(argv)) {
        std::perror("cannot restart under the umockdev preload");
        return 1;
    }
    // The model is shared because on USB the emulated bus is handed the model as well.
    auto model = std::make_shared<printersim::PrinterModel>();
    std::unique_ptr<printersim::usb::EmulatedUsbBus> bus;
    int printerId = 0;
    // The setup matches the tests' driver setup except for the real time scale and a fixed first
    // job id of 1000.
    e2e::CupsSetup setup;
    setup.filters = {FILTER_749, FILTER_847, CONVERTER};
    setup.cancelProgram = CANCEL_PROGRAM;
    setup.mimeFiles = {MIME_DIR "/morv.types", MIME_DIR "/morv.convs"};
    setup.postinst = POSTINST;
    setup.timeScale = "1";   // the printer's real pace
    setup.firstJobId = 1000;
    if (usb) {
        bus = std::make_unique<printersim::usb::EmulatedUsbBus>();
        printerId = bus->plug(printersim::usb::DeviceDescription::printer(*printersim::usb::productIdOf(kUsbModel)),
                              model);
        // The PPDs go into the scheduler's data directory, so that lpinfo can list them and
        // lpadmin -m can name "morv/QZP749.ppd".
        setup.ppds = {PPD_DIR "/QZP749.ppd", PPD_DIR "/QZP847.ppd"};
        setup.usbPreload = printersim::usb::preloadVariable();
        // The bus's root directory reaches the filters and backends through a SetEnv line in the
        // scheduler's configuration.
        setup.environment = {"UMOCKDEV_DIR=" + bus->rootDir()};
    }
    e2e::PrivateCups cups(setup);
    std::string why;
    std::printf("== starting a private CUPS scheduler\n");
    if (!cups.start(why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    std::printf("  %s (socket %s)\n", cups.root().c_str(), cups.socketPath().c_str());

    // The TCP printer is made on both transports but only started on tcp; on USB the bus serves
    // the same model.
    printersim::TcpPrinter printer(*model);
    std::string uri;
    if (usb) {
        // The serial number in the URI picks out this emulated device from what the usb backend
        // finds.
        uri = std::string("usb://MORV/") + kUsbModel + "?serial=" + bus->device(printerId).serialNumber;
        std::printf("== emulated USB printer %s plugged in (%s); CUPS's usb backend finds:\n", kUsbModel,
                    bus->deviceNode(printerId).c_str());
        printIndented(cups.run({"lpinfo", "--include-schemes", "usb", "-v"}).output);
        const std::string deviceId = printersim::usb::ieee1284DeviceId(kUsbModel);
        std::printf("== PPDs for its device ID %s:\n", deviceId.c_str());
        printIndented(cups.run({"lpinfo", "--device-id", deviceId, "-m"}).output);
        // The queue is made from the installed model name, not from a PPD file path as on tcp.
        const e2e::CommandResult added = cups.run({"lpadmin", "-p", kQueue, "-E", "-v", uri, "-m", "morv/QZP749.ppd"});
        if (added.status != 0) {
            std::fprintf(stderr, "%s\n", added.output.c_str());
            return 1;
        }
        std::printf("== queue %s -> %s (morv/QZP749.ppd)\n", kQueue, uri.c_str());
    } else {
        if (!printer.start()) {
            std::fprintf(stderr, "the simulated printer cannot listen\n");
            return 1;
        }
        uri = "socket://127.0.0.1:" + std::to_string(printer.port());
        std::printf("== simulated printer listening on 127.0.0.1:%u\n", printer.port());
        if (!cups.addQueue(kQueue, uri, PPD_DIR "/QZP749.ppd", why)) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 1;
        }
        std::printf("== queue %s -> %s (QZP749.ppd)\n", kQueue, uri.c_str());
    }

    const std::string document = out + "/sample.pdf";
    std::ofstream(document) << e2e::pdfDocument(sampleDocument());
    const int job = cups.print(kQueue, document, {}, why);
    if (job <= 0) {
        std::fprintf(stderr, "lp failed: %s\n", why.c_str());
        return 1;
    }
    std::printf("== lp -d %s %s: job %d; waiting for it ...\n", kQueue, document.c_str(), job);
    // Any of canceled, aborted or completed ends the wait; the state read next tells them apart.
    const bool ended = cups.waitJob(job, [](int s) { return s >= IPP_JSTATE_CANCELED; }, kJobMillis);
    const int state = cups.jobState(job);
    std::printf("  job %d %s\n", job,
                !ended ? "did not end in time" : state == IPP_JSTATE_COMPLETED ? "completed" : "did not complete");
    // The printer is stopped before the report, so the model's record of the dialogue and pages no
    // longer grows while it is printed.
    printer.stop();

    std::printf("== the dialogue, in brief (> from the computer, < the printer's answers)\n");
    printDialogue(*model);
    std::printf("== state files of the driver\n");
    printFile("printer state file", cups.binDir() + "PrinterState_qzpdouble");
    printFile("duplex flag file", cups.binDir() + "duplexFlagInfo_qzpdouble");
    printFile("print log", cups.binDir() + "qzpdouble_print_log");

    int n = 0;
    // Pages are numbered from 1, and n counts every received page, even one whose picture could
    // not be written.
    for (const printersim::ReceivedPage &page : model->pages()) {
        const std::string path = out + "/page-" + std::to_string(++n) + ".ppm";
        if (!printersim::writePagePicture(page, 4, path, why))
            std::fprintf(stderr, "page %d: %s\n", n, why.c_str());
    }
    std::printf("== %d page(s) received\n", n);
    // The demo succeeds only when the job ended in time, completed, and exactly two pages reached
    // the printer.
    return ended && state == IPP_JSTATE_COMPLETED && n == 2 ? 0 : 1;
}
