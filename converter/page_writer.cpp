/*
 * Writes one page's black and red planes as JBIG files on a background task. start moves the
 * planes and paths into that task; wait collects its outcome and, on success, adds the page's
 * paths to the result. Both planes are written to ".part" names, then renamed red first, and on
 * any failure both files are removed.
 */
#include "page_writer.h"

#include "jbig_codec.h"
#include "jobfiles.h"

#include <unistd.h>

namespace converter {

void PageWriter::start(Bitmap black, Bitmap red, std::string blackPath, std::string redPath)
{
    pending_ = std::async(std::launch::async, [b = std::move(black), r = std::move(red),
                                               bp = std::move(blackPath), rp = std::move(redPath)] {
        return write(b, r, bp, rp);
    });
}

bool PageWriter::wait(std::string *why, ConversionResult *result)
{
    // No page was started, or it was already collected: nothing can have failed.
    if (!pending_.valid())
        return true;
    const Outcome o = pending_.get();
    if (!o.ok) {
        if (why)
            *why = o.why;
        return false;
    }
    if (result) {
        result->files.push_back(o.redPath);
        result->files.push_back(o.blackPath);
        result->blackFiles.push_back(o.blackPath);
    }
    return true;
}

PageWriter::Outcome PageWriter::write(const Bitmap &black, const Bitmap &red, const std::string &blackPath,
                                      const std::string &redPath)
{
    Outcome o;
    o.blackPath = blackPath;
    o.redPath = redPath;
    std::string redWhy;
    // Red encodes on a second thread while black encodes here. redWhy is kept apart so the two
    // threads never write the same string.
    auto redDone = std::async(std::launch::async, [&] { return writeJbigPart(red, redPath, redWhy); });
    const bool blackOk = writeJbigPart(black, blackPath, o.why);
    const bool redOk = redDone.get();
    // The red plane's name first: once the black plane's name exists the
    // page is complete for anybody who looks.
    o.ok = blackOk && redOk && commitJbigPart(redPath, o.why) && commitJbigPart(blackPath, o.why);
    if (!o.ok) {
        // When both planes fail, the red plane's reason is the one reported.
        if (!redOk)
            o.why = redWhy;
        // Both the ".part" and the final names are removed, so a red plane never remains renamed
        // without its black plane.
        for (const std::string *p : {&blackPath, &redPath}) {
            unlink(jobfiles::partPath(*p).c_str());
            unlink(p->c_str());
        }
    }
    return o;
}

}  // namespace converter
