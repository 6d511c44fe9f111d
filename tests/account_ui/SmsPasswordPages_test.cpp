// The registration and the password reset against the stand-in service: every check of both
// forms in its order, a registration that lands signed in on the vault gate, a password with
// outer spaces that registers and signs in, a reset after which only the new password signs
// in, the code request with its countdown, and what the user is told when a step fails.
#include "account_ui/AccountRoutes.h"
#include "account_ui/AgreementRow.h"
#include "account_ui/OtherLoginMethods.h"
#include "account_ui/PhoneField.h"
#include "account_ui/SmsPasswordPages.h"
#include "core/crypto/ServiceEnvelope.h"
#include "shell/app/Navigator.h"
#include "shell/app/Routes.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"

#include "AccountUiFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

using namespace tamsora;
using namespace tamsora::test;

namespace {

// The texts of one form, in the order of its fields.
struct Entry {
    QString phone;
    QString code;
    QString password;
    QString confirmation;
    bool agreed = true;
};

class SmsPasswordPagesTest : public AccountUiTest {
protected:
    void SetUp() override
    {
        AccountUiTest::SetUp();
        SmsCountdownRunner::setTickIntervalMs(1000);
    }
    void TearDown() override
    {
        reset.reset();
        registration.reset();
        SmsCountdownRunner::setTickIntervalMs(1000);
        AccountUiTest::TearDown();
    }

    RegisterPage& registerPage()
    {
        registration = std::make_unique<RegisterPage>();
        registration->resize(500, 900);
        registration->show();
        QTest::qWait(1);
        return *registration;
    }
    ResetPasswordPage& resetPage()
    {
        reset = std::make_unique<ResetPasswordPage>();
        reset->resize(500, 900);
        reset->show();
        QTest::qWait(1);
        return *reset;
    }

    // Types as a user would; the agreement box (registration only) is clicked when it differs.
    void fill(SmsPasswordForm* form, const Entry& e)
    {
        form->phoneField()->lineEdit()->setText(e.phone);
        form->codeField()->lineEdit()->setText(e.code);
        form->passwordField()->lineEdit()->setText(e.password);
        form->confirmationField()->lineEdit()->setText(e.confirmation);
        if (AgreementRow* row = form->agreementRow(); row && row->isAgreed() != e.agreed)
            row->checkBox()->click();
        for (const QString& secret : {e.password, e.confirmation, e.code})
            if (!secret.trimmed().isEmpty())
                remember(secret.trimmed());
    }

    // Presses the page's main button and waits until its action has ended.
    void submit(SmsPasswordPage& page)
    {
        QTest::mouseClick(page.mainButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isBusy(); }, 20000));
    }

    // A code request for the phone through the form's button, waited for.
    void requestCode(SmsPasswordPage& page, const QString& phone)
    {
        page.smsForm()->phoneField()->lineEdit()->setText(phone);
        QTest::mouseClick(page.smsForm()->sendButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.countdown().sending; }, 20000));
    }

    // Whether the password signs in to the account (on the device in use).
    AccountResult<LoginResponseData> signIn(const QString& phone, const QString& password)
    {
        return await(loginWithPassword(phone, password));
    }

    std::unique_ptr<RegisterPage> registration;
    std::unique_ptr<ResetPasswordPage> reset;
};

