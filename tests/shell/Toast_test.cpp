/*
 * Drives the shared toast overlay with real widgets and short times, checking look, place, line
 * limit, queueing and the loss of a window. A call to showToast() shows the message at once if
 * nothing is up, otherwise it waits in the overlay's queue until the current one has faded out.
 * Timing and queue belong to the overlay and not to a window, so the fixture saves the timing,
 * clears the queue around each test and restores both. Each test sets its own timing before its
 * first toast.
 */
#include "shell/design/AppIcons.h"
#include "shell/design/AppPalette.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/Toast.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tamsora;

namespace {

class ToastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = toastOverlay().timing();
        toastOverlay().clear();
        window_.resize(800, 600);
        window_.show();
    }
    // Clearing comes first, so no toast is left when the saved timing returns. The deferred
    // deletions are then carried out while window_ is still alive.
    void TearDown() override
    {
        toastOverlay().clear();
        toastOverlay().setTiming(saved_);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Toasts are found as children of the window at any depth. Hidden ones are left out, because a
    // toast that has ended may still exist until its deferred deletion.
    QList<ToastWidget*> shownToasts() const
    {
        QList<ToastWidget*> out;
        for (ToastWidget* t : window_.findChildren<ToastWidget*>())
            if (t->isVisible())
                out << t;
        return out;
    }

    QWidget window_;
    ToastOverlay::Timing saved_;
};

}  // namespace

TEST_F(ToastTest, DefaultKindIsTheSuccessLook)
{
    // The first number is the time on show and the second the fade, both in milliseconds.
    toastOverlay().setTiming({200, 20});
    showToast(&window_, QStringLiteral("已保存"));
    ToastWidget* toast = toastOverlay().current();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->type(), ToastType::success);
    EXPECT_EQ(toast->boxColor(), paletteOf().success);
    EXPECT_EQ(toastIcon(ToastType::success), 0xE15Au);
    EXPECT_EQ(toastIcon(ToastType::error), 0xE238u);
    EXPECT_EQ(toastIcon(ToastType::warn), 0xF4AEu);
    EXPECT_EQ(toastIcon(ToastType::info), 0xE33Du);
    // An index above 2 counts as the information kind.
    EXPECT_EQ(toastIcon(static_cast<ToastType>(7)), 0xE33Du);
}

TEST_F(ToastTest, SitsAcrossTheWindowBelowItsTop)
{
    toastOverlay().setTiming({200, 20});
    showToast(&window_, QStringLiteral("网络连接失败"), ToastType::error);
    ToastWidget* toast = toastOverlay().current();
    ASSERT_NE(toast, nullptr);
    // The widget is larger than the coloured box by the room for its shadow, so the margins are
    // taken off before comparing positions.
    const QRect box = toast->geometry().marginsRemoved(toast->shadowMargins());
    EXPECT_EQ(box.top(), ToastOverlay::kTop);
    EXPECT_EQ(box.left(), ToastOverlay::kInset);
    // QRect::right() is the last pixel inside, one less than left + width: 799 - kInset in an 800
    // wide window.
    EXPECT_EQ(box.right(), window_.width() - ToastOverlay::kInset - 1);
    EXPECT_EQ(toast->boxColor(), paletteOf().error);
    // It follows the window's width.
    window_.resize(500, 600);
    QApplication::processEvents();
    EXPECT_EQ(toast->geometry().marginsRemoved(toast->shadowMargins()).width(), 500 - 2 * ToastOverlay::kInset);
}

TEST_F(ToastTest, LongMessagesStopAtSixLinesWithAnEllipsis)
{
    toastOverlay().setTiming({200, 20});
    QString message;
    // Gives 480 characters: too many for six lines at a width of 300 or 600, yet few enough to fit
    // on one line at 10000, so both the cut and the uncut case come from the same text.
    for (int i = 0; i < 40; ++i)
        message += QStringLiteral("这是一条很长的提示信息，");
    showToast(&window_, message, ToastType::warn);
    ToastWidget* toast = toastOverlay().current();
    ASSERT_NE(toast, nullptr);
    const QStringList lines = toast->linesFor(300);
    ASSERT_EQ(lines.size(), ToastWidget::kMaxLines);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("…")));
    EXPECT_EQ(toast->linesFor(600).size(), ToastWidget::kMaxLines);
    EXPECT_EQ(toast->linesFor(10000).size(), 1);
}

