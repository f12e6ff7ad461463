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

    // A printer as the supported models present themselves: one
    // configuration with interface 0 of class 7, bulk OUT 0x01 and IN 0x81.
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

// Reads a compact layout of configurations (separated by ';'), interfaces
// (by '|'), alternate settings (by '+'), each setting written as its class
// and its endpoint addresses in hex, an interface optionally preceded by its
// number and '=':  "ff:01,81|07:03,83,82"  or  "1=07:02,81+ff".
// Every endpoint is bulk.  nullopt when the text is malformed.
std::optional<std::vector<ConfigurationDescription>> parseLayout(const std::string &text);

}  // namespace printersim::usb
