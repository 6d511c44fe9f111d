// The user settings against the stand-in service: the account card, the password change
// (then a sign-in with the new password; a wrong current password keeps the session), and
// the signed-in devices (this one marked without a sign-out button, another signed out).
#include "account_ui/settings/LoginDevicesPage.h"
#include "account_ui/settings/UserSettingsPage.h"
#include "core/crypto/ServiceEnvelope.h"
#include "platform/AppConfig.h"
#include "shell/design/ConfirmDialog.h"
#include "shell/design/IconView.h"
#include "shell/design/SnackBar.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"

#include "AccountUiFixture.h"

#include <QLineEdit>
#include <QPushButton>

using namespace tamsora;
using namespace tamsora::test;

namespace {

TEST(LoginDevicesText, DeviceIconsByName)
{
    // The order of the matches matters: "Windows 11 on MacBook" must get the icon of "Office PC",
    // not that of "MacBook Pro". An empty name and one that matches nothing, such as "Chromebook",
    // share the fallback icon.
    const std::pair<const char*, char32_t> cases[] = {
        {"MacBook Pro", 0xE369},   {"Windows 11 on MacBook", 0xE185},
        {"Linux Desktop", 0xE367}, {"Android 手机", 0xE4A3},
        {"我的手机", 0xE4A3},      {"iPhone 15", 0xE4AA},
        {"iPad iOS", 0xE4AA},      {"Office PC", 0xE185},
        {"Chromebook", 0xE1CC},    {"", 0xE1CC},
    };
    for (const auto& [name, icon] : cases)
        EXPECT_EQ(deviceIconFor(QString::fromUtf8(name)), icon) << name;
}

TEST(LoginDevicesText, RelativeLoginTimes)
{
    // A fixed "now" is passed in, so the ages are exact and the test does not depend on the clock.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    const qint64 t = now.toSecsSinceEpoch();
    // Ages are rounded down to the largest full unit: 15 * 60 + 59 = 959 seconds is still 15
    // minutes, and 3 hours 59 minutes is still 3 hours. The negative age is a login time one hour
    // ahead of "now", as clocks that disagree can give; it reads as "just now".
    const std::pair<qint64, const char*> cases[] = {
        {59, "刚刚"},         {60, "1分钟前"}, {15 * 60 + 59, "15分钟前"}, {3 * 3600 + 59 * 60, "3小时前"},
        {25 * 3600, "1天前"}, {-3600, "刚刚"},
    };
    for (const auto& [ago, text] : cases)
        EXPECT_EQ(relativeLoginTime(t - ago, now), QString::fromUtf8(text)) << ago;
}

// Adds two things to the account fixture: a record of the snack bar messages, which is how the
// tests learn that a request has ended, and a sign-in that copes with a new device.
class SettingsAccountTest : public AccountUiTest {
protected:
    void SetUp() override
    {
        AccountUiTest::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so it has to be asked for
        // here. TearDown runs even then; disconnecting the empty connection does nothing.
        if (HasFatalFailure())
            return;
        // The lambda holds `this` and the connection has no context object, so Qt will not cut it
        // when the fixture goes. TearDown has to do that.
        snackConnection_ = QObject::connect(&snackBarHost(), &SnackBarHost::shown,
                                            [this](const QString& message) { snacks << message; });
    }
    void TearDown() override
    {
        // Disconnected first, so nothing that the clearing sets off is recorded. The host is
        // shared and outlives this fixture, whose `snacks` the lambda writes to.
        QObject::disconnect(snackConnection_);
        snackBarHost().clear();
        AccountUiTest::TearDown();
    }

    // Signs in from the device in use (confirming it by SMS code when it is new) and, when
    // `store`, keeps the session in the user state as the sign-in page does.
    QString signIn(const Account& account, bool store = true)
    {
        AccountResult<LoginResponseData> signedIn = await(loginWithPassword(account.phone, account.password));
        // EXPECT with a plain return, since ASSERT needs a function returning void. A failed
        // sign-in therefore gives an empty string, and callers that go on to use the token have to
        // check for it.
        EXPECT_TRUE(signedIn) << signedIn.failureText().toStdString();
        if (!signedIn)
            return {};
        LoginResponseData data = signedIn.value();
        // An unset flag counts as "no verification needed". Otherwise the token of the first
        // answer goes back together with the SMS code, and the second answer replaces `data`, so
        // the token returned below is the one given after the check.
        if (data.needVerify().value_or(false)) {
            const AccountStatus sent = await(sendSmsCode(account.phone));
            EXPECT_TRUE(sent) << sent.failureText().toStdString();
            AccountResult<LoginResponseData> verified = await(verifyDeviceToken(openAccessToken(data), smsCode()));
            EXPECT_TRUE(verified) << verified.failureText().toStdString();
            if (!verified)
                return {};
            data = verified.value();
        }
        const QString token = openAccessToken(data);
        remember(token);
        if (store) {
            const StoreStatus saved = await(userState->saveLoginSession(token));
            EXPECT_TRUE(saved) << saved.error().toStdString();
        }
        return token;
    }

