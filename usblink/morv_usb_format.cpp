/*
 * Turns answer bytes into the two text forms morv-usb prints, and reads hex USB IDs given on the
 * command line. None of the three functions keeps any state.
 */
#include "morv_usb_format.h"

#include <cstdio>

namespace morv::usb {

std::string hexBytes(const unsigned char *data, std::size_t n)
{
    std::string out;
    // Two hex digits and the terminating zero need three bytes.
    char two[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02X", data[i]);
        if (i)
            out += ' ';
        out += two;
    }
    return out;
}

std::string printableText(const unsigned char *data, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += (data[i] >= 0x20 && data[i] < 0x7F) ? static_cast<char>(data[i]) : '.';
    return out;
}

std::optional<std::uint16_t> parseUsbId(const std::string &text)
{
    std::string digits = text;
    // A bare "0x" keeps its prefix (its size is not above 2) and is then refused at the 'x'.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.erase(0, 2);
    // At most four digits keeps the value below 65536, so the cast at the end loses nothing;
    // "1FFFF" is refused.
    if (digits.empty() || digits.size() > 4)
        return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace morv::usb
