// The scheduler shared by the discovery tests of one test program.
#pragma once

#include "private_cupsd.h"

#include <string>

namespace montest {

void setSharedCupsd(PrivateCupsd *cupsd, const std::string &whyNot = "");
// The scheduler, or nullptr (then `whyNot` says why).
PrivateCupsd *sharedCupsd(std::string &whyNot);

}  // namespace montest
