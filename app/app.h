#pragma once
// The application library's entry for the host programs (and the tests of whole flows).

namespace tamsora {

// Puts the screens of the libraries above the shell in place of the shell's placeholders.
// Called once, before the first screen is built.
void registerScreens();

}  // namespace tamsora
