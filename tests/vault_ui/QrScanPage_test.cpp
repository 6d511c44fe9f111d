// The QR scan page against pictures drawn here: reading codes out of a picture, the first
// text ends the page once, captures without a text are ignored, closing gives none, and the
// scanner follows the application's lifecycle.
#include "shell/design/AppTheme.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"
#include "shell/design/TextLabel.h"
#include "vault_ui/scan/CameraFrameSource.h"
#include "vault_ui/scan/QrDecoder.h"
#include "vault_ui/scan/QrScanPage.h"
#include "vault_ui/scan/QrScannerController.h"

#include "TestSupport.h"
#include "ThemePictures.h"

#include <QApplication>
#include <QDir>
#include <QFutureWatcher>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTransform>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <gtest/gtest.h>

#include <memory>

using namespace tamsora;
using tamsora::test::await;

namespace {

const QString kOtpUri =
    QStringLiteral("otpauth://totp/Example:alice@example.com?secret=JBSWY3DPEHPK3PXP&issuer=Example");
const QString kOtherUri = QStringLiteral("otpauth://totp/Other:bob?secret=KRSXG5CTMVRXEZLU");

// A QR code of `text`, `size` pixels square with a quiet zone, black on white.
QImage qrCode(const QString& text, int size = 240)
{
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                        .setEncoding(ZXing::CharacterSet::UTF8)
                                        .setMargin(4)
                                        .encode(text.toStdString(), size, size);
    QImage image(matrix.width(), matrix.height(), QImage::Format_RGB32);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

// A camera-sized picture: a grey scene with the given codes side by side.
QImage cameraFrame(const QList<QImage>& codes)
{
    QImage frame(640, 480, QImage::Format_ARGB32);
    frame.fill(qRgb(150, 140, 130));
    QPainter p(&frame);
    int x = 40;
    for (const QImage& code : codes) {
        p.drawImage(x, (480 - code.height()) / 2, code);
        x += code.width() + 40;
    }
    return frame;
}

// Pictures a test hands to the scanner, counting the starts and stops it is asked for. The
// pictures given at creation arrive one per turn of the event loop after each start.
class FakeFrameSource : public QrFrameSource {
public:
    explicit FakeFrameSource(QList<QImage> frames = {}) : frames_(std::move(frames)) {}

    void start() override
    {
        ++starts;
        int delay = 0;
        for (const QImage& frame : frames_)
            QTimer::singleShot(delay += 5, this, [this, frame] { emit frameArrived(frame); });
    }
    void stop() override { ++stops; }
    bool isInitialized() const override { return initialized; }
    bool isPermissionDenied() const override { return permissionDenied; }

    int starts = 0;
    int stops = 0;
    bool initialized = true;
    bool permissionDenied = false;

private:
    QList<QImage> frames_;
};

BarcodeCapture capture(std::initializer_list<std::optional<QString>> values)
{
    BarcodeCapture c;
    for (const auto& v : values)
        c << ScannedBarcode{v};
    return c;
}

class QrScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(700, 900);
        window->show();
    }

    // Runs a scan over the test window with `source`; `during` runs once the page is shown.
    std::optional<QString> scan(std::unique_ptr<FakeFrameSource> source, std::function<void(QrScanPage*)> during = {})
    {
        if (during) {
            QTimer::singleShot(20, window.get(), [this, during] {
                if (auto* page = window->findChild<QrScanPage*>())
                    during(page);
            });
        }
        return await(scanQrCode(window.get(), std::move(source)));
    }

    std::unique_ptr<QWidget> window;
};

TEST(QrDecoderTest, ReadsTheTextsOfTheCodesInAPicture)
{
    const struct {
        const char* name;
        QImage frame;
        QStringList expected;
    } cases[] = {
        {"one-time-code address", cameraFrame({qrCode(kOtpUri)}), {kOtpUri}},
        {"UTF-8 text", cameraFrame({qrCode(QStringLiteral("密钥：测试"))}), {QStringLiteral("密钥：测试")}},
        {"turned a quarter", cameraFrame({qrCode(kOtpUri).transformed(QTransform().rotate(90))}), {kOtpUri}},
        {"grey-level picture", qrCode(kOtherUri).convertToFormat(QImage::Format_Grayscale8), {kOtherUri}},
        {"no code", cameraFrame({}), {}},
        {"null picture", QImage(), {}},
    };
    for (const auto& c : cases) {
        QStringList texts;
        for (const ScannedBarcode& barcode : decodeQrCodes(c.frame)) {
            ASSERT_TRUE(barcode.rawValue.has_value()) << c.name;
            texts << *barcode.rawValue;
        }
        EXPECT_EQ(texts, c.expected) << c.name;
    }
    // Two codes in one picture are both found.
    const BarcodeCapture two = decodeQrCodes(cameraFrame({qrCode(kOtpUri, 200), qrCode(kOtherUri, 200)}));
    QStringList texts;
    for (const ScannedBarcode& barcode : two)
        texts << barcode.rawValue.value_or(QString());
    texts.sort();
    QStringList expected{kOtpUri, kOtherUri};
    expected.sort();
    EXPECT_EQ(texts, expected);
}

