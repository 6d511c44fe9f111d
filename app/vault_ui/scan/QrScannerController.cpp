/*
 * Each frame the source emits goes through takeFrame(), which keeps it for the view and, while
 * running, as the next picture to decode. Decoding happens on a worker thread, one picture at a
 * time; finishRead() takes the result back on this object's thread, emits a capture if there is
 * one and starts on the frame that came in meanwhile. The view holds no picture itself: it
 * repaints on frameChanged and asks the controller for the last frame.
 */
#include "vault_ui/scan/QrScannerController.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace tamsora {

QrScannerController::QrScannerController(std::unique_ptr<QrFrameSource> source, QObject* parent)
    : QObject(parent), source_(std::move(source)), reading_(new QFutureWatcher<BarcodeCapture>(this))
{
    connect(source_.get(), &QrFrameSource::frameArrived, this, &QrScannerController::takeFrame);
    connect(reading_, &QFutureWatcher<BarcodeCapture>::finished, this, &QrScannerController::finishRead);
}

QrScannerController::~QrScannerController()
{
    // A read still running keeps its own copy of the picture and ends on its own.
    reading_->disconnect(this);
    // The source outlives this body as a member, so it is cut off first: a frame emitted during
    // stop() must not reach a half-destroyed object.
    source_->disconnect(this);
    if (running_)
        source_->stop();
}

void QrScannerController::start()
{
    if (running_)
        return;
    running_ = true;
    source_->start();
}

void QrScannerController::stop()
{
    running_ = false;
    waiting_.reset();
    source_->stop();
}

void QrScannerController::takeFrame(const QImage& frame)
{
    lastFrame_ = frame;
    emit frameChanged();
    if (!running_)
        return;
    // Replaces a picture that still waits: if frames 2, 3 and 4 arrive while 1 is being read, 4 is
    // read next.
    waiting_ = frame;
    if (!decoding_)
        readNext();
}

void QrScannerController::readNext()
{
    if (!waiting_)
        return;
    QImage frame = std::move(*waiting_);
    waiting_.reset();
    decoding_ = true;
    // Reading a camera picture takes long enough to stutter the window: it runs off the loop.
    reading_->setFuture(QtConcurrent::run([frame = std::move(frame)] { return decodeQrCodes(frame); }));
}

void QrScannerController::finishRead()
{
    decoding_ = false;
    const BarcodeCapture capture = reading_->future().result();
    if (running_ && !capture.isEmpty())
        emit captured(capture);
    // Checked again because a slot connected to captured may have called stop().
    if (running_)
        readNext();
}

QrScannerView::QrScannerView(QrScannerController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(controller_, &QrScannerController::frameChanged, this, qOverload<>(&QWidget::update));
}

void QrScannerView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A camera view is black around and before its picture, whatever the theme.
    p.fillRect(rect(), Qt::black);
    const QImage frame = controller_->lastFrame();
    if (frame.isNull() || width() <= 0 || height() <= 0)
        return;
    // A 640x480 frame in a 300x300 widget grows to 400x300, so the target starts at x = -50 and 50
    // pixels are cut on either side.
    const QSize covered = frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target((width() - covered.width()) / 2, (height() - covered.height()) / 2, covered.width(),
                       covered.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, frame);
}

}  // namespace tamsora
