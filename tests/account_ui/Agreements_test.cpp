// The agreement documents: their addresses from the configuration, and the confirmation that
// hands only web addresses to the browser.
#include "account_ui/AgreementDialog.h"
#include "account_ui/Agreements.h"
#include "account_ui/OpenInBrowserDialog.h"
#include "platform/AppConfig.h"
#include "platform/Platform.h"
#include "platform/PlatformServices.h"
#include "platform/UrlOpener.h"
#include "shell/design/IconView.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"

#include "TestSupport.h"

#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace tamsora;

namespace {

// Follows an agreement link from the configuration to the browser: an address is built from
// configured values, a dialog opens over the test window, and a press on its open button may pass
// the address to an opener that records it instead of starting a browser. The opener judges
// addresses with the program's own rule, so an empty record means nothing got through.
// Configuration, opener and toast overlay are shared by the whole program, so the fixture saves or
// clears them around each test. The last tests cover the view used on HarmonyOS, which shows the
// page inside the program.
class RecordingOpener final : public UrlOpener {
public:
    QList<QUrl> opened;
    bool canOpen(const QUrl& url) override { return isOpenableWebAddress(url); }
    bool open(const QUrl& url) override
    {
        opened << url;
        return true;
    }
};

// Gives each test a visible window and a recording opener. The configuration is saved but not
// replaced, so a test that depends on an address calls configure first.
class AgreementsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousConfig = appConfig();
        previousOpener = PlatformServices::urlOpener();
        PlatformServices::registerUrlOpener(opener);
        // The card width expected further down is worked out from these 700 pixels.
        window.resize(700, 600);
        window.show();
        toastOverlay().clear();
    }
    void TearDown() override
    {
        toastOverlay().clear();
        setAppConfig(previousConfig);
        PlatformServices::registerUrlOpener(previousOpener);
    }

    // Replaces the whole configuration, so a key left out of the values is missing and not
    // inherited from before.
    static void configure(nlohmann::ordered_json values) { setAppConfig(AppConfig(std::move(values))); }

    // Finds a dialog for as long as the object exists under the window, so tests let the event
    // loop run after a click before they expect null.
    OpenInBrowserDialog* shownDialog() { return window.findChild<OpenInBrowserDialog*>(); }

    AppConfig previousConfig;
    std::shared_ptr<UrlOpener> previousOpener;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    // Declared last and so destroyed first, which takes along any dialog a test leaves open.
    QWidget window;
};

TEST_F(AgreementsTest, AddressesComeFromTheConfiguration)
{
    // One base address ends in a slash and the other does not; both must join to the file name
    // with exactly one. The id holds characters that have a meaning of their own in an address.
    configure({{"serviceBaseUrl", "https://vault.example.test/"},
               {"privacyPolicyBaseUrl", "https://legal.example.test"},
               {"privacyPolicyAgreementId", "p&id=7#x"}});
    EXPECT_EQ(agreementAddress(AgreementDocument::userAgreement),
              QStringLiteral("https://vault.example.test/user_agreement.html"));
    const QUrl privacy(agreementAddress(AgreementDocument::privacyPolicy));
    EXPECT_EQ(privacy.scheme(), QStringLiteral("https"));
    EXPECT_EQ(privacy.host(), QStringLiteral("legal.example.test"));
    EXPECT_EQ(privacy.path(), QStringLiteral("/index.html"));
    // The id stays one query value whatever it holds.
    const QUrlQuery query(privacy);
    // Left unescaped, the ampersand in the id would split off an extra item named id, and the hash
    // would turn the rest into a fragment.
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("lang")), QStringLiteral("zh"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("agreementId"), QUrl::FullyDecoded), QStringLiteral("p&id=7#x"));
    EXPECT_TRUE(privacy.fragment().isEmpty());

    // Without a base address the result is empty, not a bare path, which lets the caller notice
    // that there is nothing to open.
    configure(nlohmann::ordered_json::object());
    EXPECT_EQ(agreementAddress(AgreementDocument::userAgreement), QString());
    EXPECT_EQ(agreementAddress(AgreementDocument::privacyPolicy), QString());
}

