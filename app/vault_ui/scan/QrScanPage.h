#pragma once
// The full page that reads one QR code from the camera and gives its text.

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tamsora {

// Pushes the scan page over `context` and gives the first code's text, or none when the user
// leaves.
QCoro::Task<std::optional<QString>> scanQrCode(QWidget* context);

}  // namespace tamsora
