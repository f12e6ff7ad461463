// The printer's answer to "monitor?" as the margin calibration window reads
// it (the red offsets among the report's fields), and the offset commands
// the window then builds from those values.
//
// Input: the answer bytes.
#include "margin_adjustment.h"

#include <QByteArray>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// "<name>=<sign><number>;": a sign and a finite number the printer can read.
bool isOffsetCommand(const QByteArray &command)
{
    const int equals = command.indexOf('=');
    if (equals < 1 || !command.endsWith(';') || equals + 2 >= command.size())
        return false;
    const char sign = command.at(equals + 1);
    if (sign != '+' && sign != '-')
        return false;
    bool ok = false;
    const double value = command.mid(equals + 2, command.size() - equals - 3).toDouble(&ok);
    return ok && std::isfinite(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return -1;
    const QByteArray answer(reinterpret_cast<const char *>(data), static_cast<int>(size));
    std::array<double, MarginAdjustment::OffsetCount> offsets{};
    MarginAdjustment::readReport(answer, offsets);
    for (int i = 0; i < MarginAdjustment::OffsetCount; ++i) {
        const auto which = static_cast<MarginAdjustment::Offset>(i);
        if (!std::isfinite(offsets[i]) || !isOffsetCommand(MarginAdjustment::offsetCommand(which, offsets[i])))
            std::abort();
    }
    return 0;
}
