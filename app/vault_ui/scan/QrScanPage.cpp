/*
 * Runs one QR scan as an awaitable call. scanQrCode builds a QrScanPage, shows it through the
 * shell's navigator or, without one, laid over the window, and then waits on a relay object.
 * Captures from the controller and presses of the close button both end in finish(), which stores
 * the result and emits finished(), and the relay passes that on to the waiting coroutine. The
 * relay also fires when the page is destroyed, so a scan whose page vanishes still returns, with
 * no text.
 */
#include "vault_ui/scan/QrScanPage.h"

#include "shell/app/Navigator.h"
#include "shell/design/AppIcons.h"
#include "shell/design/PageFrame.h"
#include "vault_ui/scan/CameraFrameSource.h"
#include "vault_ui/scan/QrScannerController.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <utility>

namespace tamsora {

namespace {

// Resumes a waiting scan when the page finishes or goes away before that.
class PageRelay : public QObject {
    Q_OBJECT
signals:
    void done();
};

// Keeps a page shown without the shell's navigator over the whole window it lies on.
class CoverWindow : public QObject {
public:
    // A child of the page, so the filter goes when the page does.
    CoverWindow(QWidget* page, QWidget* window) : QObject(page), page_(page), window_(window)
    {
        window->installEventFilter(this);
        page->setGeometry(window->rect());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Resize && page_)
            page_->setGeometry(window_->rect());
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> page_;
    QPointer<QWidget> window_;
};

}  // namespace

QrScanPage::QrScanPage(std::unique_ptr<QrFrameSource> source, QWidget* parent)
    : QWidget(parent), controller_(std::make_unique<QrScannerController>(std::move(source)))
{
    setObjectName(QStringLiteral("qrScanPage"));
    setAttribute(Qt::WA_StyledBackground);

    topBar_ = new PageTopBar(QStringLiteral("扫描二维码"), {}, [this] { closeWithoutResult(); });
    topBar_->setBackIcon(icons::arrowBack, QStringLiteral("关闭"));
    view_ = new QrScannerView(controller_.get());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(topBar_);
    column->addWidget(view_, 1);

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        lifecycle_ =
            connect(app, &QGuiApplication::applicationStateChanged, this, &QrScanPage::onApplicationStateChanged);
    // Connected before start(), so that no capture is missed.
    captures_ = connect(controller_.get(), &QrScannerController::captured, this, &QrScanPage::onQrDetected);
    controller_->start();
}

QrScanPage::~QrScanPage()
{
    // Both connections are cut first, so nothing emitted while the controller is torn down reaches
    // a half-destroyed page.
    disconnect(lifecycle_);
    disconnect(captures_);
    controller_.reset();
}

void QrScanPage::onQrDetected(const BarcodeCapture& capture)
{
    if (handled_ || finished_)
        return;
    for (const ScannedBarcode& barcode : capture) {
        if (!barcode.rawValue)
            continue;
        // Set before stop(), so a capture delivered during that call is ignored. Codes without
        // text are passed over: none, "a", "b" gives "a".
        handled_ = true;
        controller_->stop();
        finish(barcode.rawValue);
        return;
    }
}

void QrScanPage::onApplicationStateChanged(Qt::ApplicationState state)
{
    // The finished_ check keeps the camera off when the application becomes active again after the
    // scan has ended.
    if (finished_ || !controller_->isInitialized() || controller_->isPermissionDenied())
        return;
    if (state == Qt::ApplicationActive)
        controller_->start();
    else if (state == Qt::ApplicationInactive)
        controller_->stop();
}

void QrScanPage::closeWithoutResult()
{
    if (finished_)
        return;
    controller_->stop();
    finish(std::nullopt);
}

void QrScanPage::finish(std::optional<QString> result)
{
    // The state is complete before the signal goes out, so a listener can read result() at once.
    finished_ = true;
    result_ = std::move(result);
    emit finished();
}

QCoro::Task<std::optional<QString>> scanQrCode(QWidget* context)
{
    auto task = scanQrCode(context, std::make_unique<CameraFrameSource>());
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<QString>> scanQrCode(QWidget* context, std::unique_ptr<QrFrameSource> source)
{
    if (!context || !context->window())
        co_return std::nullopt;
    // The page can be deleted while the coroutine is suspended, hence the QPointer and the checks
    // after the wait.
    QPointer<QrScanPage> page = new QrScanPage(std::move(source));
    const auto relay = std::make_unique<PageRelay>();
    PageRelay* r = relay.get();
    QObject::connect(page.data(), &QrScanPage::finished, r, &PageRelay::done);
    // Queued: a page that goes away resumes the scan only once it is fully gone.
    QObject::connect(page.data(), &QObject::destroyed, r, &PageRelay::done, Qt::QueuedConnection);

    const std::shared_ptr<RouteNavigator> navigator = shellNavigator();
    if (navigator) {
        navigator->push(page.data());
    } else {
        QWidget* window = context->window();
        page->setParent(window);
        new CoverWindow(page.data(), window);
        page->show();
        page->raise();
    }
    // A page that finished while being shown has already emitted its signal, and waiting for it
    // now would never end.
    if (page && !page->isFinished())
        co_await qCoro(r, &PageRelay::done);

    std::optional<QString> result = page ? page->result() : std::nullopt;
    if (page) {
        if (!(navigator && navigator->close(page.data())))
            page->deleteLater();
    }
    co_return result;
}

}  // namespace tamsora

#include "QrScanPage.moc"