    // Searches everything recorded since SetUp for the exact text, so a message that came before
    // the call counts too. Gives up after 15 seconds and returns false.
    bool waitForSnack(const QString& message)
    {
        return QTest::qWaitFor([&] { return snacks.contains(message); }, 15000);
    }

    // In the order shown, duplicates included. GoogleTest makes a new fixture object for each
    // test, so the list starts empty.
    QStringList snacks;

private:
    QMetaObject::Connection snackConnection_;
};

TEST_F(SettingsAccountTest, TheAccountNameIsThePhoneOpenedElseASignedInPlaceholder)
{
    // The phone number in the user info is an envelope, not plain text. Sealing one here with the
    // key from the configuration gives the name function something it can open without any
    // service.
    const std::optional<RsaKey> clientKey = RsaKey::fromPrivatePem(appConfig().clientPrivateKeyPem());
    ASSERT_TRUE(clientKey);
    // Sets every other field to an empty or zero value, so the phone is the one thing that differs
    // between the checks below.
    const auto info = [](const QString& phone) {
        return UserInfo::fromUpdates([&](UserInfoBuilder& b) {
            b.setPhone(phone)
                .setNickname(QString())
                .setAvatar(QString())
                .setIsVip(0)
                .setVipType(QString())
                .setIsPermanent(false)
                .setCreatedAt(0)
                .setUpdatedAt(0);
        });
    };
    EXPECT_EQ(accountDisplayName(std::nullopt), QStringLiteral("已登录用户"));
    EXPECT_EQ(accountDisplayName(info(sealEnvelope(QStringLiteral("13800138000"), *clientKey))),
              QStringLiteral("13800138000"));
    // An envelope that cannot be opened must give the placeholder, not the raw text, and an empty
    // one behaves the same way.
    EXPECT_EQ(accountDisplayName(info(QStringLiteral("not an envelope"))), QStringLiteral("已登录用户"));
    EXPECT_EQ(accountDisplayName(info(QString())), QStringLiteral("已登录用户"));

    AccountInfoCard card(userState.get());
    EXPECT_EQ(card.nameLabel()->text(), QStringLiteral("已登录用户"));
    EXPECT_FALSE(card.avatar()->showsPicture());
    // A plain http avatar is never fetched: the person icon stays.
    card.avatar()->setAddress(QStringLiteral("http://images.example.test/a.png"));
    EXPECT_FALSE(card.avatar()->showsPicture());

    // Signed in at the service, the card shows the account's phone number in full.
    TAMSORA_NEEDS_STANDIN();
    const Account account = signUp();
    signIn(account);
    AccountInfoCard signedIn(userState.get());
    // The number arrives after the card has been built, so the label is polled instead of being
    // read once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return signedIn.nameLabel()->text() == account.phone; }, 15000))
        << signedIn.nameLabel()->text().toStdString();
}

TEST_F(SettingsAccountTest, TheFormChecksItsFieldsBeforeAnythingIsSent)
{
    // One page serves all the cases, so each press must also take away the errors of the press
    // before. The last case shows it: the new-password field expects no error after three cases
    // that gave it one.
    ChangePasswordPage page;
    struct Case {
        const char* next;
        const char* confirmation;
        const char* nextError;
        const char* confirmationError;
    };
    // After the empty case, three passwords break one rule each: no capital letter, no digit, and
    // 7 characters instead of 8. Their confirmations match, so that field must stay without an
    // error. The last password is valid and just the confirmation differs.
    const Case cases[] = {
        {"", "", "请输入新密码", "请确认新密码"},
        {"abcdefg1", "abcdefg1", "密码需包含大小写字母和数字，长度8-32位", ""},
        {"Abcdefgh", "Abcdefgh", "密码需包含大小写字母和数字，长度8-32位", ""},
        {"Abcdef1", "Abcdef1", "密码需包含大小写字母和数字，长度8-32位", ""},
        {"Abcdefg1", "Abcdefg2", "", "两次输入的密码不一致"},
    };
    for (const Case& c : cases) {
        page.newField()->setText(QString::fromUtf8(c.next));
        page.confirmField()->setText(QString::fromUtf8(c.confirmation));
        page.submitButton()->click();
        // Read straight after the click, before the event loop runs again: a request that had been
        // started would still be under way and the page busy.
        EXPECT_FALSE(page.isBusy()) << c.next;
        EXPECT_EQ(page.newField()->errorText(), QString::fromUtf8(c.nextError)) << c.next;
        EXPECT_EQ(page.confirmField()->errorText(), QString::fromUtf8(c.confirmationError)) << c.next;
    }
}

TEST_F(SettingsAccountTest, AChangedPasswordSignsInAndAWrongCurrentOneKeepsTheSession)
{
    TAMSORA_NEEDS_STANDIN();
    const Account account = signUp();
    const QString token = signIn(account);
    // Later checks compare the stored session with this token; with an empty one they could pass
    // without any session.
    ASSERT_FALSE(token.isEmpty());

    // A wrong current password: the service answers 401, which here means just that.
    {
        ChangePasswordPage page;
        const QString wrong = QStringLiteral("Wrong#Pass1");
        const QString next = QStringLiteral("Next#Pass2");
        remember(wrong);
        remember(next);
        page.currentField()->setText(wrong);
        page.newField()->setText(next);
        page.confirmField()->setText(next);
        page.show();
        page.activateWindow();
        // A widget has the keyboard focus only in an active window, so without this wait the focus
        // check at the end of the block would fail.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        page.submitButton()->setFocus();
        page.submitButton()->click();
        // The answer can be handled only once the event loop runs, which the test does not do
        // between the click and these two checks.
        EXPECT_TRUE(page.isBusy());
        EXPECT_TRUE(isButtonBusy(page.submitButton()));
        ASSERT_TRUE(waitForSnack(QStringLiteral("密码修改失败: 当前密码错误"))) << snacks.join(u'|').toStdString();
        EXPECT_FALSE(page.isBusy());
        // The button that was pressed has the focus again, for another try.
        EXPECT_TRUE(page.submitButton()->hasFocus());
    }
    QTest::qWait(200);  // longer than the 100 ms after which a 401 sign-out would navigate
    // No navigation at all, and the same token both in the user state and in storage: the 401 was
    // not taken for an expired session.
    EXPECT_TRUE(navigator->routes.isEmpty()) << navigator->routes.join(u'|').toStdString();
    EXPECT_EQ(userState->token(), token);
    EXPECT_EQ(storedToken(), token);

    // The right one, with white space around the new one as a user may type it.
    const QString next = QStringLiteral("Changed#Pass3");
    remember(next);
    ChangePasswordPage page;
    page.currentField()->setText(account.password);
    // The confirmation has no spaces, so the two fields match only if the page trims them. The
    // sign-in below with the bare password shows that the trimmed text was also what was sent.
    page.newField()->setText(QStringLiteral(" ") + next + QStringLiteral(" "));
    page.confirmField()->setText(next);
    page.submitButton()->click();
    ASSERT_TRUE(waitForSnack(QStringLiteral("密码修改成功"))) << snacks.join(u'|').toStdString();
    EXPECT_EQ(userState->token(), token);

    // The new password signs in; the old one no longer does.
    AccountResult<LoginResponseData> old = await(loginWithPassword(account.phone, account.password));
    EXPECT_FALSE(old);
    // Not stored, so the session kept by the user state stays the one from the start of the test.
    // A non-empty token is the sign of success.
    EXPECT_TRUE(signIn(Account{account.phone, next}, false).size() > 0);
}

TEST_F(SettingsAccountTest, ARefusalShowsTheServiceMessageOnceAndNoExceptionPrefix)
{
    TAMSORA_NEEDS_STANDIN();
    const Account account = signUp();
    signIn(account);
    // The next call to this path is refused with code 1 and the message "M"; `times` limits that
    // to one call. Such a short message makes it plain in the comparison below that it occurs once
    // and that nothing stands around it but the prefix.
    ASSERT_TRUE(standin()->fail(
        {{"path", "/api/v1/user/change_password"}, {"code", 1}, {"message", "M"}, {"data", false}, {"times", 1}}));
    const AccountStatus refused = await(changeAccountPassword(account.password, QStringLiteral("Other#Pass4")));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failureText(), QStringLiteral("修改密码失败: M"));
}

