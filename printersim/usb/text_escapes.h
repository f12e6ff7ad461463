// Escapes of the launcher's control lines: words are separated by blanks,
// so blanks, backslashes and bytes outside printable ASCII are written as
// "\xHH" (and "\\").  "0001,00" stays as it is; "a b" is "a\x20b".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace printersim::usb {

std::string escapeWord(const std::string &bytes);
// nullopt for a malformed escape.
std::optional<std::string> unescapeWord(const std::string &word);
// Splits at runs of blanks; words stay escaped.
std::vector<std::string> splitWords(const std::string &line);

}  // namespace printersim::usb
