#pragma once
// Reading QR codes out of one picture.

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace tamsora {

// One code found in a picture; its text is absent when the code holds none that can be read.
struct ScannedBarcode {
    std::optional<QString> rawValue;
};

// The codes of one picture, in the order they were found.
using BarcodeCapture = QList<ScannedBarcode>;

// Every QR code in the picture (any pixel format; it is read as grey levels). A null picture
// or one without a code gives an empty list. Safe to call from any thread.
BarcodeCapture decodeQrCodes(const QImage& frame);

}  // namespace tamsora
