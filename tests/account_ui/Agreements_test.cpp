// The agreement documents: their addresses from the configuration, and the confirmation that
// hands only web addresses to the browser.
#include "account_ui/Agreements.h"
#include "account_ui/OpenInBrowserDialog.h"
#include "platform/AppConfig.h"
#include "platform/PlatformServices.h"
#include "platform/UrlOpener.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"

#include "TestSupport.h"

#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace tamsora;

namespace {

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

class AgreementsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousConfig = appConfig();
        previousOpener = PlatformServices::urlOpener();
        PlatformServices::registerUrlOpener(opener);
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

    static void configure(nlohmann::ordered_json values) { setAppConfig(AppConfig(std::move(values))); }

    OpenInBrowserDialog* shownDialog() { return window.findChild<OpenInBrowserDialog*>(); }

    AppConfig previousConfig;
    std::shared_ptr<UrlOpener> previousOpener;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    QWidget window;
};

TEST_F(AgreementsTest, AddressesComeFromTheConfiguration)
{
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
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("lang")), QStringLiteral("zh"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("agreementId"), QUrl::FullyDecoded), QStringLiteral("p&id=7#x"));
    EXPECT_TRUE(privacy.fragment().isEmpty());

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
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(opener->opened[0], QUrl(QStringLiteral("https://vault.example.test/user_agreement.html")));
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

    dialog = qobject_cast<OpenInBrowserDialog*>(showAgreement(&window, AgreementDocument::userAgreement));
    ASSERT_NE(dialog, nullptr);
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
        auto* dialog = qobject_cast<OpenInBrowserDialog*>(showAgreement(&window, QStringLiteral("隐私政策"), c.address));
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
        QTest::qWait(1);
        EXPECT_EQ(shownDialog() == nullptr, c.closes);
        if (OpenInBrowserDialog* open = shownDialog()) {
            QTest::mouseClick(open->cancelButton(), Qt::LeftButton);
            QTest::qWait(1);
        }
    }
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(AgreementsTest, AMissingAddressIsReportedInsteadOfADeadDialog)
{
    configure(nlohmann::ordered_json::object());
    QStringList shown;
    const auto connection = QObject::connect(&toastOverlay(), &ToastOverlay::toastShown,
                                             [&](const QString& message) { shown << message; });
    EXPECT_EQ(showAgreement(&window, AgreementDocument::privacyPolicy), nullptr);
    QObject::disconnect(connection);
    EXPECT_EQ(shown, QStringList{QStringLiteral("打开隐私政策失败: 未配置地址")});
    EXPECT_EQ(shownDialog(), nullptr);
}

}  // namespace
