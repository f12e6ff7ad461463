/*
 * Reads the job's print options into the shared option state. The option string is parsed with
 * CUPS and marked into the PPD named by the PPD environment variable on top of its defaults, and
 * each setting is then read back as the PPD's marked choice. Keywords become numbers through this
 * model's tables in kModel. Resolution is applied after the watermark and colour settings because
 * its choice depends on them. Without a PPD every choice reads as absent: colour is left at 1, the
 * other numbers at 0, and the page size at A4.
 */
#include "options.h"

#include "log.h"
#include "model.h"
#include "state.h"

#include <cups/cups.h>
// CUPS marks its PPD interface deprecated in favour of IPP destinations, but
// a filter of a PPD-based queue reads its options through it; this file is
// the only user.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include <cstdlib>
#include <cstring>

namespace {

const char *marked(ppd_file_t *ppd, const char *keyword)
{
    if (!ppd)
        return nullptr;
    ppd_choice_t *c = ppdFindMarkedChoice(ppd, keyword);
    return c ? c->choice : nullptr;
}

// Linear search. A null keyword or one that is not listed gives 0, which is the PLAIN or AUTO
// value in this model's tables.
int lookup(const Table<Choice> &table, const char *keyword)
{
    for (const Choice &c : table)
        if (keyword && std::strcmp(c.keyword, keyword) == 0)
            return c.value;
    return 0;
}

void applyResolution(const char *keyword)
{
    resolutionChoice = 0;
    for (const ResolutionRow &row : kModel.resolutions) {
        if (keyword && std::strcmp(row.keyword, keyword) == 0) {
            // A lowRes row drops to choice 0 when a watermark is on or the colour mode is 0. Both
            // rows of this model have lowRes false, so "1200*600dpi" always gives 2.
            resolutionChoice = (row.lowRes && (waterMark == 1 || isColor == 0)) ? 0 : row.choice;
            break;
        }
    }
    dlog("Resolution %s -> choice %d", keyword ? keyword : "(none)", resolutionChoice);
}

}  // namespace

bool readOptions(const char *optionText)
{
    cups_option_t *options = nullptr;
    int count = 0;
    if (optionText) {
        count = cupsParseOptions(optionText, 0, &options);
        if (count < 0) {
            dlog("illegal option.return 0");
            return false;
        }
    }
    const char *ppdPath = std::getenv("PPD");
    ppd_file_t *ppd = ppdPath ? ppdOpenFile(ppdPath) : nullptr;
    if (!ppd) {
        dlog("cannot open the PPD %s; printing with the defaults", ppdPath ? ppdPath : "(PPD not set)");
    } else {
        // Defaults are marked first so that the job's own options override them. Marking must
        // happen before the options array is freed below, because everything after it reads only
        // the PPD.
        ppdMarkDefaults(ppd);
        cupsMarkOptions(ppd, count, options);
    }
    cupsFreeOptions(count, options);

    ppd_size_t *pageSize = ppd ? ppdPageSize(ppd, nullptr) : nullptr;
    if (pageSize && pageSize->name[0]) {
        copyText(size, pageSize->name);
    } else {
        dlog("no marked page size; printing on A4");
        copyText(size, "A4");
    }

    const char *v = marked(ppd, "MediaType");
    copyText(media_type, v ? v : "");
    isMediaType = lookup(kModel.mediaTypes, v);

    v = marked(ppd, "WatermarkOptions");
    copyText(WatermarkOptions, v ? v : "");
    waterMark = (v && std::strcmp(v, "None") != 0) ? 1 : 0;

    v = marked(ppd, "ARCMode");
    copyText(ColorMode, v ? v : "");
    // An absent ARCMode counts as colour (1) and "Green" gives 2. Any other choice gives 0, which
    // is what makes a lowRes resolution row fall back to choice 0.
    if (!v || std::strcmp(v, "CMColor") == 0)
        isColor = 1;
    else if (std::strcmp(v, "Green") == 0)
        isColor = 2;
    else
        isColor = 0;

    v = marked(ppd, "Resolution");
    copyText(resolution, v ? v : "");
    applyResolution(v);

    v = marked(ppd, "InputSlot");
    copyText(InputSlot, v ? v : "");
    isInputSlot = lookup(kModel.inputSlots, v);

    v = marked(ppd, "cupsDarkness");
    copyText(cupsDarkness, v ? v : "");

    v = marked(ppd, "Duplex");
    copyText(Duplex, v ? v : "");
    // Anything other than the two tumble keywords, including no Duplex choice at all, gives 0,
    // which means one-sided.
    if (v && std::strcmp(v, "DuplexTumble") == 0)
        isDuplex = 1;
    else if (v && std::strcmp(v, "DuplexNoTumble") == 0)
        isDuplex = 2;
    else
        isDuplex = 0;

    if (kModel.readsFingerOption) {
        v = marked(ppd, "SupportFingerOptions");
        dlog("SupportFingerOptions=%s", v ? v : "");
    }
    dlog("MediaType=%s InputSlot=%s cupsDarkness=%s ARCMode=%s WatermarkOptions=%s Duplex=%s PageSize=%s",
         media_type, InputSlot, cupsDarkness, ColorMode, WatermarkOptions, Duplex, size);
    if (ppd)
        ppdClose(ppd);
    return true;
}
