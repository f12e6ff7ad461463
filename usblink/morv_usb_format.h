// Text helpers of the support tool morv-usb.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace morv::usb {

// "30 30 30 31" for "0001": two upper-case hex digits per byte.
std::string hexBytes(const unsigned char *data, std::size_t n);
// The bytes with everything outside printable ASCII shown as '.'.
std::string printableText(const unsigned char *data, std::size_t n);
// A 16-bit ID written in hex, with or without "0x" ("0159", "0x0EFD").
std::optional<std::uint16_t> parseUsbId(const std::string &text);

}  // namespace morv::usb
