/*
 * Gives the product ID and model name of each supported printer. The link's constructor copies the
 * rows into its model table, and kModelRowCount follows the length of the initializer.
 */
#include "usb_models.h"

namespace morv::usb {

const ModelRow kModelRows[] = {
    {0x0032, "QZP749DN"},
    {0x0159, "QZP7494DN"},
    {0x005D, "QZP7497DN"},
    {0x0114, "QZP7499DN"},
    {0x0160, "QZP7492DN"},
    {0x0161, "QZP7496DN"},
    {0x0162, "QZP7498DN"},
    {0x0163, "QZP7493DN"},
    {0x0164, "QZP7495DN"},
    {0x0165, "QZP7490DN"},
    {0x011E, "QZP749PC7"},
    {0x001B, "QZP749PC9"},
    {0x0169, "QZP844DN"},
    {0x005E, "QZP8477DN"},
    {0x0120, "QZP8479DN"},
    {0x0166, "QZP847DN-M"},
    {0x0167, "QZP847DN-P"},
    {0x0042, "QZP847DN"},
};

const std::size_t kModelRowCount = sizeof(kModelRows) / sizeof(kModelRows[0]);

}  // namespace morv::usb