TEST_F(SettingsAccountTest, DevicesMarkThisOneAndSignAnotherOut)
{
    TAMSORA_NEEDS_STANDIN();
    const Account account = signUp();
    // The device must be chosen before each sign-in, because signing in is what puts it on the
    // account's list. "first" goes last and is the one stored, so the session the page uses
    // belongs to it.
    useDevice(QStringLiteral("second"));
    signIn(account, false);
    useDevice(QStringLiteral("first"));
    signIn(account);
    // Read while "first" is in use; this id tells the two rows apart below.
    const QString thisDevice = await(deviceId());

    LoginDevicesPage page;
    page.resize(600, 800);
    page.show();
    // The list and this device's id arrive separately, and the rows can offer the right buttons
    // only when both are there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.shown() == LoginDevicesPage::Shown::list && page.currentDeviceId(); },
                                15000));
    ASSERT_EQ(page.rows().size(), 2);
    LoginDeviceRow* mine = nullptr;
    LoginDeviceRow* other = nullptr;
    // With two variables of one type the conditional names the variable itself, so it can be
    // assigned to. If both rows fell on the same side, the other pointer would stay null and the
    // ASSERT below would stop the test.
    for (LoginDeviceRow* row : page.rows())
        (row->device().deviceId() == thisDevice ? mine : other) = row;
    ASSERT_TRUE(mine && other);
    EXPECT_TRUE(mine->isCurrentDevice());
    EXPECT_EQ(mine->logoutButton(), nullptr);
    EXPECT_NE(mine->findChild<QWidget*>(QStringLiteral("currentDeviceBadge")), nullptr);
    ASSERT_NE(other->logoutButton(), nullptr);
    EXPECT_TRUE(mine->lines().last().startsWith(QStringLiteral("登录时间: ")));

    const QString otherId = other->device().deviceId();
    other->logoutButton()->click();
    ConfirmDialog* dialog = nullptr;
    // The predicate stores what it finds, so `dialog` is set once the wait succeeds. The page has
    // no parent, so page.window() is the page itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = page.window()->findChild<ConfirmDialog*>()) != nullptr; }));
    EXPECT_EQ(dialog->textLabel()->text(),
              QStringLiteral("确定要退出设备 \"") + other->device().deviceName() + QStringLiteral("\" 吗？"));
    dialog->yesButton()->click();
    ASSERT_TRUE(waitForSnack(QStringLiteral("设备已退出"))) << snacks.join(u'|').toStdString();
    // Checked without another wait: by the time the message shows, the row's device must already
    // be gone from the page.
    ASSERT_EQ(page.devices().size(), 1);
    EXPECT_EQ(page.devices().first().deviceId(), thisDevice);

    // The service agrees.
    const std::optional<UserDevicesResponse> listed = await(fetchLoginDevices());
    ASSERT_TRUE(listed);
    for (const UserDeviceInfo& device : listed->data())
        EXPECT_NE(device.deviceId(), otherId);
}

