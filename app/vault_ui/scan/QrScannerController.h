#pragma once
// The scanner: runs a frame source, reads the QR codes of its pictures and reports each
// picture that holds a code as one capture. It also keeps the last picture for the view.

#include "vault_ui/scan/QrDecoder.h"
#include "vault_ui/scan/QrFrameSource.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QWidget>

#include <memory>
#include <optional>

namespace tamsora {

class QrScannerController : public QObject {
    Q_OBJECT
public:
    explicit QrScannerController(std::unique_ptr<QrFrameSource> source, QObject* parent = nullptr);
    // Stops the source.
    ~QrScannerController() override;

    // Starts the source unless it runs already.
    void start();
    // Asks the source to stop; a picture still being read gives no capture afterwards.
    void stop();
    bool isRunning() const { return running_; }
    bool isInitialized() const { return source_->isInitialized(); }
    bool isPermissionDenied() const { return source_->isPermissionDenied(); }

    QImage lastFrame() const { return lastFrame_; }
    QrFrameSource* source() const { return source_.get(); }

signals:
    // A picture that held at least one code.
    void captured(const tamsora::BarcodeCapture& capture);
    void frameChanged();

private:
    void takeFrame(const QImage& frame);
    void readNext();
    void finishRead();

    std::unique_ptr<QrFrameSource> source_;
    QFutureWatcher<BarcodeCapture>* reading_;
    // Pictures come faster than they can be read: one is read at a time, in the order they
    // came, and only the newest one waiting is kept.
    std::optional<QImage> waiting_;
    // Set from the start of a read until its end has been handled here. The watcher alone
    // cannot tell: its future is finished before its end reaches this thread, and a new
    // future set in between would drop the result of the one before.
    bool decoding_ = false;
    QImage lastFrame_;
    bool running_ = false;
};

// The camera picture, scaled to cover the widget and cropped at the sides that stick out.
class QrScannerView : public QWidget {
    Q_OBJECT
public:
    explicit QrScannerView(QrScannerController* controller, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QrScannerController* controller_;
};

}  // namespace tamsora
