// The pairing prompt in the window: its answers, its time-out, keys that must not answer,
// the window raised for it, and pictures in both themes (TAMSORA_BRIDGE_SHOTS names a
// folder for them).

#include "BridgeFixture.h"

#include "ContextNavigator.h"
#include "ThemePictures.h"

#include "bridge/PairingPrompt.h"
#include "fakes/FakeWindowManager.h"
#include "platform/PlatformServices.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/TextLabel.h"

#include <QPushButton>

namespace tamsora::test {
namespace {

// Shows the real pairing prompt in a real window and checks which ConsentAnswer each way of ending
// it gives. ask() starts the question as a coroutine and returns the open prompt while the answer
// is still empty; the test then acts on the prompt and waits for the answer to be filled in.
// Window manager, navigator and theme are shared by the whole process, so SetUp() installs test
// versions and TearDown() puts the services back and unmounts the navigator.
class PairingPromptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A copy of the current services, so that only the window manager is replaced.
        PlatformServiceSet set = previous;
        set.windowManager = windows;
        PlatformServices::replaceAll(std::move(set));
        installAppTheme(*qApp);
        window->resize(900, 640);
        window->show();
        appNavigatorKey().mount(std::make_shared<ContextNavigator>(&context));
    }
    void TearDown() override
    {
        // Unmounted while `context` still exists, since the navigator holds a plain pointer to it.
        appNavigatorKey().unmount();
        PlatformServices::replaceAll(previous);
    }

    // Starts an ask and gives the prompt it opened.
    PairingPrompt* ask(const QString& origin, std::optional<ConsentAnswer>& answer, int timeoutMs = 30000)
    {
        // Kept as a member because the coroutine goes on using it after this function returns. A
        // new ask destroys the former asker, so the earlier answer must have arrived by then.
        asker = std::make_unique<PromptConsentAsker>([this] { return window.get(); }, timeoutMs);
        // The lambda captures nothing: a coroutine's frame keeps its parameters, but captures
        // would die with the temporary lambda. `out` is a reference, so the caller's variable must
        // live until the answer comes.
        [](PromptConsentAsker& a, QString o, std::optional<ConsentAnswer>& out) -> QCoro::Task<void> {
            out = co_await a.ask(o);
        }(*asker, origin, answer);
        PairingPrompt* prompt = nullptr;
        // EXPECT because ASSERT cannot be used in a function that returns a value; on a time-out
        // the result is null and the caller has to check it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (prompt = window->findChild<PairingPrompt*>()) != nullptr; }));
        return prompt;
    }

    PlatformServiceSet previous = PlatformServices::current();
    std::shared_ptr<fakes::FakeWindowManager> windows = std::make_shared<fakes::FakeWindowManager>();
    AppContext context;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<PromptConsentAsker> asker;
};

