// Writing a page's two plane files beside the drawing of the next page.
#pragma once

#include "bitmap.h"
#include "conversion_result.h"

#include <future>
#include <string>

namespace converter {

// Encoding the two planes of a page takes about as long as reading and
// drawing the page: a page is written on a thread of its own (its red
// plane on another) while the next page is drawn.
class PageWriter {
public:
    ~PageWriter() { wait(); }

    // Starts writing a page; the previous page's write must have been
    // collected with wait().
    void start(Bitmap black, Bitmap red, std::string blackPath, std::string redPath);

    // Waits for the page being written and adds its files to `result`.
    // False, with the reason, when it could not be written; its files then
    // do not exist.
    bool wait(std::string *why = nullptr, ConversionResult *result = nullptr);

private:
    struct Outcome {
        bool ok = false;
        std::string why;
        std::string blackPath;
        std::string redPath;
    };
    static Outcome write(const Bitmap &black, const Bitmap &red, const std::string &blackPath,
                         const std::string &redPath);

    std::future<Outcome> pending_;
};

}  // namespace converter
