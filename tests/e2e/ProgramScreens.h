#pragma once
// The whole-flow tests run the program's own screens: they put them in place the way the
// host programs do before their first screen, once per test program.

#include "app.h"

namespace tamsora::test {

inline void registerProgramScreens() { [[maybe_unused]] static const bool registered = (registerScreens(), true); }

}  // namespace tamsora::test