TEST_F(PairingPromptTest, EachButtonItsAnswerTheTimeOutRefusesAndTheWindowIsRaised)
{
    struct Case {
        const char* what;
        std::function<void(PairingPrompt*)> act;
        ConsentAnswer answer;
    };
    // Only the deny button gives `denied`. Escape and the time-out give `refused`, so neither
    // counts as the user's decision.
    const Case cases[] = {
        {"允许", [](PairingPrompt* p) { QTest::mouseClick(p->allowButton(), Qt::LeftButton); }, ConsentAnswer::allowed},
        {"拒绝", [](PairingPrompt* p) { QTest::mouseClick(p->denyButton(), Qt::LeftButton); }, ConsentAnswer::denied},
        {"time-out", [](PairingPrompt* p) { p->timeOut(); }, ConsentAnswer::refused},
        {"Escape", [](PairingPrompt* p) { QTest::keyClick(p, Qt::Key_Escape); }, ConsentAnswer::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hidden again for each case, so a visible window shows that this ask raised it.
        windows->setVisible(false);
        std::optional<ConsentAnswer> answer;
        PairingPrompt* prompt = ask(QStringLiteral("chrome-extension://abc"), answer);
        ASSERT_TRUE(prompt);
        EXPECT_TRUE(windows->isVisible());
        EXPECT_TRUE(windows->isFocused());
        c.act(prompt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.answer);
        // The closed prompt has to be gone before the next round, or findChild() in ask() could
        // return it instead of the new one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->findChild<PairingPrompt*>(); }));
    }
}

TEST_F(PairingPromptTest, EnterNeverAnswersAndTheRealTimerClosesIt)
{
    std::optional<ConsentAnswer> answer;
    PairingPrompt* prompt = ask(QStringLiteral("moz-extension://x"), answer, 300);
    ASSERT_TRUE(prompt);
    // In a dialog, Enter presses a default or auto-default button even when the focus is
    // elsewhere, so both properties must be off.
    EXPECT_FALSE(prompt->allowButton()->isDefault() || prompt->allowButton()->autoDefault());
    EXPECT_FALSE(prompt->denyButton()->isDefault() || prompt->denyButton()->autoDefault());
    QTest::keyClick(prompt, Qt::Key_Return);
    QTest::keyClick(prompt, Qt::Key_Enter);
    // Enter must do nothing even on the focused allow button.
    prompt->allowButton()->setFocus();
    QTest::keyClick(prompt->allowButton(), Qt::Key_Return);
    EXPECT_FALSE(answer.has_value());
    // Not dismissed by a tap beside the card either.
    QTest::mouseClick(prompt, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(answer.has_value());
    // No further input from here on: the 300 ms timer alone has to end the prompt.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_EQ(*answer, ConsentAnswer::refused);
}

TEST_F(PairingPromptTest, NoWindowOrNoNavigatorRefusesWithoutAsking)
{
    LogCapture log;
    PromptConsentAsker noWindow([] { return nullptr; });
    // The line break in the origin must be logged as an escape, so that text sent by a caller
    // cannot begin a log line of its own.
    EXPECT_EQ(await(noWindow.ask(QStringLiteral("extension://a\nb"))), ConsentAnswer::refused);
    EXPECT_TRUE(log.contains(QStringLiteral("无法获取界面上下文，拒绝未授权的来源: extension://a\\u000ab")));
    appNavigatorKey().unmount();
    // This time there is a window, but no navigator to give a context; the answer is the same and
    // no prompt is created.
    PromptConsentAsker noNavigator([this] { return window.get(); });
    EXPECT_EQ(await(noNavigator.ask(QStringLiteral("extension://a"))), ConsentAnswer::refused);
    EXPECT_FALSE(window->findChild<PairingPrompt*>());
}

TEST_F(PairingPromptTest, OriginShownAsPlainTextInBothThemes)
{
    const QString folder = themedPicturesFolder("TAMSORA_BRIDGE_SHOTS");
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        currentTheme().setPalette(AppPalette::forBrightness(brightness));
        for (const QSize size : {QSize(900, 640), QSize(420, 700)}) {
            window->resize(size);
            std::optional<ConsentAnswer> answer;
            // The tags must appear as typed; a label that read them as rich text would hide part
            // of the origin from the user.
            PairingPrompt* prompt = ask(QStringLiteral("chrome-extension://<b>abcdefghijklmnop</b>"), answer);
            ASSERT_TRUE(prompt);
            QTest::qWait(30);
            EXPECT_TRUE(prompt->textLabel()->text().startsWith(QStringLiteral("来源：chrome-extension://<b>")));
            // Mapped to window coordinates, so the check fails if the card sticks out at either
            // size, the narrow 420 pixel one above all.
            const QRect card(prompt->card()->mapTo(window.get(), QPoint()), prompt->card()->size());
            EXPECT_TRUE(window->rect().contains(card));
            if (!folder.isEmpty()) {
                EXPECT_TRUE(window->grab().save(
                    folder + QStringLiteral("/pairing-%1-%2.png").arg(themeName(brightness)).arg(size.width())));
            }
            prompt->timeOut();
            // The coroutine writes to this round's local `answer`, so the loop may not go on
            // before it has finished.
            ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
        }
    }
    // Later tests share this theme object, so the light one is put back.
    currentTheme().setTheme(Brightness::light, std::nullopt);
}

}  // namespace
}  // namespace tamsora::test
