// The printer's adjustable red-plane position: top (feed) and left (scan)
// offsets for A4, B5 and 16K paper, in printer steps.
//
//   "monitor?"                 the engine report: a list of "name:value"
//                              fields separated by ","; the A4 and B5
//                              offsets are among them, the 16K ones are not
//   "RedFeedOffSet=V;" ...     one of the six setting commands: "0020" when
//                              taken, "0021" when refused (scripted, or a
//                              value that is not a number)
//
// Thread safety: every public member locks the offsets.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace printersim {

class RedOffsets {
public:
    RedOffsets();

    static bool isRequest(const std::string &command);
    // The answer to `command`, or nullopt when it is not one of these.
    std::optional<std::string> answer(const std::string &command);

    // Offsets by command prefix ("RedFeedOffSet=", "C16KRedScanOffSet=" ...).
    void set(const std::string &prefix, double value);
    std::optional<double> value(const std::string &prefix) const;
    // The setting commands are refused (answered "0021") while this is on.
    void refuse(bool on);
    // The "monitor?" answer instead of the report made from the offsets.
    void setReport(std::optional<std::string> report);

private:
    static std::optional<std::string> prefixOf(const std::string &command);

    mutable std::mutex mu_;
    std::map<std::string, double> offsets_;
    bool refused_ = false;
    std::optional<std::string> report_;
};

}  // namespace printersim