TEST_F(SmsPasswordPagesTest, EveryCheckOfBothFormsInItsOrder)
{
    const QString phone = QStringLiteral("13800000000");
    const QString good = QStringLiteral("Secret123");
    struct Case {
        bool registration;
        Entry entry;
        QString warning;
        int atFault;  // the field that takes the focus: phone 0, code 1, password 2, confirmation 3, none -1
    };
    const QString rule = QStringLiteral("密码需包含大小写字母和数字，长度8-32位");
    const Case cases[] = {
        {true, {"", "", "", "", false}, "请输入手机号", 0},
        {true, {phone, "", good, good}, "请输入验证码", 1},
        {true, {phone, "135790", "", good}, "请输入密码", 2},
        {true, {phone, "135790", good, ""}, "请确认密码", 3},
        // The agreement is asked for only once all four fields are filled.
        {true, {phone, "135790", "short", "short", false}, "请阅读并同意用户协议和隐私政策", -1},
        {true, {phone, "135790", "secret123", "secret123"}, rule, 2},
        {true, {phone, "135790", "   ", "   "}, rule, 2},
        {true, {phone, "135790", good, "Secret124"}, "两次密码输入不一致", 3},
        {false, {"", "135790", good, good}, "请输入手机号", 0},
        {false, {phone, "", good, good}, "请输入验证码", 1},
        {false, {phone, "135790", "", good}, "请输入新密码", 2},
        {false, {phone, "135790", good, ""}, "请确认新密码", 3},
        {false, {phone, "135790", "SECRET123", "SECRET123"}, rule, 2},
        {false, {phone, "135790", good, good + " x"}, "两次密码输入不一致", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.registration ? "register: " : "reset: ") + c.warning.toStdString());
        toasts->shown.clear();
        SmsPasswordPage& page =
            c.registration ? static_cast<SmsPasswordPage&>(registerPage()) : static_cast<SmsPasswordPage&>(resetPage());
        fill(page.smsForm(), c.entry);
        QTest::mouseClick(page.mainButton(), Qt::LeftButton);
        EXPECT_FALSE(page.isBusy());
        ASSERT_TRUE(toasts->waitFor(c.warning)) << toasts->messages().join(u'|').toStdString();
        EXPECT_EQ(toasts->find(c.warning)->type, ToastType::warn);
        EXPECT_EQ(toasts->shown.size(), 1);
        SmsPasswordForm* form = page.smsForm();
        AppTextField* fields[] = {form->phoneField(), form->codeField(), form->passwordField(),
                                  form->confirmationField()};
        QWidget* focused = page.window()->focusWidget();
        if (c.atFault >= 0) {
            EXPECT_EQ(focused, fields[c.atFault]->lineEdit());
            EXPECT_FALSE(fields[c.atFault]->lineEdit()->hasSelectedText());
        } else {
            // Nothing to type into: the focus stays where the press left it.
            EXPECT_EQ(focused, page.mainButton());
        }
    }
    EXPECT_TRUE(navigator->routes.isEmpty());
    EXPECT_TRUE(storedToken().isEmpty());
}

TEST_F(SmsPasswordPagesTest, RegistrationWithAnSmsCodeLandsSignedInOnTheVaultGate)
{
    RegisterPage& page = registerPage();
    const QString phone = newPhone();
    requestCode(page, phone);
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("验证码已发送")));
    const QString password = newTestPassword();
    fill(page.form(), {phone, smsCode(), password, password});
    // Return in the confirmation runs the same action as the button.
    QTest::keyClick(page.form()->confirmationField()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(page.isBusy());
    EXPECT_FALSE(page.mainButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isBusy(); }, 20000));

    ASSERT_TRUE(toasts->waitFor(QStringLiteral("注册成功，已自动登录"))) << toasts->messages().join(u'|').toStdString();
    EXPECT_EQ(toasts->find(QStringLiteral("注册成功，已自动登录"))->type, ToastType::success);
    EXPECT_EQ(navigator->routes, QStringList{QStringLiteral("/vault")});
    const QString token = storedToken();
    ASSERT_FALSE(token.isEmpty());
    remember(token);
    ASSERT_TRUE(userState->userInfo().has_value());
    EXPECT_EQ(openServerEnvelope(userState->userInfo()->phone()), phone);
    // The new account signs in with its password from the device it registered on.
    const auto signedIn = signIn(phone, password);
    ASSERT_TRUE(signedIn) << signedIn.failureText().toStdString();
    EXPECT_FALSE(signedIn.value().needVerify().value_or(false));
}

TEST_F(SmsPasswordPagesTest, APasswordWithOuterSpacesRegistersAndSignsIn)
{
    RegisterPage& page = registerPage();
    const QString phone = newPhone();
    requestCode(page, phone);
    const QString password = newTestPassword();
    // A trailing space on one entry only is still the same password once both are trimmed.
    fill(page.form(), {phone, QStringLiteral(" ") + smsCode() + QStringLiteral(" "), QStringLiteral("  ") + password,
                       password + QStringLiteral(" ")});
    submit(page);
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("注册成功，已自动登录"))) << toasts->messages().join(u'|').toStdString();
    // The sign-in trims as well, so the password works typed either way.
    for (const QString& typed : {password, QStringLiteral("  ") + password + QStringLiteral(" ")}) {
        const auto signedIn = signIn(phone, typed);
        EXPECT_TRUE(signedIn) << signedIn.failureText().toStdString();
    }
}

