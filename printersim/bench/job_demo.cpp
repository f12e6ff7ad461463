// A sample job through the QZP749D filter and the simulated printer, told
// in brief: the dialogue, the state-file lines and the pages received.
#include "job_fixture.h"

#include <cstdio>
#include <string>

int main()
{
    JobFixture job("749d");
    // answersGiven() holds one entry per answered request in the order the answers were given,
    // with an empty entry where the printer stayed silent, so the running index `a` pairs each
    // request in the transcript with its answer.
    job.pages(2, 5000, 1200);
    job.run.title = "sample.pdf";
    job.run.env["MORV_TIME_SCALE"] = "0.01";
    std::printf("Printing a 2-page job on queue %s (job %s) through jbigtozql-749d...\n\n", job.run.queue.c_str(),
                job.jobId.c_str());
    int status = job.runJob();

    std::printf("== what the printer received (answers in brackets)\n");
    std::vector<std::string> answers = job.printer.answersGiven();
    size_t a = 0;
    for (const auto &e : job.printer.transcript()) {
        if (e.kind == printersim::ZqlEvent::Package) {
            // For a package, `e.text` is printed as it stands and followed by the size of its
            // data.
            std::printf("  %s%zu data bytes;\n", e.text.c_str(), e.data.size());
        } else if (e.kind == printersim::ZqlEvent::Command) {
            std::string answer;
            // The bound check keeps the index in range when there are more requests in the
            // transcript than recorded answers.
            if (printersim::PrinterModel::isRequest(e.text) && a < answers.size())
                answer = " [" + answers[a++] + "]";
            std::printf("  %s%s\n", e.text.c_str(), answer.c_str());
        }
    }
    std::printf("\n== messages to CUPS\n");
    for (const auto &m : job.bench.messages())
        if (m.rfind("STATE: -", 0) != 0)
            std::printf("  %s", m.c_str());
    std::printf("\n== duplex flag file\n%s", job.readBin("duplexFlagInfo_qzpdouble").c_str());
    std::printf("== printer state file\n%s", job.readBin("PrinterState_qzpdouble").c_str());
    std::printf("== print log\n%s", job.readBin("qzpdouble_print_log").c_str());
    std::printf("== pages: %zu received; filter exit status %d\n", job.printer.pages().size(), status);
    // The demo exits with the filter's own exit status.
    return status;
}
