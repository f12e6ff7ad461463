#include "job_settings.h"

// The queue's options live in its PPD, which CUPS still hands to every
// filter; its PPD interface is marked deprecated in favour of IPP
// destinations, which a filter has no access to.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <cups/cups.h>
#include <cups/ppd.h>

#include <cstring>

namespace converter {

namespace {

bool is(const char *value, const char *text)
{
    return value && std::strcmp(value, text) == 0;
}

// "Resolution" keyword to resolution choice.  QZP749D: the two low
// resolutions print at 600x600 with a watermark or in black only.  QZP847D:
// only 600x600 and 1200x600 exist; everything else, 1200 dpi included,
// prints at 600x600.
int resolutionChoice(Model model, const char *keyword, bool watermark, bool colour)
{
    if (is(keyword, "1200*600dpi"))
        return 2;
    if (model == Model::QZP847D)
        return 0;
    if (is(keyword, "1200dpi"))
        return 1;
    const bool lowAllowed = !watermark && colour;
    if (is(keyword, "300dpi"))
        return lowAllowed ? 3 : 0;
    if (is(keyword, "200dpi"))
        return lowAllowed ? 4 : 0;
    return 0;
}

}  // namespace

JobSettings settingsFrom(const MarkedChoices &c)
{
    JobSettings s;
    s.model = is(c.model, "QZP847D") ? Model::QZP847D : Model::QZP749D;
    s.watermark = c.watermark && !is(c.watermark, "None");
    // "CMColor", "Green" (toner saving) or no colour mode at all print in
    // both colours; "CMBW" and any unknown mode print black only.
    s.colour = !c.colourMode || is(c.colourMode, "CMColor") || is(c.colourMode, "Green");
    s.resolutionChoice = resolutionChoice(s.model, c.resolution, s.watermark, s.colour);
    return s;
}

bool readJobSettings(const char *ppdPath, const char *options, JobSettings &out, std::string &why)
{
    cups_option_t *parsed = nullptr;
    const int count = options ? cupsParseOptions(options, 0, &parsed) : 0;
    if (count < 0) {
        why = "the job options cannot be parsed";
        return false;
    }
    ppd_file_t *ppd = ppdPath ? ppdOpenFile(ppdPath) : nullptr;
    if (!ppd) {
        cupsFreeOptions(count, parsed);
        why = std::string("the PPD cannot be opened: ") + (ppdPath ? ppdPath : "(PPD not set)");
        return false;
    }
    ppdMarkDefaults(ppd);
    cupsMarkOptions(ppd, count, parsed);
    cupsFreeOptions(count, parsed);

    auto marked = [&](const char *keyword) -> const char * {
        const ppd_choice_t *choice = ppdFindMarkedChoice(ppd, keyword);
        return choice ? choice->choice : nullptr;
    };
    MarkedChoices c;
    if (const ppd_attr_t *attr = ppdFindAttr(ppd, "MORVModel", nullptr))
        c.model = attr->value;
    else if (ppd->nickname && std::strstr(ppd->nickname, "QZP847"))
        c.model = "QZP847D";
    c.resolution = marked("Resolution");
    c.colourMode = marked("ARCMode");
    c.watermark = marked("WatermarkOptions");
    out = settingsFrom(c);
    if (const ppd_size_t *size = ppdPageSize(ppd, nullptr)) {
        out.pageSize = size->name;
        out.pageWidthPt = size->width;
        out.pageLengthPt = size->length;
    }
    ppdClose(ppd);
    return true;
}

}  // namespace converter
