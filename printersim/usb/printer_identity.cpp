#include "printer_identity.h"

#include <utility>

namespace printersim::usb {

namespace {

// Product IDs of the supported models.  The simulator keeps its own copy:
// it plays the printers, and must not take their IDs from the link it is
// testing.
const std::pair<const char *, std::uint16_t> kModels[] = {
    {"QZP749DN", 0x0032},  {"QZP7494DN", 0x0159}, {"QZP7497DN", 0x005D},  {"QZP7499DN", 0x0114},
    {"QZP7492DN", 0x0160}, {"QZP7496DN", 0x0161}, {"QZP7498DN", 0x0162},  {"QZP7493DN", 0x0163},
    {"QZP7495DN", 0x0164}, {"QZP7490DN", 0x0165}, {"QZP749PC7", 0x011E},  {"QZP749PC9", 0x001B},
    {"QZP844DN", 0x0169},  {"QZP8477DN", 0x005E}, {"QZP8479DN", 0x0120}, {"QZP847DN-M", 0x0166},
    {"QZP847DN-P", 0x0167}, {"QZP847DN", 0x0042},
};

// The family a model belongs to, by the start of its name; it names the
// description (DES) as the family's PPD names itself (*ModelName).
const std::pair<const char *, const char *> kFamilies[] = {
    {"QZP749", "MORV QZP749 Series"},
    {"QZP84", "MORV QZP847 Series"},
};

}  // namespace

std::optional<std::uint16_t> productIdOf(const std::string &model)
{
    for (const auto &entry : kModels) {
        if (model == entry.first)
            return entry.second;
    }
    return std::nullopt;
}

std::string modelOf(std::uint16_t productId)
{
    for (const auto &entry : kModels) {
        if (productId == entry.second)
            return entry.first;
    }
    return "";
}

std::string ieee1284DeviceId(const std::string &model)
{
    std::string description = "MORV " + model;
    for (const auto &family : kFamilies) {
        if (model.rfind(family.first, 0) == 0) {
            description = family.second;
            break;
        }
    }
    return "MFG:MORV;MDL:" + model + ";CMD:ZQL;CLS:PRINTER;DES:" + description + ";";
}

}  // namespace printersim::usb
