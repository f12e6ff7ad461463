// How an emulated printer names itself on USB: the product IDs of the
// supported models, the manufacturer, product and serial-number strings of
// its device descriptor, and the IEEE 1284 device ID its printer interface
// answers (what the CUPS usb backend builds its device URI from and what
// lpinfo matches against the PPDs' *1284DeviceID).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace printersim::usb {

constexpr std::uint16_t kMorvVendorId = 0x0EFD;

// The product ID of a model name ("QZP7494DN"), or nullopt.
std::optional<std::uint16_t> productIdOf(const std::string &model);
// The model name of a product ID of ours, or "".
std::string modelOf(std::uint16_t productId);

// "MFG:MORV;MDL:<model>;CMD:ZQL;CLS:PRINTER;DES:MORV <family> Series;"
std::string ieee1284DeviceId(const std::string &model);

}  // namespace printersim::usb
