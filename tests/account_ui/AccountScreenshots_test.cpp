// Pictures of the registration, the password reset and the HarmonyOS sign-in screens at a
// narrow and a wide window in both themes, to look at: TAMSORA_ACCOUNT_SHOTS=<folder> saves
// them there. Without it the pages are still built and laid out at each width.
#include "account_ui/AgreementRow.h"
#include "account_ui/HuaweiLogin.h"
#include "account_ui/LoginPage.h"
#include "account_ui/PhoneField.h"
#include "account_ui/SmsPasswordPages.h"
#include "account_ui/WeChatLogin.h"
#include "platform/Platform.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextField.h"

#include "AccountUiFixture.h"

#include <QLineEdit>
#include <QPixmap>

using namespace tamsora;
using namespace tamsora::test;

namespace {

// Builds the account pages at two widths in two themes and hands each one to the base class to be
// saved. Every picture uses a page of its own, which is shown, left to settle, filled in if asked,
// grabbed and destroyed. The theme, the HarmonyOS override and the toast overlay reach beyond a
// single page, so they are set before a page is built and cleared or restored afterwards.
class AccountScreenshots : public AccountPicturesTest {
protected:
    AccountScreenshots() : AccountPicturesTest("TAMSORA_ACCOUNT_SHOTS") {}

    // The page lives only for this call, so a fill function must not keep pointers into it.
    template <class Page>
    void picture(const QString& name, int width, const std::function<void(Page&)>& fill = {})
    {
        Page page;
        page.resize(width, 900);
        page.show();
        QTest::qWait(30);
        // Decided at compile time, because only pages derived from SmsPasswordPage are asked for a
        // card. The card's right edge is mapped into page coordinates and compared with the width
        // before anything is filled in.
        if constexpr (std::is_base_of_v<SmsPasswordPage, Page>) {
            // Nothing of the card sticks out of the page.
            EXPECT_LE(page.card()->mapTo(&page, QPoint(page.card()->width(), 0)).x(), width);
        }
        if (fill) {
            fill(page);
            QTest::qWait(10);
        }
        save(page, name);
        // The overlay is shared, so a toast raised by this page could otherwise show up in the
        // next picture.
        toastOverlay().clear();
    }
};

TEST_F(AccountScreenshots, RegistrationResetAndHarmonyOsScreens)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        // Set before any page of this round is built, so each page starts out in the theme it is
        // pictured in.
        currentTheme().setTheme(brightness, std::nullopt);
        const QString theme = themeName(brightness);
        // Seven pictures for each width and theme, 28 in all.
        for (const int width : {500, 1500}) {
            SCOPED_TRACE((theme + QString::number(width)).toStdString());
            const QString suffix = QStringLiteral("-%1-%2.png").arg(theme).arg(width);
            picture<RegisterPage>(QStringLiteral("register") + suffix, width);
            picture<RegisterPage>(QStringLiteral("register-filled") + suffix, width, [](RegisterPage& p) {
                p.form()->phoneField()->lineEdit()->setText(QStringLiteral("13812345678"));
                p.form()->codeField()->lineEdit()->setText(QStringLiteral("135790"));
                p.form()->passwordField()->lineEdit()->setText(QStringLiteral("Secret123"));
                p.form()->confirmationField()->lineEdit()->setText(QStringLiteral("Secret123"));
                // A real click, so the row's own handlers run as they do for a user.
                p.form()->agreementRow()->checkBox()->click();
                // A fixed value in mid-countdown, which pictures the send button disabled with a
                // number on it.
                p.form()->setCountdown(SmsCodeCountdown::justSent().withSecondsLeft(42));
            });
            picture<ResetPasswordPage>(QStringLiteral("reset") + suffix, width);
            {
                // Lasts to the end of this block; the pages inside must be built while it holds,
                // and the WeChat page below is built without it.
                ScopedHarmonyOsOverride harmony(true);
                picture<RegisterPage>(QStringLiteral("register-harmony") + suffix, width);
                picture<HuaweiLoginPage>(QStringLiteral("huawei") + suffix, width);
                picture<LoginPage>(QStringLiteral("login-harmony") + suffix, width);
            }
            picture<WeChatLoginEntry>(QStringLiteral("wechat") + suffix, width);
        }
    }
}

}  // namespace