TEST_F(SettingsAccountTest, NoRowOffersTheSignOutWhileThisDeviceIsUnknown)
{
    TAMSORA_NEEDS_STANDIN();
    const Account account = signUp();
    signIn(account);
    // This device's id now comes from the secure store, which does not answer during the
    // test: the list arrives while the page cannot tell which row is this device.
    platform->deviceInfo->setMachineIdentifierUnreadable();
    platform->secureStore->setDelay(std::chrono::hours(1));

    LoginDevicesPage page;
    // Waits for the list alone, unlike the test above, since the device id will not come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.shown() == LoginDevicesPage::Shown::list; }, 15000));
    EXPECT_FALSE(page.currentDeviceId());
    ASSERT_FALSE(page.rows().isEmpty());
    // A sign-out button here might belong to this very device, so as long as the id is unknown no
    // row may have one.
    for (LoginDeviceRow* row : page.rows())
        EXPECT_EQ(row->logoutButton(), nullptr) << row->device().deviceName().toStdString();
    // Takes the hour's delay away again, so that calls to the store made from here on are answered
    // without it.
    platform->secureStore->setDelay(std::chrono::milliseconds(0));
}

TEST_F(SettingsAccountTest, AFailedListShowsTheErrorPanelUntilARetryWorks)
{
    TAMSORA_NEEDS_STANDIN();
    const Account account = signUp();
    signIn(account);
    // Must be set before the page is built, which starts loading without being shown. The failure
    // is good for one request, so the refresh below reaches a working service.
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/user/devices"}, {"status", 500}, {"times", 1}}));
    LoginDevicesPage page;
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.shown() == LoginDevicesPage::Shown::error; }, 15000));
    EXPECT_EQ(page.loadError(), QStringLiteral("获取设备列表失败"));
    page.refreshButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.shown() == LoginDevicesPage::Shown::list; }, 15000));
}

}  // namespace