// Pictures without a code come first; the first picture with one ends the scan with its text,
// the scanner is stopped and the page is gone.
TEST_F(QrScanTest, APictureWithACodeEndsTheScanWithItsText)
{
    auto source = std::make_unique<FakeFrameSource>(
        QList<QImage>{cameraFrame({}), cameraFrame({}), cameraFrame({qrCode(kOtpUri)})});
    FakeFrameSource* fake = source.get();
    QPointer<QrScanPage> seen;
    QPointer<FakeFrameSource> alive(fake);
    const std::optional<QString> result = scan(std::move(source), [&](QrScanPage* page) {
        seen = page;
        EXPECT_EQ(page->topBar()->titleLabel()->text(), QStringLiteral("扫描二维码"));
        EXPECT_EQ(fake->starts, 1);
    });
    EXPECT_EQ(result, kOtpUri);
    ASSERT_TRUE(alive);
    EXPECT_GE(fake->stops, 1);
    // The page goes on the next turn of the loop, and its scanner with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.isNull() && alive.isNull(); }));
}

// Two codes arriving close together: the page ends once, with the first, whatever the
// time the reads take.
TEST_F(QrScanTest, TwoCapturesInQuickSuccessionGiveOneResult)
{
    auto source = std::make_unique<FakeFrameSource>(
        QList<QImage>{cameraFrame({qrCode(kOtpUri)}), cameraFrame({qrCode(kOtherUri)})});
    EXPECT_EQ(scan(std::move(source)), kOtpUri);

    QrScanPage page(std::make_unique<FakeFrameSource>());
    auto* fake = static_cast<FakeFrameSource*>(page.controller()->source());
    QSignalSpy finished(&page, &QrScanPage::finished);
    page.onQrDetected(capture({kOtpUri}));
    page.onQrDetected(capture({kOtherUri}));
    page.closeWithoutResult();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(page.result(), kOtpUri);
    EXPECT_TRUE(page.isHandled());
    EXPECT_EQ(fake->stops, 1);
}