TEST_F(SmsPasswordPagesTest, AfterAResetOnlyTheNewPasswordSignsIn)
{
    const Account account = signUp();
    ResetPasswordPage& page = resetPage();
    QStringList opened;
    page.setRouteOpener([&](const QString& route) { opened << route; });
    requestCode(page, account.phone);
    const QString fresh = newTestPassword() + QStringLiteral("N");
    fill(page.form(), {account.phone, smsCode(), fresh, fresh});
    submit(page);
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("密码重置成功，请登录"))) << toasts->messages().join(u'|').toStdString();
    EXPECT_EQ(toasts->find(QStringLiteral("密码重置成功，请登录"))->type, ToastType::success);
    EXPECT_EQ(opened, QStringList{QStringLiteral("/login")});
    EXPECT_TRUE(storedToken().isEmpty());

    EXPECT_TRUE(signIn(account.phone, fresh));
    const auto old = signIn(account.phone, account.password);
    ASSERT_FALSE(old);
    EXPECT_EQ(old.failureText(), QStringLiteral("用户名或密码错误"));
}

TEST_F(SmsPasswordPagesTest, RefusalsShowTheirReasonAndKeepTheForm)
{
    const Account account = signUp();
    const QString password = newTestPassword();
    struct Case {
        bool registration;
        QString phone;
        QString code;
        QString shown;
    };
    const Case cases[] = {
        {true, account.phone, smsCode(), "注册失败: 该手机号已注册"},
        {false, newPhone(), smsCode(), "找回密码失败: 该手机号未注册"},
        {false, account.phone, "000000", "找回密码失败: 验证码错误或已过期"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        toasts->shown.clear();
        SmsPasswordPage& page =
            c.registration ? static_cast<SmsPasswordPage&>(registerPage()) : static_cast<SmsPasswordPage&>(resetPage());
        fill(page.smsForm(), {c.phone, c.code, password, password});
        submit(page);
        ASSERT_TRUE(toasts->waitFor(c.shown)) << toasts->messages().join(u'|').toStdString();
        EXPECT_EQ(toasts->find(c.shown)->type, ToastType::error);
        EXPECT_EQ(page.smsForm()->passwordField()->text(), password);
        EXPECT_EQ(page.smsForm()->codeField()->text(), c.code);
        EXPECT_TRUE(page.mainButton()->isEnabled());
    }
    EXPECT_TRUE(navigator->routes.isEmpty());
}

TEST_F(SmsPasswordPagesTest, AnAccountMadeWhoseSessionCannotBeStoredLeadsToTheSignInPage)
{
    RegisterPage& page = registerPage();
    const QString phone = newPhone();
    requestCode(page, phone);
    const QString password = newTestPassword();
    platform->secureStore->setFailWrites(true);
    fill(page.form(), {phone, smsCode(), password, password});
    submit(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !navigator->routes.isEmpty(); }, 20000));
    EXPECT_EQ(navigator->routes, QStringList{QStringLiteral("/login")});
    const QString prefix = QStringLiteral("账号已创建，但自动登录失败，请登录: 保存登录会话失败: ");
    ASSERT_TRUE(QTest::qWaitFor([&] { return toasts->messages().filter(prefix).size() == 1; }, 15000))
        << toasts->messages().join(u'|').toStdString();
    EXPECT_FALSE(toasts->find(QStringLiteral("注册成功，已自动登录")));
    // The account exists: its password signs in.
    platform->secureStore->setFailWrites(false);
    EXPECT_TRUE(signIn(phone, password));
}

TEST_F(SmsPasswordPagesTest, ARegistrationReplyWhoseTokenDoesNotOpenSignsNoOneIn)
{
    TAMSORA_NEEDS_STANDIN();
    RegisterPage& page = registerPage();
    ASSERT_TRUE(
        standin()->fail({{"path", "/api/v1/user/register"},
                         {"status", 200},
                         {"code", 0},
                         {"message", "注册成功"},
                         {"data", {{"access_token", "bm90LWEtdG9rZW4=.bm90LWEtdG9rZW4="}, {"token_type", "bearer"}}},
                         {"times", 1}}));
    const QString password = newTestPassword();
    fill(page.form(), {newPhone(), smsCode(), password, password});
    submit(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !navigator->routes.isEmpty(); }, 20000));
    EXPECT_EQ(navigator->routes, QStringList{QStringLiteral("/login")});
    EXPECT_FALSE(toasts->find(QStringLiteral("注册成功，已自动登录")));
    EXPECT_TRUE(storedToken().isEmpty());
    EXPECT_FALSE(userState->token().has_value());
}

