// The one-time-code view on a fixed clock: RFC 6238 codes, the countdown and its colour, what
// copy does with a good and a bad secret, and the ticks, which end with the view.
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/TextLabel.h"
#include "vault_ui/fields/TotpView.h"

#include "FieldViewFixture.h"
#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tamsora;
using namespace tamsora::test;

namespace {

// Base32 of the RFC 6238 SHA-1 key "12345678901234567890".
const QString kRfcSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");

TotpView::Clock at(qint64 unixSeconds)
{
    return [unixSeconds] { return unixSeconds * 1000; };
}

TEST(TotpView, RfcSha1CodesOnAFixedClock)
{
    struct Case {
        qint64 seconds;
        const char* code8;
    };
    const Case cases[] = {
        {59, "94287082"},         {1111111109, "07081804"}, {1111111111, "14050471"},
        {1234567890, "89005924"}, {2000000000, "69279037"}, {20000000000, "65353130"},
    };
    TotpView eight(QStringLiteral("otpauth://totp/rfc?secret=") + kRfcSecret + QStringLiteral("&digits=8"));
    TotpView six(QStringLiteral("  ") + kRfcSecret + QStringLiteral(" "));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        eight.setClock(at(c.seconds));
        six.setClock(at(c.seconds));
        EXPECT_EQ(eight.codeText(), QString::fromUtf8(c.code8));
        EXPECT_EQ(eight.codeLabel()->text(), QString::fromUtf8(c.code8));
        EXPECT_EQ(six.codeText(), QString::fromUtf8(c.code8).right(6));
        EXPECT_TRUE(six.copyButton()->isEnabled());
    }
}

TEST(TotpView, CountdownAndItsColour)
{
    // 1234567890 starts a 30-second step (and lies 30 s into a 60-second one).
    const qint64 stepStart = 1234567890;
    struct Case {
        const char* secret;
        qint64 offset;
        int left;
    };
    const QString uri60 = QStringLiteral("otpauth://totp/a?secret=") + kRfcSecret + QStringLiteral("&period=60");
    const Case cases[] = {
        {nullptr, 0, 30}, {nullptr, 24, 6},  {nullptr, 25, 5}, {nullptr, 26, 4},
        {nullptr, 29, 1}, {nullptr, 30, 30}, {"60", -20, 50},  // the countdown follows the secret's own period
        {"60", 26, 4},
    };
    const AppPalette& palette = paletteOf();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        TotpView view(c.secret ? uri60 : kRfcSecret);
        view.setClock(at(stepStart + c.offset));
        EXPECT_EQ(view.secondsLeft(), c.left);
        EXPECT_EQ(view.countdownLabel()->text(), QStringLiteral("有效期：%1 秒").arg(c.left));
        EXPECT_EQ(view.countdownLabel()->resolvedColor(), c.left <= 5 ? palette.error : palette.textSecondary);
    }
}

TEST(TotpView, CopyCopiesTheCodeAndNeverAnInvalidSecretText)
{
    ClipboardContext app;
    QWidget window;
    auto* good = new TotpView(kRfcSecret, &window);
    good->setClock(at(59));
    auto* bad = new TotpView(QStringLiteral("NOT BASE32!"), &window);
    auto* empty = new TotpView(QString(), &window);
    good->move(0, 0);
    bad->move(0, 80);
    empty->move(0, 160);
    window.resize(400, 260);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(good->copyButton(), Qt::LeftButton);
    EXPECT_EQ(app.clipboard.current, QStringLiteral("287082"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.toasts.isEmpty(); }));
    EXPECT_EQ(app.toasts.first(), QStringLiteral("已复制"));
    EXPECT_TRUE(app.clearState->hasPendingClear());

    EXPECT_EQ(bad->codeText(), QStringLiteral("无效密钥"));
    EXPECT_EQ(empty->codeText(), QString());  // no secret: an empty line, not an error
    for (TotpView* view : {bad, empty}) {
        EXPECT_FALSE(view->copyButton()->isEnabled());
        app.clipboard.writes.clear();
        toastOverlay().clear();
        app.toasts.clear();
        view->copyCode();
        EXPECT_TRUE(app.clipboard.writes.isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app.toasts.isEmpty(); }));
        EXPECT_EQ(app.toasts.first(), QStringLiteral("没有可复制的验证码"));
    }
    // The countdown runs on for a bad secret.
    bad->setClock(at(1234567890 + 26));
    EXPECT_EQ(bad->secondsLeft(), 4);
}

TEST(TotpView, TicksLandJustPastEachSecondOfTheClock)
{
    // A view made mid-second must not show each count up to a second late.
    const struct {
        qint64 now;
        int delay;
    } cases[] = {{1234567890000, 1010}, {1234567890300, 710}, {1234567890999, 11}, {-1, 11}, {-1000, 1010}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(TotpView::nextTickDelayMs(c.now), c.delay);
    }
    TotpView view(kRfcSecret);
    view.setClock([] { return qint64(1234567916) * 1000 + 400; });  // :26.4 of a step
    EXPECT_EQ(view.secondsLeft(), 4);
    EXPECT_EQ(view.nextTickInMs(), 610);
    EXPECT_TRUE(view.isTicking());
}

TEST(TotpView, TicksReadTheNewSecretAndEndWithTheView)
{
    int reads = 0;
    auto view = std::make_unique<TotpView>(QString());
    view->setClock([&reads] {
        ++reads;
        return qint64(59) * 1000;
    });
    EXPECT_TRUE(view->isTicking());
    view->setSecret(kRfcSecret);
    EXPECT_EQ(view->codeText(), QString());  // shown at the next tick, not before
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->codeText() == QStringLiteral("287082"); }, 3000));

    view.reset();
    const int readsAtRemoval = reads;
    QTest::qWait(TotpView::kTickMs + 300);
    EXPECT_EQ(reads, readsAtRemoval);
}

}  // namespace
