#pragma once
// What the tests that picture screens in both themes share.

#include "shell/design/AppPalette.h"
#include "shell/design/AppTheme.h"

#include <QApplication>
#include <QDir>
#include <QString>

namespace tamsora::test {

// Installs the application's theme and gives the folder the pictures go to: the one the
// environment variable `variable` names, made if it is not there yet, or empty when the
// variable is not set (the pictures are then taken but not written).
inline QString themedPicturesFolder(const char* variable)
{
    installAppTheme(*qApp);
    const QString folder = qEnvironmentVariable(variable);
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

// "light" or "dark", for the names of the pictures.
inline QString themeName(Brightness brightness)
{
    return brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

}  // namespace tamsora::test
