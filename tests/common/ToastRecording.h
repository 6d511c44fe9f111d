#pragma once
// Screen tests read the toasts a screen showed from a list, with the overlay made quick.

#include "shell/design/Toast.h"

#include <QObject>
#include <QStringList>

namespace tamsora::test {

// From now on every toast shown is appended to `shown`; the overlay starts empty and shows
// each toast for 10 ms with a 1 ms fade.
inline void recordToasts(QStringList& shown)
{
    toastOverlay().clear();
    toastOverlay().setTiming({10, 1});
    QObject::connect(&toastOverlay(), &ToastOverlay::toastShown, &toastOverlay(),
                     [&shown](const QString& message) { shown << message; });
}

// Ends every recording, empties the overlay and gives it back its usual timing.
inline void stopRecordingToasts()
{
    QObject::disconnect(&toastOverlay(), &ToastOverlay::toastShown, nullptr, nullptr);
    toastOverlay().clear();
    toastOverlay().setTiming({});
}

}  // namespace tamsora::test