TEST_F(SmsPasswordPagesTest, TheCodeButtonCountsDownFrom60ToIdle)
{
    SmsCountdownRunner::setTickIntervalMs(15);
    ResetPasswordPage& page = resetPage();
    SmsCodeButton* button = page.form()->sendButton();
    EXPECT_EQ(button->fullText(), QStringLiteral("发送验证码"));
    EXPECT_TRUE(button->isEnabled());

    // Without a phone nothing is sent and the button stays as it was.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("请输入手机号")));
    EXPECT_EQ(page.countdown(), SmsCodeCountdown::idle());
    EXPECT_TRUE(button->isEnabled());

    // Every label the button shows on its way, in order: read after each step of the page's
    // countdown, which the button has taken by then.
    QStringList labels;
    auto* runner = page.findChild<SmsCountdownRunner*>();
    ASSERT_NE(runner, nullptr);
    QObject::connect(runner, &SmsCountdownRunner::changed, &page, [&] {
        if (labels.isEmpty() || labels.last() != button->fullText())
            labels << button->fullText();
    });
    page.form()->phoneField()->lineEdit()->setText(newPhone());
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    button->setFocus();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(page.countdown().sending);
    EXPECT_FALSE(button->isEnabled());
    // The pressed button gives the focus to the code field, where the code goes next.
    EXPECT_TRUE(page.form()->codeField()->lineEdit()->hasFocus())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.countdown().sending; }, 20000));
    EXPECT_EQ(button->fullText(), QStringLiteral("60 s"));
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.countdown() == SmsCodeCountdown::idle(); }, 20000));
    EXPECT_EQ(button->fullText(), QStringLiteral("发送验证码"));
    EXPECT_TRUE(button->isEnabled());
    // Sending, then 60 down to 1, then idle again.
    QStringList expected{QStringLiteral("发送验证码")};
    for (int s = SmsCodeCountdown::kSeconds; s >= 1; --s)
        expected << QString::number(s) + QStringLiteral(" s");
    expected << QStringLiteral("发送验证码");
    EXPECT_EQ(labels, expected) << labels.join(u'|').toStdString();
}

TEST_F(SmsPasswordPagesTest, AFailedCodeRequestLeavesTheButtonEnabled)
{
    TAMSORA_NEEDS_STANDIN();
    RegisterPage& page = registerPage();
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/user/send_code"},
                                 {"status", 200},
                                 {"code", 1},
                                 {"message", "发送过于频繁"},
                                 {"data", false},
                                 {"times", 1}}));
    requestCode(page, newPhone());
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("发送验证码失败: 发送过于频繁")))
        << toasts->messages().join(u'|').toStdString();
    EXPECT_EQ(toasts->find(QStringLiteral("发送验证码失败: 发送过于频繁"))->type, ToastType::error);
    EXPECT_EQ(page.countdown(), SmsCodeCountdown::idle());
    EXPECT_TRUE(page.form()->sendButton()->isEnabled());
}

TEST_F(SmsPasswordPagesTest, TheCountdownEndsWithItsPage)
{
    SmsCountdownRunner::setTickIntervalMs(5);
    RegisterPage& page = registerPage();
    requestCode(page, newPhone());
    ASSERT_EQ(page.countdown(), SmsCodeCountdown::justSent());
    QPointer<SmsCountdownRunner> runner = page.findChild<SmsCountdownRunner*>();
    ASSERT_TRUE(runner);
    registration.reset();
    EXPECT_TRUE(runner.isNull());
    // Ticks that would have come find nothing to change.
    QTest::qWait(50);
}

TEST_F(SmsPasswordPagesTest, ALeftPageIgnoresTheLateReply)
{
    TAMSORA_NEEDS_STANDIN();
    RegisterPage& page = registerPage();
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/user/register"}, {"delay_ms", 300}, {"times", 1}}));
    const QString password = newTestPassword();
    const QString phone = newPhone();
    requestCode(page, phone);
    fill(page.form(), {phone, smsCode(), password, password});
    QTest::mouseClick(page.mainButton(), Qt::LeftButton);
    ASSERT_TRUE(page.isBusy());
    registration.reset();
    QTest::qWait(800);
    EXPECT_FALSE(toasts->find(QStringLiteral("注册成功，已自动登录")));
    EXPECT_TRUE(navigator->routes.isEmpty());
    EXPECT_TRUE(storedToken().isEmpty());
}

