/*
 * Steps cyclically through class numbers 2 to 10, starting after the current one, and stops at the
 * first ticked class whose count is positive.
 */
#include "results/autocycle.h"

AutoCycle::Next AutoCycle::next(long current, const std::array<bool, 9>& ticked,
                                const std::function<long(long)>& count) {
    // A current value out of range starts at 10, so the first step wraps round to class 2.
    long k = (current >= 2 && current <= 10) ? current : 10;
    Next last{k, 0};
    for (int step = 0; step < 9; ++step) {
        k = k >= 10 ? 2 : k + 1;
        if (!ticked[size_t(k - 2)])
            continue;
        const long n = count ? count(k) : 0;
        last = {k, n > 0 ? n : 0};
        if (n > 0)
            return last;
    }
    // With no ticked class this is {start, 0}; otherwise it is the last ticked class tried, paired
    // with 0.
    return last;
}
