#pragma once
// The range a double control states in the catalogue: modulation holds the levels of the
// level controls inside theirs, so a route never carries one beyond what its control allows.

#include "catalogue/SynthCatalogue.h"

#include <cmath>

namespace zarn {

struct StatedRange
{
    double lowest = -HUGE_VAL;
    double highest = HUGE_VAL;
};

// Any thread: a walk over the catalogue's rows, no allocation.
inline StatedRange statedRange(double CSynthControls::*member)
{
    for (const SynthControlRow& row : synthControlRows())
        if (row.binding.doubleMember == member)
            return {row.minimum, row.maximum};
    return {};
}

} // namespace zarn
