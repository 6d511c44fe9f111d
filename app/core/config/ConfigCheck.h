#pragma once
// The configuration checked as a whole before anything uses it: the service origin and both
// RSA keys, so that a wrong value is named at start-up rather than at the first call.

#include "platform/AppConfig.h"

#include <QStringList>

namespace tamsora {

// One line in Chinese for each value that cannot be used, naming its key; empty when the
// configuration is sound.
QStringList configurationProblems(const AppConfig& config);

// Writes each problem as an error line (the log also reaches the console); true when there
// was none.
bool reportConfigurationProblems(const AppConfig& config);

}  // namespace tamsora
