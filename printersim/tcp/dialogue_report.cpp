/*
 * Turns what a model recorded into forms a person can read. dialogueLines walks the transcript and
 * matches answers purely by position: the n-th request line gets the n-th entry of answersGiven.
 * An empty entry shows as "(no answer)". writePagePicture decodes both planes and box-averages
 * them into an RGB PPM, with black drawn over red over white.
 */
#include "dialogue_report.h"

#include "jbig_codec.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace printersim {

std::vector<std::string> dialogueLines(const PrinterModel &model)
{
    const std::vector<ZqlEvent> events = model.transcript();
    const std::vector<std::string> answers = model.answersGiven();
    std::vector<std::string> lines;
    size_t nextAnswer = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const ZqlEvent &e = events[i];
        const std::string net = e.net ? "NET." : "";
        if (e.kind == ZqlEvent::Filler) {
            lines.push_back("> " + net + "(" + std::to_string(e.text.size()) + " blanks)");
            continue;
        }
        if (e.kind == ZqlEvent::Package) {
            size_t packages = 0;
            size_t bytes = 0;
            const int plane = e.plane;
            // Consumes the whole run of consecutive packages of one plane, using the NET prefix of
            // the first one. The loop stops one past the run, so the decrement lets the outer ++i
            // land on the first event after it.
            for (; i < events.size() && events[i].kind == ZqlEvent::Package && events[i].plane == plane; ++i) {
                ++packages;
                bytes += events[i].data.size();
            }
            --i;
            lines.push_back("> " + net + (plane == 0 ? "RasterObject.Data#" : "RasterObject.RedData#") + " x "
                            + std::to_string(packages) + " (" + std::to_string(bytes) + " bytes of the "
                            + (plane == 0 ? "black" : "red") + " plane)");
            continue;
        }
        std::string line = "> " + net + e.text;
        if (PrinterModel::isRequest(e.text) && nextAnswer < answers.size()) {
            const std::string &a = answers[nextAnswer++];
            // Pads the line towards column 36 with at least two blanks. A 20-character line gets
            // 16 blanks; a 40-character one gets 2.
            line += std::string(std::max<size_t>(2, 36 - std::min<size_t>(36, line.size())), ' ');
            line += a.empty() ? "  (no answer)" : "< " + a;
        }
        lines.push_back(line);
    }
    return lines;
}

bool writePagePicture(const ReceivedPage &page, int shrink, const std::string &path, std::string &why)
{
    const auto black = converter::decodeJbig(page.black);
    const auto red = converter::decodeJbig(page.red);
    if (!black || !red) {
        why = std::string(!black ? "black" : "red") + " plane does not decode";
        return false;
    }
    // A shrink below 1 becomes 1. The picture size is rounded up: a 10x10 plane at shrink 4 gives
    // 3x3 pixels, and the last row and column average only the 2 leftover plane pixels each.
    shrink = std::max(1, shrink);
    const int w = std::max(black->width, red->width);
    const int h = std::max(black->height, red->height);
    const int pw = (w + shrink - 1) / shrink;
    const int ph = (h + shrink - 1) / shrink;
    std::unique_ptr<FILE, int (*)(FILE *)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) {
        why = "cannot create " + path;
        return false;
    }
    std::fprintf(f.get(), "P6\n%d %d\n255\n", pw, ph);
    std::vector<unsigned char> row(static_cast<size_t>(pw) * 3);
    // Planes of different sizes are composed on the larger extent. Points outside a smaller plane
    // count as empty.
    auto dot = [](const converter::Bitmap &b, int x, int y) { return x < b.width && y < b.height && b.get(x, y); };
    for (int py = 0; py < ph; ++py) {
        for (int px = 0; px < pw; ++px) {
            long r = 0, g = 0, b = 0, n = 0;
            for (int y = py * shrink; y < std::min(h, (py + 1) * shrink); ++y)
                for (int x = px * shrink; x < std::min(w, (px + 1) * shrink); ++x, ++n) {
                    // Black wins where both planes are set and adds nothing to the sums. Red adds
                    // 220 to red only, and white adds 255 to all three. A box of 2 black and 2
                    // white pixels averages to 510/4 = 127 grey.
                    if (dot(*black, x, y))
                        continue;             // black toner
                    if (dot(*red, x, y)) {
                        r += 220;             // red toner
                        continue;
                    }
                    r += 255;
                    g += 255;
                    b += 255;
                }
            n = std::max(n, 1L);
            unsigned char *p = &row[static_cast<size_t>(px) * 3];
            p[0] = static_cast<unsigned char>(r / n);
            p[1] = static_cast<unsigned char>(g / n);
            p[2] = static_cast<unsigned char>(b / n);
        }
        std::fwrite(row.data(), 1, row.size(), f.get());
    }
    // Write errors are checked once, after all rows. The unique_ptr deleter closes the file on
    // every return path.
    if (std::ferror(f.get())) {
        why = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace printersim
