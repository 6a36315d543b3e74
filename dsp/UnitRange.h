#pragma once
// Mix amounts (dry/wet, feedback) reach the effects from modulation routes and must stay
// in 0..1; a NaN amount acts as 0 so one bad route cannot poison a delay ring.

namespace zarn {

inline double clampUnit(double w)
{
    if (w > 1.0)
        return 1.0;
    if (w >= 0.0)
        return w;
    return 0.0; // below 0, or NaN
}

} // namespace zarn
