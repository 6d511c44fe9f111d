// The confirmation of a new device: a sign-in from a device the account has not confirmed
// opens the dialog, which sends the code once at opening, counts down before another, and
// signs in with the code; cancelling ends the sign-in quietly, and a wrong code keeps the
// dialog open.
#include "account_ui/AgreementRow.h"
#include "account_ui/DeviceVerificationDialog.h"
#include "account_ui/LoginForm.h"
#include "account_ui/LoginPage.h"
#include "account_ui/PhoneField.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"

#include "AccountUiFixture.h"

#include <QLineEdit>
#include <QMap>
#include <QPushButton>

using namespace tamsora;
using namespace tamsora::test;

namespace {

class DeviceVerificationTest : public AccountUiTest {
protected:
    void SetUp() override
    {
        AccountUiTest::SetUp();
        SmsCountdownRunner::setTickIntervalMs(1000);
        account = signUp();
        // The sign-in comes from another machine than the registration.
        useDevice(QStringLiteral("second"));
        page = std::make_unique<LoginPage>();
        page->resize(700, 900);
        page->show();
        QTest::qWait(1);
    }
    void TearDown() override
    {
        page.reset();
        SmsCountdownRunner::setTickIntervalMs(1000);
        AccountUiTest::TearDown();
    }

    int codesSentTo(const QString& phone)
    {
        if (!standin())
            return -1;
        return static_cast<int>(standin()->consoleLines().filter(QStringLiteral("sms code for ") + phone).size());
    }

    // Starts the sign-in and waits for the dialog it opens.
    DeviceVerificationDialog* signInToDialog()
    {
        page->form()->phoneField()->lineEdit()->setText(account.phone);
        page->form()->passwordField()->lineEdit()->setText(account.password);
        if (!page->values().agreed)
            page->form()->agreementRow()->checkBox()->click();
        QTest::mouseClick(page->loginButton(), Qt::LeftButton);
        DeviceVerificationDialog* dialog = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                dialog = page->window()->findChild<DeviceVerificationDialog*>();
                return dialog && dialog->isVisible();
            },
            20000);
        return dialog;
    }

    bool waitUntilSent(DeviceVerificationDialog* dialog)
    {
        return QTest::qWaitFor([&] { return !dialog || !dialog->isSending(); }, 20000);
    }

    Account account;
    std::unique_ptr<LoginPage> page;
};

TEST_F(DeviceVerificationTest, TheCodeFromTheSmsConfirmsTheDeviceAndSignsIn)
{
    const int before = codesSentTo(account.phone);
    DeviceVerificationDialog* dialog = signInToDialog();
    ASSERT_NE(dialog, nullptr) << toasts->messages().join(u'|').toStdString();
    EXPECT_TRUE(page->isBusy());
    // The code goes out as the dialog opens, without a press of "发送".
    ASSERT_TRUE(waitUntilSent(dialog));
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("验证码已发送")));
    if (before >= 0) {
        EXPECT_EQ(codesSentTo(account.phone), before + 1);
    }
    EXPECT_EQ(dialog->phoneLabel()->text(), account.phone.left(3) + QStringLiteral("****") + account.phone.mid(7));
    EXPECT_EQ(dialog->sendButton()->text(), QStringLiteral("60 s"));
    EXPECT_FALSE(dialog->sendButton()->isEnabled());

    // The field holds at most six characters.
    dialog->codeField()->lineEdit()->setText(smsCode() + QStringLiteral("99"));
    EXPECT_EQ(dialog->codeField()->text(), smsCode().left(DeviceVerificationDialog::kCodeLength));
    dialog->codeField()->lineEdit()->setText(smsCode());
    QTest::mouseClick(dialog->verifyButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVerifying());
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    // While it verifies, neither Escape nor a tap beside the dialog closes it.
    QTest::keyClick(dialog->codeField()->lineEdit(), Qt::Key_Escape);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(dialog->isVisible());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isBusy(); }, 20000));
    EXPECT_EQ(page->window()->findChild<DeviceVerificationDialog*>(), nullptr);
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("登录成功"))) << toasts->messages().join(u'|').toStdString();
    EXPECT_EQ(navigator->routes, QStringList{QStringLiteral("/vault")});
    const QString token = storedToken();
    ASSERT_FALSE(token.isEmpty());
    remember(token);
    EXPECT_EQ(userState->accessToken(), token);

    // The device is confirmed now: the next sign-in from it asks nothing.
    navigator->routes.clear();
    toasts->shown.clear();
    QTest::mouseClick(page->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isBusy(); }, 20000));
    EXPECT_TRUE(toasts->waitFor(QStringLiteral("登录成功")));
    EXPECT_FALSE(toasts->find(QStringLiteral("验证码已发送")));
    EXPECT_EQ(navigator->routes, QStringList{QStringLiteral("/vault")});
}

TEST_F(DeviceVerificationTest, CancelEndsTheSignInQuietly)
{
    DeviceVerificationDialog* dialog = signInToDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntilSent(dialog));
    // A tap beside the dialog does nothing.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::qWait(10);
    ASSERT_TRUE(dialog->isVisible());
    toasts->shown.clear();
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isBusy(); }, 5000));
    QTest::qWait(20);
    EXPECT_EQ(page->window()->findChild<DeviceVerificationDialog*>(), nullptr);
    EXPECT_TRUE(toasts->shown.isEmpty()) << toasts->messages().join(u'|').toStdString();
    EXPECT_TRUE(navigator->routes.isEmpty());
    EXPECT_TRUE(storedToken().isEmpty());
    EXPECT_TRUE(page->loginButton()->isEnabled());
}