// A picture arriving just as the read of the one before has finished, before that end has
// reached the event loop: both are read, in the order they came.
TEST_F(QrScanTest, PicturesAreReadOneAtATimeInArrivalOrder)
{
    QrScannerController controller(std::make_unique<FakeFrameSource>());
    auto* fake = static_cast<FakeFrameSource*>(controller.source());
    QStringList seen;
    QObject::connect(&controller, &QrScannerController::captured,
                     [&](const BarcodeCapture& c) { seen << c.value(0).rawValue.value_or(QString()); });
    controller.start();
    emit fake->frameArrived(cameraFrame({qrCode(kOtpUri)}));
    QThreadPool::globalInstance()->waitForDone();
    emit fake->frameArrived(cameraFrame({qrCode(kOtherUri)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 10000)) << seen.join(u'|').toStdString();
    EXPECT_EQ(seen, (QStringList{kOtpUri, kOtherUri}));

    // Pictures in one burst: the first is read, the newest of the rest after it.
    seen.clear();
    for (const QString& text : {kOtpUri, kOtherUri, kOtpUri, kOtherUri})
        emit fake->frameArrived(cameraFrame({qrCode(text)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 10000)) << seen.join(u'|').toStdString();
    EXPECT_EQ(seen, (QStringList{kOtpUri, kOtherUri}));
}

TEST_F(QrScanTest, CapturesWithoutATextAreIgnoredAndTheFirstTextWins)
{
    QrScanPage page(std::make_unique<FakeFrameSource>());
    auto* fake = static_cast<FakeFrameSource*>(page.controller()->source());
    QSignalSpy finished(&page, &QrScanPage::finished);

    page.onQrDetected({});
    page.onQrDetected(capture({std::nullopt, std::nullopt}));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(page.isHandled());
    EXPECT_EQ(fake->stops, 0);
    EXPECT_TRUE(page.controller()->isRunning());

    page.onQrDetected(capture({std::nullopt, kOtherUri, kOtpUri}));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(page.result(), kOtherUri);
}

// The close button ends the scan with none and stops the scanner; a code read after that
// changes nothing. A window that goes away while scanning ends it with none as well.
TEST_F(QrScanTest, LeavingGivesNone)
{
    auto source = std::make_unique<FakeFrameSource>();
    FakeFrameSource* fake = source.get();
    const std::optional<QString> result = scan(std::move(source), [&](QrScanPage* page) {
        EXPECT_EQ(page->topBar()->backButton()->toolTip(), QStringLiteral("关闭"));
        EXPECT_EQ(page->geometry(), window->rect());
        QTest::mouseClick(page->topBar()->backButton(), Qt::LeftButton);
        EXPECT_EQ(fake->stops, 1);
        page->onQrDetected(capture({kOtpUri}));
        EXPECT_EQ(page->result(), std::nullopt);
    });
    EXPECT_EQ(result, std::nullopt);

    const std::optional<QString> gone =
        scan(std::make_unique<FakeFrameSource>(), [&](QrScanPage*) { QTimer::singleShot(0, [&] { window.reset(); }); });
    EXPECT_EQ(gone, std::nullopt);
}

TEST_F(QrScanTest, TheScannerFollowsTheApplicationLifecycleWhenItHasACamera)
{
    const struct {
        const char* name;
        bool initialized;
        bool denied;
        int starts;  // after resume, inactive, hidden, suspended, resume
        int stops;
    } cases[] = {
        // A resume while it runs already starts nothing twice.
        {"camera ready", true, false, 2, 1},
        {"no camera", false, false, 1, 0},
        {"camera refused", true, true, 1, 0},
    };
    for (const auto& c : cases) {
        auto source = std::make_unique<FakeFrameSource>();
        source->initialized = c.initialized;
        source->permissionDenied = c.denied;
        FakeFrameSource* fake = source.get();
        QrScanPage page(std::move(source));
        EXPECT_EQ(fake->starts, 1) << c.name;  // started on creation
        page.onApplicationStateChanged(Qt::ApplicationActive);
        page.onApplicationStateChanged(Qt::ApplicationInactive);
        page.onApplicationStateChanged(Qt::ApplicationHidden);
        page.onApplicationStateChanged(Qt::ApplicationSuspended);
        page.onApplicationStateChanged(Qt::ApplicationActive);
        EXPECT_EQ(fake->starts, c.starts) << c.name;
        EXPECT_EQ(fake->stops, c.stops) << c.name;
    }
}

// The scanner view shows the newest picture even when it holds no code.
TEST_F(QrScanTest, TheViewShowsTheCameraPicture)
{
    auto source = std::make_unique<FakeFrameSource>();
    FakeFrameSource* fake = source.get();
    QrScannerController controller(std::move(source));
    QrScannerView view(&controller);
    view.resize(300, 600);
    QSignalSpy captured(&controller, &QrScannerController::captured);
    // Each read's end, once the controller has handled it (the spy is connected after it).
    auto* reading = controller.findChild<QFutureWatcherBase*>();
    ASSERT_NE(reading, nullptr);
    QSignalSpy readsEnded(reading, &QFutureWatcherBase::finished);
    controller.start();
    QImage red(640, 480, QImage::Format_RGB32);
    red.fill(Qt::red);
    emit fake->frameArrived(red);
    const QImage shown = view.grab().toImage();
    // Covered: the middle of the view is the picture, not the black around it.
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::red));
    EXPECT_EQ(QColor(shown.pixel(2, 2)), QColor(Qt::red));
    ASSERT_TRUE(QTest::qWaitFor([&] { return readsEnded.count() == 1; }, 10000));
    EXPECT_EQ(captured.count(), 0);

    // A read that finishes after a stop gives no capture. Its end reaches the controller
    // through the event loop, so it cannot have been handled before the stop.
    emit fake->frameArrived(cameraFrame({qrCode(kOtpUri)}));
    controller.stop();
    EXPECT_EQ(readsEnded.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return readsEnded.count() == 2; }, 10000));
    EXPECT_EQ(captured.count(), 0);
}

// The page at two widths in both themes (pictures when TAMSORA_ITEM_SHOTS names a folder): the
// top bar across the top, the camera picture filling the rest.
TEST_F(QrScanTest, LaysOutAtTwoWidthsInBothThemes)
{
    const QString folder = test::themedPicturesFolder("TAMSORA_ITEM_SHOTS");
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        currentTheme().setPalette(AppPalette::forBrightness(brightness));
        for (const int width : {700, 1500}) {
            SCOPED_TRACE(width);
            window->resize(width, 900);
            auto source = std::make_unique<FakeFrameSource>();
            FakeFrameSource* fake = source.get();
            auto* page = new QrScanPage(std::move(source), window.get());
            page->setGeometry(window->rect());
            page->show();
            emit fake->frameArrived(cameraFrame({}));
            QTest::qWait(50);
            EXPECT_EQ(page->topBar()->geometry(), QRect(0, 0, width, PageTopBar::kHeight));
            EXPECT_EQ(page->scannerView()->geometry(), QRect(0, PageTopBar::kHeight, width, 900 - PageTopBar::kHeight));
            const QPixmap shot = window->grab();
            ASSERT_FALSE(shot.isNull());
            if (!folder.isEmpty()) {
                EXPECT_TRUE(shot.save(
                    folder + QStringLiteral("/qrscan-%1-%2.png").arg(test::themeName(brightness)).arg(width)));
            }
            delete page;
        }
    }
    currentTheme().setTheme(Brightness::light, std::nullopt);
}

// On a machine without a camera the real source says so and starting it does nothing.
TEST(CameraFrameSourceTest, WithoutACameraItIsNotInitialised)
{
    CameraFrameSource source;
    if (source.isInitialized())
        GTEST_SKIP() << "this machine has a camera";
    EXPECT_FALSE(source.isPermissionDenied());
    source.start();
    source.stop();
}

}  // namespace
