/*
 * Converts between raw bytes and the blank-free words of a control line, and splits a line into
 * those words. escapeWord emits only printable non-blank ASCII, "\\" and "\xHH", and unescapeWord
 * turns each of these back into the byte it came from.
 */
#include "text_escapes.h"

#include <cstdio>
#include <cstdlib>

namespace printersim::usb {

std::string escapeWord(const std::string &bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c > 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

std::optional<std::string> unescapeWord(const std::string &word)
{
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '\\') {
            out += word[i];
            continue;
        }
        if (i + 1 < word.size() && word[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        // "\xHH": the backslash, 'x' and two hex digits.
        if (i + 3 >= word.size() || word[i + 1] != 'x')
            return std::nullopt;
        const std::string digits = word.substr(i + 2, 2);
        char *end = nullptr;
        const long value = std::strtol(digits.c_str(), &end, 16);
        // strtol alone would accept a sign, so "\x-1" is refused here; a leftover character, as in
        // "\x4G", is refused through end.
        if (*end != '\0' || digits[0] == '-' || digits[0] == '+')
            return std::nullopt;
        out += static_cast<char>(value);
        i += 3;
    }
    return out;
}

std::vector<std::string> splitWords(const std::string &line)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        // Runs of separators give no empty words, and a line of blanks alone gives an empty
        // vector.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

}  // namespace printersim::usb