TEST_F(SmsPasswordPagesTest, LayoutByWidth)
{
    struct Case {
        int width;
        QMargins padding;
        int cardMax;
    };
    // The card may be as wide as the layout's dialogWidth.
    const Case cases[] = {{500, {32, 16, 32, 40}, 500}, {700, {48, 24, 48, 40}, 560}, {1500, {64, 32, 64, 40}, 640}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        RegisterPage& page = registerPage();
        page.resize(c.width, 900);
        QTest::qWait(10);
        EXPECT_EQ(page.frame()->contentPadding(), c.padding);
        EXPECT_EQ(page.frame()->topBar(), nullptr);
        EXPECT_LE(page.card()->width(), c.cardMax);
        EXPECT_EQ(page.card()->width(), std::min(c.cardMax, c.width - c.padding.left() - c.padding.right()));
        EXPECT_EQ(page.mainButton()->height(), 48);
        EXPECT_EQ(page.form()->sendButton()->size(), QSize(118, 48));
        // No other sign-in methods here: the block takes no space.
        ASSERT_NE(page.otherLoginMethods(), nullptr);
        EXPECT_FALSE(page.otherLoginMethods()->isVisible());
    }
}

// The first field takes the focus when either page opens, whatever the agreement says.
TEST_F(SmsPasswordPagesTest, ThePhoneFieldHoldsTheFocusWhenAPageOpens)
{
    RegisterPage& page = registerPage();
    EXPECT_EQ(page.window()->focusWidget(), page.form()->phoneField()->lineEdit());
    ResetPasswordPage& other = resetPage();
    EXPECT_EQ(other.window()->focusWidget(), other.form()->phoneField()->lineEdit());
}

TEST_F(SmsPasswordPagesTest, FieldsAndLinks)
{
    RegisterPage& page = registerPage();
    RegisterForm* form = page.form();
    EXPECT_EQ(form->passwordField()->label(), QStringLiteral("密码"));
    EXPECT_EQ(form->confirmationField()->label(), QStringLiteral("确认密码"));
    EXPECT_EQ(form->ruleLine()->text(), QStringLiteral("密码需包含大小写字母和数字，长度8-32位"));
    EXPECT_EQ(form->passwordField()->autofillHint(), QStringLiteral("newPassword"));
    EXPECT_NE(form->agreementRow(), nullptr);
    // Each show/hide press flips its own field.
    QTest::mouseClick(form->passwordField()->toggleButton(), Qt::LeftButton);
    EXPECT_FALSE(form->passwordField()->isObscured());
    EXPECT_TRUE(form->confirmationField()->isObscured());
    QTest::mouseClick(form->passwordField()->toggleButton(), Qt::LeftButton);
    EXPECT_TRUE(form->passwordField()->isObscured());

    ResetPasswordPage& other = resetPage();
    EXPECT_EQ(other.form()->passwordField()->label(), QStringLiteral("新密码"));
    EXPECT_EQ(other.form()->confirmationField()->label(), QStringLiteral("确认新密码"));
    EXPECT_EQ(other.form()->agreementRow(), nullptr);
    EXPECT_EQ(other.otherLoginMethods(), nullptr);

    QStringList opened;
    page.setRouteOpener([&](const QString& route) { opened << route; });
    other.setRouteOpener([&](const QString& route) { opened << route; });
    for (SmsPasswordPage* p : {static_cast<SmsPasswordPage*>(&page), static_cast<SmsPasswordPage*>(&other)}) {
        EXPECT_EQ(p->loginLink()->text(), QStringLiteral("已有账号？去登录"));
        QTest::mouseClick(p->loginLink(), Qt::LeftButton);
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/login"), QStringLiteral("/login")}));
}

TEST_F(SmsPasswordPagesTest, TheRoutesBuildTheirPagesAndReplaceTheTop)
{
    registerAccountRoutes();
    QStackedWidget window;
    window.resize(900, 700);
    auto shell = std::make_shared<RouteNavigator>(&window, &context);
    appNavigatorKey().mount(shell);
    window.show();
    ASSERT_FALSE(shell->pushNamed(QStringLiteral("/login")));
    ASSERT_FALSE(shell->replaceNamed(QStringLiteral("/register")));
    auto* page = qobject_cast<RegisterPage*>(shell->top());
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page->loginLink(), Qt::LeftButton);
    EXPECT_EQ(shell->routeNames(), QStringList{QStringLiteral("/login")});
    ASSERT_FALSE(shell->replaceNamed(QStringLiteral("/reset-password")));
    EXPECT_NE(qobject_cast<ResetPasswordPage*>(shell->top()), nullptr);
    EXPECT_EQ(shell->routeNames(), QStringList{QStringLiteral("/reset-password")});
    appNavigatorKey().mount(navigator);
}

}  // namespace
