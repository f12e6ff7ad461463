// Small helpers of the fuzz harnesses: a private scratch directory for the
// files a parser reads or rewrites, and whole-file writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport {

// A directory of this process under $TMPDIR (or /tmp), created on the
// first call and removed with its contents when the process exits.
// Ends with '/'.
const std::string &scratchDir();

// Replaces the file's content by the bytes given.
void writeFile(const std::string &path, const uint8_t *data, size_t size);
void writeFile(const std::string &path, const std::string &text);

}  // namespace fuzzsupport
