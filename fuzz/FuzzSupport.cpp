/*
 * Implements the fuzz helpers: rest drains the reader, fail reports a finding and aborts,
 * allFinite scans samples, and requireControlsInRange checks each control's current value against
 * its descriptor bounds, calling fail on the first one outside.
 */
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zarn::fuzz {

std::vector<uint8_t> ByteReader::rest()
{
    std::vector<uint8_t> bytes;
    // raw advances position by the full type size even past the end, so position can exceed size;
    // empty() guards the copy, and the result is then an empty vector.
    if (!empty())
        bytes.assign(data + position, data + size);
    position = size;
    return bytes;
}

void fail(const char* what, long detail)
{
    std::fprintf(stderr, "fuzz finding: %s (%ld)\n", what, detail);
    std::abort();
}

bool allFinite(const float* samples, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(samples[i]))
            return false;
    return true;
}

namespace {

// Descriptors keep their bounds as floats: allow their rounding, nothing more.
bool within(double value, float minValue, float maxValue)
{
    // The bounds are ordered first, so a descriptor with min and max reversed is still checked
    // correctly.
    const double low = std::fmin(minValue, maxValue);
    const double high = std::fmax(minValue, maxValue);
    // Slack is one millionth of the larger bound magnitude, at least 1e-6: bounds 0..20000 give
    // 0.02, so 20000.01 passes; NaN and infinities never do.
    const double slack = 1e-6 * std::fmax(1.0, std::fmax(std::fabs(low), std::fabs(high)));
    return std::isfinite(value) && value >= low - slack && value <= high + slack;
}

} // namespace

void requireControlsInRange(const CPlugIn& plugIn, bool enumerations)
{
    // The list's structure is fixed once the plug-in is built, and reaching a record by
    // position walks the list from its head: keep the records of the plug-in last seen.
    static const CPlugIn* seen = nullptr;
    static std::vector<const CControlDescriptor*> records;
    if (seen != &plugIn)
    {
        seen = &plugIn;
        records.clear();
        for (int32_t i = 0; i < plugIn.controls.count(); ++i)
            records.push_back(plugIn.controls.getAt(i));
    }
    // Null records are skipped, and types other than float, double and uint pass unchecked.
    for (int32_t i = 0; i < static_cast<int32_t>(records.size()); ++i)
    {
        const CControlDescriptor* c = records[static_cast<size_t>(i)];
        if (c == nullptr)
            continue;
        bool ok = true;
        switch (c->dataType)
        {
        case zarn::kControlFloat:
            ok = c->floatVariable == nullptr || within(*c->floatVariable, c->minValue, c->maxValue);
            break;
        case zarn::kControlDouble:
            ok = c->doubleVariable == nullptr || within(*c->doubleVariable, c->minValue, c->maxValue);
            break;
        case zarn::kControlUint:
            ok = !enumerations || c->uintVariable == nullptr ||
                 within(*c->uintVariable, c->minValue, c->maxValue);
            break;
        default:
            break;
        }
        if (!ok)
            fail("control value out of its range, list index", i);
    }
}

} // namespace zarn::fuzz
