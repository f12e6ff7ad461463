// Control words for the printer's fingerprint module and red offsets, shared
// by the transports' control channels (the emulated USB bus's "finger N ..."
// and "offsets N ...", morv-tcpsim's --finger and --offsets):
//
//   finger names [NAME...]       the stored names, in list order
//   finger sensor STEP...        sensor steps of the next operations
//   finger start ANSWER          answer to the next start command
//   finger owner NAME|stranger   whose finger is on the sensor
//   finger capacity K            how many names the store takes
//   finger cancel                drop the operation under way
//   finger show                  "names=A,B switch=on|off|- busy=0|1"
//   offsets set PREFIX VALUE     e.g. "offsets set RedFeedOffSet= 5"
//   offsets refuse on|off        refuse the setting commands
//   offsets report TEXT|none     the "monitor?" answer instead of the computed one
//   offsets show                 "RedFeedOffSet=V RedScanOffSet=V ..."
//
// The result is the reply's text after "ok"; a malformed request throws
// std::invalid_argument.
#pragma once

#include <string>
#include <vector>

namespace printersim {

class PrinterModel;

// `words` start with "finger" or "offsets"; the printer number is not among them.
std::string runModuleCommand(PrinterModel &model, const std::vector<std::string> &words);

}  // namespace printersim
