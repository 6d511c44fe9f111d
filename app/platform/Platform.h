#pragma once
// Facts about the platform the program runs on.

#include <optional>

namespace tamsora {

// Whether the program runs on HarmonyOS; computed once and then kept. Always false on the
// platforms this program is built for (Linux and Windows), unless a test overrides it.
bool isHarmonyOs();

// Makes isHarmonyOs() answer `value` while it lives and restores the previous answer when it
// goes away. The flag also switches the device id's prefix and every screen's HarmonyOS
// side, so a test that sets it keeps it to one scope. Event loop thread only.
class ScopedHarmonyOsOverride {
public:
    explicit ScopedHarmonyOsOverride(bool value);
    ~ScopedHarmonyOsOverride();
    ScopedHarmonyOsOverride(const ScopedHarmonyOsOverride&) = delete;
    ScopedHarmonyOsOverride& operator=(const ScopedHarmonyOsOverride&) = delete;

private:
    std::optional<bool> previous_;
};

}  // namespace tamsora
