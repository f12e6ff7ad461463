// What a simulated printer went through, in forms for people: the dialogue
// as text lines and the received pages as pictures.
#pragma once

#include "printer_model.h"

#include <string>
#include <vector>

namespace printersim {

// One line per command ("> NET.Status?  < 0001"), fillers and the packages
// of a plane summed up in one line each.
std::vector<std::string> dialogueLines(const PrinterModel &model);

// The page's black and red planes decoded and composed on white, each
// picture pixel the average of `shrink` x `shrink` plane pixels, as a
// binary PPM file.  False, with the reason, when a plane does not decode.
bool writePagePicture(const ReceivedPage &page, int shrink, const std::string &path, std::string &why);

}  // namespace printersim
