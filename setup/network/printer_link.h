// What the settings tool's windows do with a printer's USB link: aim it at
// the interface and endpoints of the printer model that the factory made
// for a listed device and, once the link is open, send one command and read
// its answer.
#pragma once

#include <QByteArray>

class Printer;
class usb_communicate;

namespace printerlink {

// Copies the printer's USB identity (VID, PID, interface, endpoints) into
// the link.  Opens nothing.
void aim(usb_communicate &usb, const Printer &printer);

// One command and its answer on the open link: the answer (up to its first
// NUL, at most 8192 bytes), "send error", "read error", or empty after a
// read that timed out.
QByteArray exchange(usb_communicate &usb, QByteArray command);

}  // namespace printerlink
