/*
 * Turns a picture into 8-bit grey levels and has ZXing search it for QR codes, slowly but
 * thoroughly.
 */
#include "vault_ui/scan/QrDecoder.h"

#include <ZXing/ReadBarcode.h>

namespace tamsora {

BarcodeCapture decodeQrCodes(const QImage& frame)
{
    if (frame.isNull())
        return {};
    const QImage grey = frame.convertToFormat(QImage::Format_Grayscale8);
    // The view only points into grey, which must outlive the read. QImage pads rows to four bytes,
    // so a width of 101 has a stride of 104, hence bytesPerLine().
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);

    BarcodeCapture capture;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        ScannedBarcode barcode;
        if (result.isValid()) {
            const std::string text = result.text();
            if (!text.empty())
                barcode.rawValue = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
        capture << barcode;
    }
    return capture;
}

}  // namespace tamsora
