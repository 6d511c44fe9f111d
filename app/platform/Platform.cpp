#include "platform/Platform.h"

namespace tamsora {

namespace {

bool computeIsHarmonyOs()
{
    // No build of this program targets HarmonyOS.
    return false;
}

std::optional<bool>& harmonyOsOverride()
{
    static std::optional<bool> value;
    return value;
}

}  // namespace

bool isHarmonyOs()
{
    if (const std::optional<bool>& forced = harmonyOsOverride())
        return *forced;
    static const bool value = computeIsHarmonyOs();
    return value;
}

ScopedHarmonyOsOverride::ScopedHarmonyOsOverride(bool value) : previous_(harmonyOsOverride())
{
    harmonyOsOverride() = value;
}

ScopedHarmonyOsOverride::~ScopedHarmonyOsOverride() { harmonyOsOverride() = previous_; }

}  // namespace tamsora
