// The kick button's send modes: which mouse edges notify the listener. The press always
// notifies 1.0 (not the maximum) and the release the minimum.
// Threads: any (pure functions).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarn::kick {

enum SendMode : int32_t
{
    kPressAndRelease = 0,
    kReleaseOnly = 1,
    kPressOnly = 2,
};

inline bool notifiesOnPress(int32_t mode)
{
    return mode == kPressAndRelease || mode == kPressOnly;
}

inline bool notifiesOnRelease(int32_t mode)
{
    return mode == kPressAndRelease || mode == kReleaseOnly;
}

// The send mode a custom view name asks for; empty for a name that is no kick button.
inline std::optional<int32_t> sendModeForName(std::string_view name)
{
    if (name == "ZimbKickButtonDU")
        return kPressAndRelease;
    if (name == "ZimbKickButtonD")
        return kPressOnly;
    if (name == "ZimbKickButton" || name == "ZimbKickButtonU")
        return kReleaseOnly;
    return std::nullopt;
}

} // namespace zarn::kick
