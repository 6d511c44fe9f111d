// The small shared pieces of the account screens: the account password rule, the SMS
// countdown record and its runner, and the WeChat page that announces an authorization.
#include "account_ui/AccountPassword.h"
#include "account_ui/SmsCode.h"
#include "account_ui/WeChatLogin.h"
#include "shell/design/Toast.h"

#include "TestSupport.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tamsora;
using tamsora::test::LogCapture;

namespace {

// Tests three small pieces with no service behind them: password checking over a table of strings,
// the countdown value with the button and the runner that use it, and one sign-in press on the
// WeChat page. The countdown is checked first as a plain value, then as a button label, then as a
// sequence the runner emits. The runner's tick interval and the toast overlay are shared by the
// whole program, so the tests that touch them put them back at their end.
TEST(AccountPassword, TheRule)
{
    struct Case {
        QString password;
        bool valid;
    };
    // Apart from the empty string, each rejected row breaks a single condition, so a failing row
    // points at the condition that changed. The Chinese characters count towards the length:
    // "Abcdef1" alone has 7 and fails, with the two in front it has 9 and passes.
    const Case cases[] = {
        {"Abcdefg1", true},  // 8, all three kinds
        {"Abcdefg1" + QString(24, u'x'), true},  // 32
        {"Abcdef1", false},  // 7
        {"Abcdefg1" + QString(25, u'x'), false},  // 33
        {"abcdefg1", false},  // no upper-case letter
        {"ABCDEFG1", false},  // no lower-case letter
        {"Abcdefgh", false},  // no digit
        {"Abc defg 1!", true},  // any other characters count
        {"Abcd\nefg1", false},  // no line breaks
        {"Abcdefg1\n", false},  // not even a last one
        {QStringLiteral("Abcdefg１"), false},  // a full-width digit is not an ASCII digit
        {QStringLiteral("Ábcdefg1"), false},  // nor is an accented letter an ASCII one
        {QStringLiteral("密码Abcdef1"), true},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAccountPasswordValid(c.password), c.valid) << c.password.toStdString();
    EXPECT_EQ(accountPasswordRuleText(), QStringLiteral("密码需包含大小写字母和数字，长度8-32位"));
    // Checked and sent as the sign-in sends it.
    EXPECT_EQ(accountPasswordText(QStringLiteral(" \tAbcdefg1 ")), QStringLiteral("Abcdefg1"));
    // The same text with its line break fails in the table above, so the trimming has to come
    // before the check.
    EXPECT_TRUE(isAccountPasswordValid(accountPasswordText(QStringLiteral("Abcdefg1\n"))));
}

TEST(SmsCodeCountdown, ItsValuesAndSteps)
{
    EXPECT_EQ(SmsCodeCountdown::idle(), (SmsCodeCountdown{false, 0, true}));
    EXPECT_EQ(SmsCodeCountdown::justSent(), (SmsCodeCountdown{false, 60, false}));
    // A request under way leaves canSend true and blocks through mayRequest alone, so code that
    // decides whether to send has to ask mayRequest.
    const SmsCodeCountdown sending = SmsCodeCountdown::idle().withSending(true);
    EXPECT_FALSE(sending.mayRequest());
    EXPECT_TRUE(sending.canSend);
    EXPECT_EQ(SmsCodeCountdown::justSent().next(), (SmsCodeCountdown{false, 59, false}));
    // The step from 1 has to give canSend back as well as reach 0, or the button would stay
    // disabled after the countdown.
    EXPECT_EQ(SmsCodeCountdown::justSent().withSecondsLeft(1).next(), SmsCodeCountdown::idle());

    struct Label {
        SmsCodeCountdown countdown;
        QString text;
        bool enabled;
    };
    SmsCodeButton button;
    // One button takes all the states in turn, so each row also shows that the label and enabled
    // state of the row before were replaced.
    for (const Label& l : {Label{SmsCodeCountdown::idle(), "发送验证码", true}, Label{sending, "发送验证码", false},
                           Label{SmsCodeCountdown::justSent(), "60 s", false},
                           Label{SmsCodeCountdown::justSent().withSecondsLeft(1), "1 s", false}}) {
        button.setCountdown(l.countdown);
        EXPECT_EQ(button.fullText(), l.text);
        EXPECT_EQ(button.isEnabled(), l.enabled);
    }
    // A running countdown wins over the idle text passed in.
    EXPECT_EQ(smsCodeButtonText(SmsCodeCountdown::justSent().withSecondsLeft(59), QStringLiteral("发送")),
              QStringLiteral("59 s"));
}

TEST(SmsCountdownRunner, TicksFrom60ToIdleAndStops)
{
    // The interval is static; at 2 ms the sixty steps take roughly 0.12 s instead of a minute.
    SmsCountdownRunner::setTickIntervalMs(2);
    QObject owner;
    auto* runner = new SmsCountdownRunner(&owner);
    QList<int> seconds;
    // Connected before the countdown is set, because setting it already emits the first value, 60.
    QObject::connect(runner, &SmsCountdownRunner::changed,
                     [&](const SmsCodeCountdown& c) { seconds << c.secondsLeft; });
    runner->set(SmsCodeCountdown::justSent());
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner->countdown() == SmsCodeCountdown::idle(); }, 10000));
    QList<int> expected;
    // Both ends count: 60 from the start and 0 from the step to idle, 61 values in all.
    for (int s = 60; s >= 0; --s)
        expected << s;
    EXPECT_EQ(seconds, expected);
    // Idle: no further ticks.
    QTest::qWait(20);
    // The wait spans about ten intervals, so a timer still running would have added values.
    EXPECT_EQ(seconds.size(), expected.size());
    // Zero brings back the default interval of one second.
    SmsCountdownRunner::setTickIntervalMs(0);
    EXPECT_EQ(SmsCountdownRunner::tickIntervalMs(), 1000);
}

TEST(WeChatLoginPage, AnnouncesTheAuthorizationOnceAndStaysBusy)
{
    LogCapture log;
    QStringList shown;
    // Emptied before listening, so that toasts left by earlier tests are not counted.
    toastOverlay().clear();
    const auto connection =
        QObject::connect(&toastOverlay(), &ToastOverlay::toastShown, [&](const QString& message) { shown << message; });
    WeChatLoginEntry entry;
    entry.resize(500, 800);
    entry.show();
    EXPECT_TRUE(log.contains(QStringLiteral("微信SDK初始化完成")));
    WeChatLoginPage* page = entry.page();
    EXPECT_TRUE(page->weChatButton()->isEnabled());
    QStringList opened;
    page->setRouteOpener([&](const QString& route) { opened << route; });
    QTest::mouseClick(page->weChatButton(), Qt::LeftButton);
    EXPECT_TRUE(page->isBusy());
    EXPECT_FALSE(page->weChatButton()->isEnabled());
    EXPECT_FALSE(page->otherLoginButton()->isEnabled());
    // The button is disabled by now, so this second press must not add another announcement.
    QTest::mouseClick(page->weChatButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
    QTest::qWait(20);
    EXPECT_EQ(shown, QStringList{QStringLiteral("启动微信授权")});
    EXPECT_TRUE(opened.isEmpty());
    // The handler writes to a local list while the overlay outlives the test, so the connection
    // must end here.
    QObject::disconnect(connection);
    toastOverlay().clear();
}

}  // namespace
