/*
 * Turns a DeviceDescription into the bytes of its USB device, configuration and string
 * descriptors, finds interfaces by endpoint or number in the first configuration, and parses the
 * compact layout text into configurations. Every lookup and descriptor goes through
 * interfaceNumber, so an interface numbered -1 is numbered by its position the same way
 * everywhere.
 */
#include "usb_layout.h"

#include "printer_identity.h"

#include <cstdlib>

namespace printersim::usb {

namespace {

void put16(std::vector<std::uint8_t> &out, std::uint16_t value)
{
    // Little-endian, as USB descriptors store 16-bit fields: 0x0EFD gives FD then 0E.
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        // Empty parts are kept: "a,,b" gives "a", "", "b", and "" gives a single empty part.
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

std::optional<unsigned> parseHex(const std::string &text, unsigned max)
{
    // Accepts one to four hex digits with nothing after them and a value up to max, so "100" is
    // refused for a byte field.
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    char *end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (*end != '\0' || value > max)
        return std::nullopt;
    return static_cast<unsigned>(value);
}

std::optional<AltSettingDescription> parseAltSetting(const std::string &text)
{
    AltSettingDescription setting;
    const auto colon = text.find(':');
    // Without a colon the whole text is the class and there are no endpoints. "07:03,83" gives
    // class 7 with bulk endpoints 0x03 and 0x83, while "07:" fails on its empty endpoint.
    const auto cls = parseHex(text.substr(0, colon), 0xFF);
    if (!cls)
        return std::nullopt;
    setting.interfaceClass = static_cast<std::uint8_t>(*cls);
    if (colon == std::string::npos)
        return setting;
    for (const std::string &ep : split(text.substr(colon + 1), ',')) {
        const auto address = parseHex(ep, 0xFF);
        if (!address)
            return std::nullopt;
        setting.endpoints.push_back({static_cast<std::uint8_t>(*address), 0x02, 512});
    }
    return setting;
}

}  // namespace

DeviceDescription DeviceDescription::printer(std::uint16_t productId, std::uint16_t vendorId)
{
    DeviceDescription device;
    device.vendorId = vendorId;
    device.productId = productId;
    AltSettingDescription setting;
    setting.endpoints = {{0x01, 0x02, 512}, {0x81, 0x02, 512}};
    device.configurations = {ConfigurationDescription{{InterfaceDescription{-1, {setting}}}}};
    // Only a known product ID under our vendor ID gets strings and a device ID: 0x0159 gives
    // "QZP7494DN" with DES "MORV QZP749 Series". Any other stays unnamed, with string indices 0.
    const std::string model = vendorId == kMorvVendorId ? modelOf(productId) : "";
    if (!model.empty()) {
        device.manufacturer = "MORV";
        device.product = model;
        device.deviceId = ieee1284DeviceId(model);
    }
    return device;
}

int interfaceNumber(const ConfigurationDescription &config, std::size_t position)
{
    const int number = config.interfaces[position].number;
    return number >= 0 ? number : static_cast<int>(position);
}

int interfaceOfEndpoint(const DeviceDescription &device, std::uint8_t address)
{
    if (device.configurations.empty())
        return -1;
    const ConfigurationDescription &config = device.configurations.front();
    // The first interface in order wins if any of its alternate settings holds the address.
    for (std::size_t i = 0; i < config.interfaces.size(); ++i) {
        for (const AltSettingDescription &setting : config.interfaces[i].altSettings) {
            for (const EndpointDescription &ep : setting.endpoints) {
                if (ep.address == address)
                    return interfaceNumber(config, i);
            }
        }
    }
    return -1;
}

bool hasInterface(const DeviceDescription &device, int number)
{
    if (device.configurations.empty())
        return false;
    const ConfigurationDescription &config = device.configurations.front();
    for (std::size_t i = 0; i < config.interfaces.size(); ++i) {
        if (interfaceNumber(config, i) == number)
            return true;
    }
    return false;
}

namespace {

// String descriptor indices of the device descriptor.
constexpr std::uint8_t kNoString = 0;
constexpr std::uint8_t kManufacturerString = 1;
constexpr std::uint8_t kProductString = 2;
constexpr std::uint8_t kSerialString = 3;

const std::string *stringOf(const DeviceDescription &device, std::uint8_t index)
{
    const std::string *text = index == kManufacturerString ? &device.manufacturer
                              : index == kProductString    ? &device.product
                              : index == kSerialString     ? &device.serialNumber
                                                           : nullptr;
    // An empty string counts as absent, as does any index other than 1 to 3.
    return text && !text->empty() ? text : nullptr;
}

std::uint8_t stringIndex(const DeviceDescription &device, std::uint8_t index)
{
    // Absent strings are announced as index 0, so a host does not ask for them.
    return stringOf(device, index) ? index : kNoString;
}

}  // namespace

std::vector<std::uint8_t> deviceDescriptorBytes(const DeviceDescription &device)
{
    // Eighteen bytes in all: 2 + 2 + 4 + 2 + 2 + 2 + 4.
    std::vector<std::uint8_t> out = {18, 1};   // device descriptor
    put16(out, 0x0200);                        // USB 2.0
    out.insert(out.end(), {0, 0, 0, 64});      // class per interface, ep0 packet size
    put16(out, device.vendorId);
    put16(out, device.productId);
    put16(out, 0x0100);                        // device release
    out.insert(out.end(), {stringIndex(device, kManufacturerString), stringIndex(device, kProductString),
                           stringIndex(device, kSerialString),
                           static_cast<std::uint8_t>(device.configurations.size())});
    return out;
}

std::vector<std::uint8_t> configurationDescriptorBytes(const DeviceDescription &device, std::size_t index)
{
    if (index >= device.configurations.size())
        return {};
    const ConfigurationDescription &config = device.configurations[index];
    std::vector<std::uint8_t> body;
    for (std::size_t i = 0; i < config.interfaces.size(); ++i) {
        const InterfaceDescription &iface = config.interfaces[i];
        for (std::size_t a = 0; a < iface.altSettings.size(); ++a) {
            const AltSettingDescription &setting = iface.altSettings[a];
            // One 9-byte interface descriptor per alternate setting, followed by a 7-byte
            // descriptor per endpoint with interval 0.
            body.insert(body.end(), {9, 4, static_cast<std::uint8_t>(interfaceNumber(config, i)),
                                     static_cast<std::uint8_t>(a),
                                     static_cast<std::uint8_t>(setting.endpoints.size()),
                                     setting.interfaceClass, setting.interfaceSubClass,
                                     setting.interfaceProtocol, 0});
            for (const EndpointDescription &ep : setting.endpoints) {
                body.insert(body.end(), {7, 5, ep.address, ep.attributes});
                put16(body, ep.maxPacketSize);
                body.push_back(0);
            }
        }
    }
    // The header is built after the body because wTotalLength counts it, so printer() gives 9 + 9
    // + 2 × 7 = 32. bNumInterfaces counts interfaces, not settings, the configuration value is
    // index + 1, and 50 units of 2 mA ask for 100 mA.
    std::vector<std::uint8_t> out = {9, 2};
    put16(out, static_cast<std::uint16_t>(9 + body.size()));
    out.insert(out.end(), {static_cast<std::uint8_t>(config.interfaces.size()),
                           static_cast<std::uint8_t>(index + 1), 0, 0xC0, 50});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<std::uint8_t> descriptorBytes(const DeviceDescription &device)
{
    std::vector<std::uint8_t> out = deviceDescriptorBytes(device);
    for (std::size_t c = 0; c < device.configurations.size(); ++c) {
        const std::vector<std::uint8_t> config = configurationDescriptorBytes(device, c);
        out.insert(out.end(), config.begin(), config.end());
    }
    return out;
}

std::vector<std::uint8_t> stringDescriptorBytes(const DeviceDescription &device, std::uint8_t index)
{
    // LANGID 0x0409, little-endian.
    if (index == kNoString)
        return {4, 3, 0x09, 0x04};   // US English
    const std::string *text = stringOf(device, index);
    // The strings are ASCII; longer ones would not fit the one-byte length.
    if (!text || text->size() > 126)
        return {};
    // Each byte becomes a UTF-16LE unit with high byte 0, so "MORV" gives 10, 3, 'M', 0, 'O', 0,
    // 'R', 0, 'V', 0.
    std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(2 + 2 * text->size()), 3};
    for (char c : *text)
        put16(out, static_cast<std::uint8_t>(c));
    return out;
}

std::optional<std::vector<ConfigurationDescription>> parseLayout(const std::string &text)
{
    std::vector<ConfigurationDescription> configs;
    for (const std::string &configText : split(text, ';')) {
        ConfigurationDescription config;
        // An empty configuration text, as in "" or the tail of "07:01;", yields a configuration
        // with no interfaces.
        if (!configText.empty()) {
            for (std::string ifaceText : split(configText, '|')) {
                InterfaceDescription iface;
                const auto equals = ifaceText.find('=');
                if (equals != std::string::npos) {
                    // The number is hex, so "10=" numbers the interface 16; without '=' it stays
                    // -1.
                    const auto number = parseHex(ifaceText.substr(0, equals), 0xFF);
                    if (!number)
                        return std::nullopt;
                    iface.number = static_cast<int>(*number);
                    ifaceText.erase(0, equals + 1);
                }
                // An empty interface text between two '|' fails, because its setting has no class.
                for (const std::string &settingText : split(ifaceText, '+')) {
                    const auto setting = parseAltSetting(settingText);
                    if (!setting)
                        return std::nullopt;
                    iface.altSettings.push_back(*setting);
                }
                config.interfaces.push_back(iface);
            }
        }
        configs.push_back(config);
    }
    return configs;
}

}  // namespace printersim::usb
