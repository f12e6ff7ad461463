// The control language of the emulated bus: one command per line, one reply
// line each, "ok ..." or "error ...".  The launcher reads it from its
// control socket and from --do options.  Words are separated by blanks and
// written with the escapes of text_escapes.h; N is a printer's number.
//
//   plug PRINTER              plug a printer in; reply "ok N"
//   unplug N | replug N       pull it out / plug it in again
//   answer N COMMAND ANSWER   default answer to a command ("answer 1 Status? 0001,00");
//                             for "CheckIP?" the stored network address, 12 raw bytes,
//                             which a well-formed "SetIP=" replaces
//   script N COMMAND A1 A2..  the next answers to a command, one per request
//   silent N on|off           the printer answers nothing at all
//   silence N K               the next K requests get no answer
//   driver N NAME|none        a kernel driver ("usblp") is bound to the interfaces
//   detach N ok|refused       whether detaching that driver succeeds
//   busy N on|off             another program holds the interfaces
//   accept N BYTES|all        a write takes at most BYTES bytes
//   hang-writes N on|off      writes never complete
//   unplug-after-write N      pulled out right after taking the next write
//   finger N ... | offsets N ...  the fingerprint module and red offsets
//                             (printersim/module_commands.h)
//   commands N                reply "ok" and the commands received so far
//   count N COMMAND           reply "ok" and how often COMMAND was received
//   state N                   reply "ok plugged|unplugged claimed=.. detached=.. handles=.."
//   list                      reply "ok" and "N:VVVV:PPPP:plugged|unplugged" per printer
//   root                      reply "ok" and the testbed root (UMOCKDEV_DIR)
//   env                       reply "ok" and the NAME=value words that put
//                             another program on this bus
//   help                      reply "ok" and the command names
//
// PRINTER is a model name ("QZP7494DN") or "pid=HEX[,vid=HEX][,command-ep=HEX]
// [,answer-ep=HEX][,layout=L]" with a layout as in usb_layout.h, which comes
// last: "pid=0159,answer-ep=82,layout=07:03,83,82".
#pragma once

#include "usb_layout.h"

#include <optional>
#include <string>

namespace printersim::usb {

class EmulatedUsbBus;

std::optional<DeviceDescription> parsePrinterDescription(const std::string &text);
std::string runControlCommand(EmulatedUsbBus &bus, const std::string &line);

}  // namespace printersim::usb