TEST_F(ToastTest, BurstIsShownOneAfterAnotherEachForItsTime)
{
    const int showMs = 150;
    const int fadeMs = 30;
    toastOverlay().setTiming({showMs, fadeMs});
    QSignalSpy shown(&toastOverlay(), &ToastOverlay::toastShown);
    QSignalSpy hidden(&toastOverlay(), &ToastOverlay::toastHidden);
    QList<qint64> shownAt;
    QList<qint64> hiddenAt;
    QElapsedTimer clock;
    clock.start();
    // Sender and receiver share a thread, so the lambda runs inside the emit and the clock is read
    // at the moment of the signal, not at the next turn of the loop.
    QObject::connect(&toastOverlay(), &ToastOverlay::toastShown, &window_, [&] { shownAt << clock.elapsed(); });
    QObject::connect(&toastOverlay(), &ToastOverlay::toastHidden, &window_, [&] { hiddenAt << clock.elapsed(); });

    showToast(&window_, QStringLiteral("一"));
    showToast(&window_, QStringLiteral("二"), ToastType::error);
    showToast(&window_, QStringLiteral("三"), ToastType::info);
    // The first toast appears within showToast() itself, before any event is processed, and the
    // other two wait.
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(toastOverlay().pendingCount(), 2);

    int mostAtOnce = 0;
    QElapsedTimer wait;
    wait.start();
    // Looks every 5 ms, far more often than the 30 ms fade, so an overlap of two toasts would be
    // noticed. The 5 second limit keeps a stuck queue from hanging the run.
    while (hidden.count() < 3 && wait.elapsed() < 5000) {
        QTest::qWait(5);
        mostAtOnce = std::max(mostAtOnce, static_cast<int>(shownToasts().size()));
    }
    ASSERT_EQ(hidden.count(), 3);
    EXPECT_EQ(mostAtOnce, 1);  // never stacked
    ASSERT_EQ(shown.count(), 3);
    EXPECT_EQ(shown.at(0).at(0).toString(), QStringLiteral("一"));
    EXPECT_EQ(shown.at(1).at(0).toString(), QStringLiteral("二"));
    EXPECT_EQ(shown.at(2).at(0).toString(), QStringLiteral("三"));
    // With 150 and 30 ms the shortest accepted stay is 164 ms. Only lower bounds are checked for
    // each toast, so a slow machine does not fail the test.
    for (int i = 0; i < 3; ++i) {
        // Each stays its time and then fades out before the next one comes. The hold is a
        // precise timer (never early); the fade's animation timer may end a tick early.
        EXPECT_GE(hiddenAt[i] - shownAt[i], showMs + fadeMs - 16) << i;
        if (i > 0) {
            EXPECT_GE(shownAt[i], hiddenAt[i - 1]) << i;
        }
    }
    EXPECT_EQ(toastOverlay().pendingCount(), 0);
}

TEST_F(ToastTest, ToastsOfAClosedWindowAreDropped)
{
    toastOverlay().setTiming({100, 10});
    auto* other = new QWidget;
    other->resize(400, 300);
    other->show();
    showToast(other, QStringLiteral("一"));
    showToast(other, QStringLiteral("二"));
    // Takes the visible toast with it as a child widget while the second message is still queued
    // for the same window; the overlay has to let go of both.
    delete other;
    // Shorter than the 100 ms on show, so an empty overlay afterwards cannot be explained by the
    // toasts having run their normal time.
    QTest::qWait(50);
    EXPECT_EQ(toastOverlay().current(), nullptr);
    EXPECT_EQ(toastOverlay().pendingCount(), 0);
    // The overlay still works for the next window.
    showToast(&window_, QStringLiteral("三"));
    EXPECT_NE(toastOverlay().current(), nullptr);
}
