#pragma once
// The full page that reads one QR code from the camera and gives its text.

#include "vault_ui/scan/QrDecoder.h"
#include "vault_ui/scan/QrFrameSource.h"

#include <QMetaObject>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tamsora {

class PageTopBar;
class QrScannerController;
class QrScannerView;

// Pushes the scan page over `context` and gives the first code's text, or none when the user
// leaves.
QCoro::Task<std::optional<QString>> scanQrCode(QWidget* context);
// The same with the pictures of `source` in place of the camera.
QCoro::Task<std::optional<QString>> scanQrCode(QWidget* context, std::unique_ptr<QrFrameSource> source);

// "扫描二维码": the camera picture under a top bar with a close button. The first capture
// that holds a code with a text ends the page with that text; the close button ends it with
// none. It ends once: later captures and presses change nothing.
class QrScanPage : public QWidget {
    Q_OBJECT
public:
    explicit QrScanPage(std::unique_ptr<QrFrameSource> source, QWidget* parent = nullptr);
    // Stops listening to the application and the scanner, and lets the scanner go.
    ~QrScanPage() override;

    // One capture of the scanner.
    void onQrDetected(const BarcodeCapture& capture);
    // The application's lifecycle: resumed starts the scanner, inactive stops it, unless the
    // scanner has no camera or the camera was refused.
    void onApplicationStateChanged(Qt::ApplicationState state);
    // The close button: stops the scanner and ends with no result.
    void closeWithoutResult();

    bool isHandled() const { return handled_; }
    bool isFinished() const { return finished_; }
    // The page's result once finished: the text read, or none.
    std::optional<QString> result() const { return result_; }

    QrScannerController* controller() const { return controller_.get(); }
    QrScannerView* scannerView() const { return view_; }
    PageTopBar* topBar() const { return topBar_; }

signals:
    void finished();

private:
    void finish(std::optional<QString> result);

    std::unique_ptr<QrScannerController> controller_;
    QrScannerView* view_;
    PageTopBar* topBar_;
    QMetaObject::Connection captures_;
    QMetaObject::Connection lifecycle_;
    bool handled_ = false;
    bool finished_ = false;
    std::optional<QString> result_;
};

}  // namespace tamsora
