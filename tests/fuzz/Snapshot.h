// Puts the program back to an earlier moment, since the firmware never tears its state down. That takes microseconds,
// where a fork under the sanitizer takes up to a twentieth of a second.
//
// The state is the globals of our own code, the guest's memory, and what was allocated with `new` inside these calls.
#pragma once

#include <functional>

namespace Fuzz {

void RunAndTakeSnapshot(const std::function<void()>& Code);
void RunAndRestoreSnapshot(const std::function<void()>& Code);

}  // namespace Fuzz
