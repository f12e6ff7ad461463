// USB identity of an emulated printer: vendor and product ID and the
// configurations with their interfaces, alternate settings and endpoints, as
// the device's descriptors present them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace printersim::usb {

constexpr std::uint8_t kPrinterClass = 7;

struct EndpointDescription {
    std::uint8_t address = 0;          // bit 7 set: IN
    std::uint8_t attributes = 0x02;    // bulk
    std::uint16_t maxPacketSize = 512;
};

struct AltSettingDescription {
    std::uint8_t interfaceClass = kPrinterClass;
    std::uint8_t interfaceSubClass = 1;
    std::uint8_t interfaceProtocol = 2;  // bidirectional
    std::vector<EndpointDescription> endpoints;
};

struct InterfaceDescription {
    int number = -1;                     // -1: its position in the configuration
    std::vector<AltSettingDescription> altSettings;
};

struct ConfigurationDescription {
    std::vector<InterfaceDescription> interfaces;
};

struct DeviceDescription {
    std::uint16_t vendorId = 0x0EFD;
    std::uint16_t productId = 0;
    std::vector<ConfigurationDescription> configurations;
    // Where the printer takes commands and gives answers.  Unset: every OUT
    // endpoint feeds the printer and every IN endpoint reads its answers.
    std::optional<std::uint8_t> commandEndpoint;
    std::optional<std::uint8_t> answerEndpoint;
    // The strings of the device descriptor ("" : none) and the IEEE 1284
    // device ID of the printer interfaces ("" : the request is refused).
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    std::string deviceId;

    // A printer as the supported models present themselves: one
    // configuration with interface 0 of class 7, bulk OUT 0x01 and IN 0x81;
    // a model of ours also names itself ("MORV", its model name, its 1284
    // device ID).
    static DeviceDescription printer(std::uint16_t productId, std::uint16_t vendorId = 0x0EFD);
};

// Interface number of an interface of a configuration.
int interfaceNumber(const ConfigurationDescription &config, std::size_t position);

// Interface number (in the first configuration, the active one) that owns
// the endpoint address, or -1.
int interfaceOfEndpoint(const DeviceDescription &device, std::uint8_t address);

// True when the first configuration has an interface with that number.
bool hasInterface(const DeviceDescription &device, int number);

// The device descriptor followed by every configuration descriptor with its
// interface and endpoint descriptors, as sysfs presents them.
std::vector<std::uint8_t> descriptorBytes(const DeviceDescription &device);
// The device descriptor alone, and the configuration descriptor (with its
// interfaces and endpoints) of a configuration index; empty when there is
// no such configuration.
std::vector<std::uint8_t> deviceDescriptorBytes(const DeviceDescription &device);
std::vector<std::uint8_t> configurationDescriptorBytes(const DeviceDescription &device, std::size_t index);
// String descriptor `index` (0: the language list, US English only; 1, 2
// and 3: manufacturer, product and serial number), UTF-16LE as on the wire;
// empty when the device has no such string.
std::vector<std::uint8_t> stringDescriptorBytes(const DeviceDescription &device, std::uint8_t index);

// Reads a compact layout of configurations (separated by ';'), interfaces
// (by '|'), alternate settings (by '+'), each setting written as its class
// and its endpoint addresses in hex, an interface optionally preceded by its
// number and '=':  "ff:01,81|07:03,83,82"  or  "1=07:02,81+ff".
// Every endpoint is bulk.  nullopt when the text is malformed.
std::optional<std::vector<ConfigurationDescription>> parseLayout(const std::string &text);

}  // namespace printersim::usb
