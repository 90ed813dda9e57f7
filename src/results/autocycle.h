#pragma once

#include <array>
#include <functional>

// The unattended display's choice of the next class: after the class now shown, the next
// ticked class (in cyclic order, wrapping from the ninth to the first) that has shooters.
namespace AutoCycle {

struct Next {
    long klass; // stored class number 2 ... 10
    long found; // its number of shooters (0 when no ticked class has any)
};

// current: the class number shown now (any value outside 2 ... 10 starts at the first class).
// count(k): shooters of class k on the trail; a negative answer (a failed query) counts as 0.
Next next(long current, const std::array<bool, 9>& ticked, const std::function<long(long)>& count);

} // namespace AutoCycle