TEST_F(DeviceVerificationTest, AWrongCodeKeepsTheDialogOpenWithTheTypedCode)
{
    DeviceVerificationDialog* dialog = signInToDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntilSent(dialog));
    const QString wrong = smsCode() == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    dialog->codeField()->lineEdit()->setText(wrong);
    QTest::mouseClick(dialog->verifyButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVerifying(); }, 20000));
    QTest::qWait(10);
    const auto failure = std::find_if(toasts->shown.begin(), toasts->shown.end(), [](const ShownToast& t) {
        return t.message.startsWith(QStringLiteral("验证失败: "));
    });
    ASSERT_NE(failure, toasts->shown.end()) << toasts->messages().join(u'|').toStdString();
    EXPECT_EQ(failure->type, ToastType::error);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->codeField()->text(), wrong);
    EXPECT_TRUE(dialog->cancelButton()->isEnabled());
    EXPECT_TRUE(page->isBusy());
    EXPECT_TRUE(navigator->routes.isEmpty());

    // An empty code (spaces only) is refused before anything is sent.
    toasts->shown.clear();
    dialog->codeField()->lineEdit()->setText(QStringLiteral("   "));
    QTest::mouseClick(dialog->verifyButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVerifying());
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("请输入验证码")));
    EXPECT_EQ(toasts->find(QStringLiteral("请输入验证码"))->type, ToastType::warn);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isBusy(); }, 5000));
}

TEST_F(DeviceVerificationTest, TheSendButtonCountsDownAndIsFreeAgainAfterAFailedSend)
{
    TAMSORA_NEEDS_STANDIN();
    SmsCountdownRunner::setTickIntervalMs(10);
    // The code sent at opening fails: "发送" is pressable at once.
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/user/send_code"}, {"status", 500}, {"times", 1}}));
    DeviceVerificationDialog* dialog = signInToDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntilSent(dialog));
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("发送验证码失败: 服务器返回错误状态码 500")));
    EXPECT_EQ(toasts->find(QStringLiteral("发送验证码失败: 服务器返回错误状态码 500"))->type, ToastType::error);
    EXPECT_EQ(dialog->secondsLeft(), 0);
    EXPECT_TRUE(dialog->sendButton()->isEnabled());
    EXPECT_EQ(dialog->sendButton()->text(), QStringLiteral("发送"));

    // A refusal in the reply's data counts as a failure too.
    ASSERT_TRUE(standin()->fail(
        {{"path", "/api/v1/user/send_code"}, {"code", 1}, {"message", "发送过于频繁"}, {"data", false}, {"times", 1}}));
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntilSent(dialog));
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("发送验证码失败: 发送过于频繁")));
    EXPECT_TRUE(dialog->sendButton()->isEnabled());

    // The button as each step of the countdown leaves it (heard after the dialog's own
    // handler): a step lasts one short tick, too short to be caught by looking now and then
    // on a loaded machine. A press comes at the first step down, so within the countdown.
    constexpr int kFull = DeviceVerificationDialog::kCountdownSeconds;
    auto* runner = dialog->findChild<SmsCountdownRunner*>();
    ASSERT_NE(runner, nullptr);
    QMap<int, std::pair<QString, bool>> steps;
    bool pressed = false;
    bool sendingAfterThePress = false;
    QObject::connect(runner, &SmsCountdownRunner::changed, dialog, [&](const SmsCodeCountdown& c) {
        if (c.sending)
            return;
        steps.insert(c.secondsLeft, {dialog->sendButton()->text(), dialog->sendButton()->isEnabled()});
        if (c.secondsLeft == kFull - 1 && !pressed) {
            pressed = true;
            dialog->sendVerificationCode();
            sendingAfterThePress = dialog->isSending();
        }
    });
    const int before = codesSentTo(account.phone);
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->sendButton()->isEnabled());
    ASSERT_TRUE(waitUntilSent(dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return codesSentTo(account.phone) == before + 1; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->secondsLeft() == 0; }, 30000));
    ASSERT_TRUE(steps.contains(kFull)) << "the countdown did not start from the full time";
    EXPECT_EQ(steps.value(kFull).first, QString::number(kFull) + QStringLiteral(" s"));
    EXPECT_FALSE(steps.value(kFull).second);
    // A press during the countdown sends nothing.
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(sendingAfterThePress);
    ASSERT_TRUE(steps.contains(1)) << "the countdown skipped its last second";
    EXPECT_EQ(steps.value(1).first, QStringLiteral("1 s"));
    EXPECT_FALSE(steps.value(1).second);
    EXPECT_EQ(dialog->sendButton()->text(), QStringLiteral("发送"));
    EXPECT_TRUE(dialog->sendButton()->isEnabled());
    EXPECT_EQ(codesSentTo(account.phone), before + 1);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
}

TEST(DeviceVerificationMask, ShowsThreeLeadingCharactersAndTheRestFromTheEighth)
{
    const std::pair<QString, QString> cases[] = {
        {"13812345678", "138****5678"},
        {"+8613812345678", "+86****2345678"},
        {"1381234", "138****"},
        {"12345", "123****"},
        {"", "****"},
    };
    for (const auto& [phone, masked] : cases)
        EXPECT_EQ(DeviceVerificationDialog::maskedPhone(phone), masked) << phone.toStdString();
}

}  // namespace
