// Control transfers on endpoint 0 of the emulated printer: the standard
// requests a host makes of any device (descriptors, configuration, status)
// and the USB printer class's GET_DEVICE_ID and GET_PORT_STATUS.  Anything
// else stalls, as a printer that does not know the request would.
#include "usbfs_printer.h"
#include "usbfs_urb.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace printersim::usb {

namespace {

struct Setup {
    std::uint8_t requestType;
    std::uint8_t request;
    std::uint16_t value;
    std::uint16_t index;
    std::uint16_t length;
};

Setup readSetup(const std::uint8_t *bytes)
{
    auto le16 = [bytes](int at) { return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8)); };
    return {bytes[0], bytes[1], le16(2), le16(4), le16(6)};
}

// What a request sees of the printer.
struct ControlState {
    const DeviceDescription &device;
    int activeConfiguration;
};

// The IN data of a request, or nullopt: the request stalls.
using Answer = std::optional<std::vector<std::uint8_t>>;
using ControlHandler = std::function<Answer(const ControlState &, const Setup &)>;

std::optional<std::vector<std::uint8_t>> nonEmpty(std::vector<std::uint8_t> bytes)
{
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

Answer getDescriptor(const ControlState &s, const Setup &setup)
{
    const std::uint8_t type = static_cast<std::uint8_t>(setup.value >> 8);
    const std::uint8_t index = static_cast<std::uint8_t>(setup.value & 0xFF);
    switch (type) {
    case 1: return deviceDescriptorBytes(s.device);
    case 2: return nonEmpty(configurationDescriptorBytes(s.device, index));
    case 3: return nonEmpty(stringDescriptorBytes(s.device, index));
    default: return std::nullopt;
    }
}

// True when the interface number names an interface with a printer-class
// setting in the active configuration.
bool isPrinterInterface(const DeviceDescription &device, int number)
{
    if (device.configurations.empty())
        return false;
    const ConfigurationDescription &config = device.configurations.front();
    for (std::size_t i = 0; i < config.interfaces.size(); ++i) {
        if (interfaceNumber(config, i) != number)
            continue;
        for (const AltSettingDescription &setting : config.interfaces[i].altSettings) {
            if (setting.interfaceClass == kPrinterClass)
                return true;
        }
    }
    return false;
}

// GET_DEVICE_ID: wValue the configuration index, wIndex the interface
// (high byte) and alternate setting (low byte).  The answer is the IEEE 1284
// device ID behind its length, two bytes big-endian, counting themselves.
Answer getDeviceId(const ControlState &s, const Setup &setup)
{
    if (s.device.deviceId.empty() || setup.value >= s.device.configurations.size()
        || !isPrinterInterface(s.device, setup.index >> 8))
        return std::nullopt;
    const std::size_t length = std::min<std::size_t>(s.device.deviceId.size() + 2, 0xFFFF);
    std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF)};
    out.insert(out.end(), s.device.deviceId.begin(), s.device.deviceId.begin() + static_cast<long>(length - 2));
    return out;
}

// GET_PORT_STATUS: paper present, selected, no error.
Answer getPortStatus(const ControlState &s, const Setup &setup)
{
    if (!isPrinterInterface(s.device, setup.index))
        return std::nullopt;
    return std::vector<std::uint8_t>{0x18};
}

struct ControlRow {
    std::uint8_t requestType;
    std::uint8_t request;
    ControlHandler handler;
};

const std::vector<ControlRow> &controlRequests()
{
    static const std::vector<ControlRow> rows = {
        {0x80, 0, [](const ControlState &, const Setup &) { return Answer(std::vector<std::uint8_t>{0x01, 0x00}); }},  // GET_STATUS: self-powered
        {0x80, 6, getDescriptor},
        {0x80, 8, [](const ControlState &s, const Setup &) {   // GET_CONFIGURATION
             return Answer(std::vector<std::uint8_t>{static_cast<std::uint8_t>(s.activeConfiguration)});
         }},
        {0xA1, 0, getDeviceId},
        {0xA1, 1, getPortStatus},
    };
    return rows;
}

}  // namespace

void UsbfsPrinter::control(Urb &u)
{
    const Setup setup = readSetup(reinterpret_cast<const std::uint8_t *>(u.buffer->data));
    const std::size_t room = std::min<std::size_t>(setup.length, u.capacity() - kSetupBytes);
    const ControlState state{device_, activeConfiguration_};
    for (const ControlRow &row : controlRequests()) {
        if (row.requestType != setup.requestType || row.request != setup.request)
            continue;
        const Answer answer = row.handler(state, setup);
        if (!answer)
            break;
        const std::size_t n = std::min(room, answer->size());
        std::memcpy(u.buffer->data + kSetupBytes, answer->data(), n);
        u.finish(0, static_cast<int>(n));
        return;
    }
    u.finish(-EPIPE, 0);
}

}  // namespace printersim::usb
