// The scheduler shared by the discovery tests of one test program.
#pragma once

#include "private_cupsd.h"

#include <string>

namespace montest {

// `cupsd` null: none could be had, because it cannot run here at all
// (`canRunHere` false: not root) or because it failed to start.
void setSharedCupsd(PrivateCupsd *cupsd, const std::string &whyNot = "", bool canRunHere = true);
// The scheduler, or nullptr (then `whyNot` says why, and `canRunHere`
// whether that is a failure).
PrivateCupsd *sharedCupsd(std::string &whyNot, bool &canRunHere);

}  // namespace montest
