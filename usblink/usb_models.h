// USB identity of the supported printers: one vendor ID for all of them and
// one product ID per model.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morv::usb {

// Vendor ID of every supported printer (3837).
constexpr std::uint16_t kVendorId = 0x0EFD;

struct ModelRow {
    std::uint16_t productId;
    const char *modelName;
};

// Supported models in the order the link's model table is filled.
// "QZP7491DN" has no USB product ID of its own and is not listed.
extern const ModelRow kModelRows[];
extern const std::size_t kModelRowCount;

}  // namespace morv::usb