TEST_F(AgreementsTest, OpenHandsAWebAddressToTheBrowserAndCloses)
{
    configure({{"serviceBaseUrl", "https://vault.example.test"}});
    auto* dialog = qobject_cast<OpenInBrowserDialog*>(showAgreement(&window, AgreementDocument::userAgreement));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(shownDialog(), dialog);
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("用户协议"));
    EXPECT_EQ(dialog->questionLabel()->text(), QStringLiteral("是否要在浏览器中打开 用户协议？"));
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("取消"));
    EXPECT_EQ(dialog->openButton()->text(), QStringLiteral("打开"));
    // Its content takes 80 % of the window's width.
    EXPECT_EQ(dialog->card()->width(), 700 * 8 / 10 + 48);

    QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
    // Stops the test when nothing was recorded, because the next line reads the first entry.
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(opener->opened[0], QUrl(QStringLiteral("https://vault.example.test/user_agreement.html")));
    // One turn of the event loop, in which the closed dialog is really removed from the window.
    QTest::qWait(1);
    EXPECT_EQ(shownDialog(), nullptr);
}

TEST_F(AgreementsTest, CancelAndATapBesideItOpenNothing)
{
    configure({{"serviceBaseUrl", "https://vault.example.test"}});
    auto* dialog = qobject_cast<OpenInBrowserDialog*>(showAgreement(&window, AgreementDocument::userAgreement));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTest::qWait(1);
    EXPECT_EQ(shownDialog(), nullptr);

    // Cancelling removed the first dialog, so the pointer is given a new one before it is used
    // again.
    dialog = qobject_cast<OpenInBrowserDialog*>(showAgreement(&window, AgreementDocument::userAgreement));
    ASSERT_NE(dialog, nullptr);
    // The point is in the dialog's own coordinates, near its top left corner and so beside the
    // card.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::qWait(1);
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(AgreementsTest, OnlyWebAddressesReachTheBrowser)
{
    struct Case {
        QString address;
        bool closes;
    };
    // The flag tells only whether the press closes the dialog; no row may reach the opener. The
    // first four can be read as addresses but are not web addresses with a host, while the last
    // has an unclosed bracket.
    const Case cases[] = {
        {"file:///etc/passwd", true},
        {"javascript:alert(1)", true},
        {"ms-settings:privacy", true},
        {"https://", true},
        // An address that does not parse keeps the dialog open.
        {"http://[::1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // This form takes title and address directly, so the rows do not depend on the
        // configuration.
        auto* dialog =
            qobject_cast<OpenInBrowserDialog*>(showAgreement(&window, QStringLiteral("隐私政策"), c.address));
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
        QTest::qWait(1);
        EXPECT_EQ(shownDialog() == nullptr, c.closes);
        // A dialog that stayed open is cancelled here, or the next round would find it and
        // misjudge its own result.
        if (OpenInBrowserDialog* open = shownDialog()) {
            QTest::mouseClick(open->cancelButton(), Qt::LeftButton);
            QTest::qWait(1);
        }
    }
    // The record is not cleared between rounds, so one check covers all the rows.
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(AgreementsTest, AMissingAddressIsReportedInsteadOfADeadDialog)
{
    configure(nlohmann::ordered_json::object());
    QStringList shown;
    const auto connection =
        QObject::connect(&toastOverlay(), &ToastOverlay::toastShown, [&](const QString& message) { shown << message; });
    // No dialog is made without an address, so callers have to expect null.
    EXPECT_EQ(showAgreement(&window, AgreementDocument::privacyPolicy), nullptr);
    QObject::disconnect(connection);
    // Checked with no wait in between: the overlay was emptied in SetUp, and the message has to
    // appear during the call itself.
    EXPECT_EQ(shown, QStringList{QStringLiteral("打开隐私政策失败: 未配置地址")});
    EXPECT_EQ(shownDialog(), nullptr);
}

TEST_F(AgreementsTest, TheHuaweiTermsComeFromTheirConfiguredOrigin)
{
    configure({{"huaweiTermsBaseUrl", "https://id.example.test/"}});
    EXPECT_EQ(agreementTitle(AgreementDocument::huaweiTerms), QStringLiteral("华为账号用户认证协议"));
    // Only the origin is configured; path and query are fixed, and the slash at the end of the
    // origin is not doubled.
    EXPECT_EQ(agreementAddress(AgreementDocument::huaweiTerms),
              QStringLiteral("https://id.example.test/legal/id/authentication-terms.htm?code=CN&language=zh-CN"));
    configure(nlohmann::ordered_json::object());
    EXPECT_EQ(agreementAddress(AgreementDocument::huaweiTerms), QString());
}

TEST_F(AgreementsTest, OnHarmonyOsDocumentsOpenInsideTheProgram)
{
    configure({{"serviceBaseUrl", "https://vault.example.test"}});
    {
        // Holds for this block only, so the calls after it take the ordinary browser path again.
        ScopedHarmonyOsOverride harmony(true);
        auto* dialog = qobject_cast<AgreementDialog*>(showAgreement(&window, AgreementDocument::userAgreement));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("用户协议"));
        EXPECT_EQ(dialog->address(), QStringLiteral("https://vault.example.test/user_agreement.html"));
        // Read straight after opening, before the event loop has run, so no reply can have changed
        // the state yet.
        EXPECT_EQ(dialog->pageState(), AgreementDialog::PageState::loading);
        EXPECT_EQ(shownDialog(), nullptr);
        // The close button closes it.
        QPointer<AgreementDialog> guard(dialog);
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
    }
    // Elsewhere the same link asks before the browser opens it.
    EXPECT_NE(qobject_cast<OpenInBrowserDialog*>(showAgreement(&window, AgreementDocument::userAgreement)), nullptr);
    // The Huawei sign-in's own call shows the page inside the program on every platform.
    auto* inside = qobject_cast<AgreementDialog*>(
        showAgreementDialog(&window, QStringLiteral("隐私政策"), QStringLiteral("https://vault.example.test/p")));
    ASSERT_NE(inside, nullptr);
    // Deleted directly instead of through its close button, as only its type matters here.
    delete inside;
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(AgreementsTest, TheInProgramViewRendersOnlyHttpsAddresses)
{
    // Https alone is not enough: the address with three slashes has no host and is refused, as are
    // the program's own resources and plain text.
    const QString refused[] = {
        QStringLiteral("http://vault.example.test/user_agreement.html"),
        QStringLiteral("file:///etc/passwd"),
        QStringLiteral("javascript:alert(1)"),
        QStringLiteral("https:///no-host"),
        QStringLiteral("qrc:/tamsora/images/app_icon.png"),
        QStringLiteral("not an address"),
    };
    for (const QString& address : refused) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_FALSE(AgreementDialog::isRenderable(address));
        // Lives for one round and is destroyed before the window that is its parent. The state is
        // read at once, so the refusal has to be decided in the constructor.
        AgreementDialog dialog(QStringLiteral("用户协议"), address, &window);
        EXPECT_EQ(dialog.pageState(), AgreementDialog::PageState::refused);
        EXPECT_EQ(dialog.pageView()->toPlainText(), QStringLiteral("无法显示此页面：仅支持 https 地址"));
    }
    // An accepted address as a counterpart, so that a check refusing everything would fail too.
    EXPECT_TRUE(AgreementDialog::isRenderable(QStringLiteral("https://vault.example.test/user_agreement.html")));
}

TEST_F(AgreementsTest, ThePageViewLoadsNothingOfItsOwn)
{
    // The address is one the dialog refuses, so it starts no loading and the view can be examined
    // alone.
    AgreementDialog dialog(QStringLiteral("用户协议"), QStringLiteral("file:///etc/hostname"), &window);
    QTextBrowser* view = dialog.pageView();
    // A page may name local files or other pages; none of them is read or followed.
    EXPECT_FALSE(view->openLinks());
    // With both switches off, a click on a link neither replaces the page nor starts a browser.
    EXPECT_FALSE(view->openExternalLinks());
    // Asks for a resource as the document would while laying out a page; an invalid value means
    // that nothing was read.
    EXPECT_FALSE(
        view->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname"))).isValid());
    // An https style sheet is turned down as well, so the limit covers more than local files.
    EXPECT_FALSE(
        view->loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("https://x.test/a.css"))).isValid());
}

}  // namespace
