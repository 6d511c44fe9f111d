// Pictures of the sign-in page and the new-device dialog at a narrow, a medium and a wide
// window in both themes, to look at: TAMSORA_LOGIN_SHOTS=<folder> saves them there. Without
// it the pages are still built and laid out at each width.
#include "account_ui/AgreementRow.h"
#include "account_ui/DeviceVerificationDialog.h"
#include "account_ui/LoginForm.h"
#include "account_ui/LoginPage.h"
#include "account_ui/OpenInBrowserDialog.h"
#include "account_ui/PhoneField.h"
#include "shell/design/AppTheme.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextField.h"

#include "AccountUiFixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>

using namespace tamsora;
using namespace tamsora::test;

namespace {

// Each picture is taken through the inherited save(), so the test body is the same with and
// without an output folder.
class LoginScreenshots : public AccountPicturesTest {
protected:
    LoginScreenshots() : AccountPicturesTest("TAMSORA_LOGIN_SHOTS") {}
};

TEST_F(LoginScreenshots, SignInPageAndNewDeviceDialog)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        currentTheme().setTheme(brightness, std::nullopt);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        // The expected layout is worked out from LoginPage::kWideFrom, so moving that limit needs
        // no change here as long as the widths still fall on both sides of it.
        for (const int width : {500, 700, 1500}) {
            SCOPED_TRACE((theme + QString::number(width)).toStdString());
            // A new page for each width and theme: text, focus and the ticked agreement from one
            // round do not reach the next.
            LoginPage page;
            page.resize(width, width == 1500 ? 860 : 900);
            page.show();
            // Runs the event loop so that the resize and layout events are handled before anything
            // is measured or drawn.
            QTest::qWait(30);
            EXPECT_EQ(page.isWideLayout(), width >= LoginPage::kWideFrom);
            // Nothing of the card sticks out of the page.
            EXPECT_LE(page.card()->mapTo(&page, QPoint(page.card()->width(), 0)).x(), width);
            // arg() fills the lowest numbered place first, so theme comes before width: dark at
            // 700 gives login-dark-700.png.
            save(page, QStringLiteral("login-%1-%2.png").arg(theme).arg(width));

            page.form()->phoneField()->lineEdit()->setText(QStringLiteral("13812345678"));
            page.form()->passwordField()->lineEdit()->setText(QStringLiteral("Secret123"));
            page.form()->agreementRow()->checkBox()->click();
            // Focus is set last, after the click on the agreement box, so the filled picture shows
            // the password field focused.
            page.form()->passwordField()->lineEdit()->setFocus();
            QTest::qWait(10);
            save(page, QStringLiteral("login-filled-%1-%2.png").arg(theme).arg(width));

            auto* dialog =
                new DeviceVerificationDialog(QStringLiteral("pending"), QStringLiteral("13812345678"), &page);
            dialog->open();
            // The code request has to end before the picture, or it would show the sending state.
            // This is an ASSERT because the later steps use the same dialog.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isSending(); }, 15000));
            QTest::qWait(400);
            EXPECT_LE(dialog->card()->width(), DeviceVerificationDialog::kMaxWidth);
            save(page, QStringLiteral("device-%1-%2.png").arg(theme).arg(width));
            dialog->codeField()->lineEdit()->setText(QStringLiteral("135790"));
            save(page, QStringLiteral("device-code-%1-%2.png").arg(theme).arg(width));
            dialog->reject();
            // Deleted at once, not on a later turn of the event loop, so this dialog cannot appear
            // in the browser picture.
            delete dialog;

            auto* browser =
                new OpenInBrowserDialog(QStringLiteral("用户协议"), QStringLiteral("https://example.test/"), &page);
            browser->open();
            QTest::qWait(10);
            save(page, QStringLiteral("browser-%1-%2.png").arg(theme).arg(width));
            delete browser;
            // The toast overlay is shared by the whole process. Clearing it keeps a message of
            // this round out of the next round's pictures.
            toastOverlay().clear();
        }
    }
}

}  // namespace
