#include "core/clipboard/ClipboardClearState.h"
#include "core/crypto/CryptoError.h"
#include "core/crypto/SecureRandom.h"
#include "fakes/FakePreferencesStore.h"

#include "GatedPreferences.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <functional>

using namespace tamsora;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using tamsora::fakes::FakePreferencesStore;
using tamsora::test::GatedPreferences;
using tamsora::test::LogCapture;

namespace {

// Records every write; can refuse the ones a test picks.
struct ClipboardLog {
    QStringList writes;
    QString current;
    std::function<bool(const QString&)> refuse;
};

class FakeClipboard final : public ClipboardWriter {
public:
    explicit FakeClipboard(ClipboardLog& log) : log_(log) {}
    StoreStatus writeText(const QString& text) override
    {
        log_.writes << text;
        if (log_.refuse && log_.refuse(text))
            return StoreStatus::failed(QStringLiteral("剪贴板被占用"));
        log_.current = text;
        return StoreStatus::ok();
    }

private:
    ClipboardLog& log_;
};

// A timer on a virtual clock: it fires when the test moves the clock past its deadline.
struct TimerLog {
    std::chrono::milliseconds now{0};
    std::optional<std::chrono::milliseconds> deadline;
    std::chrono::milliseconds lastDelay{0};
    std::function<void()> onTimeout;
    int starts = 0;

    void advance(std::chrono::milliseconds by)
    {
        now += by;
        if (deadline && now >= *deadline) {
            deadline.reset();
            auto callback = std::exchange(onTimeout, nullptr);
            callback();
        }
    }
};

class FakeTimer final : public OneShotTimer {
public:
    explicit FakeTimer(TimerLog& log) : log_(log) {}
    void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) override
    {
        ++log_.starts;
        log_.lastDelay = delay;
        log_.deadline = log_.now + delay;
        log_.onTimeout = std::move(onTimeout);
    }
    void stop() override
    {
        log_.deadline.reset();
        log_.onTimeout = nullptr;
    }
    bool isActive() const override { return log_.deadline.has_value(); }

private:
    TimerLog& log_;
};

// The 44-character wipe text: standard base64 of exactly 32 bytes.
bool isWipeText(const QString& text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return text.size() == 44 && decoded && decoded.decoded.size() == 32;
}

int wipeCount(const ClipboardLog& log)
{
    return static_cast<int>(std::count_if(log.writes.begin(), log.writes.end(), isWipeText));
}

// A state with fake clipboard and timer, whose stored option is `stored` (nothing: absent).
struct Fixture {
    explicit Fixture(std::optional<QVariant> stored = std::nullopt)
    {
        if (stored)
            preferences.setEntry(QString::fromLatin1(kClipboardClearOptionKey), *stored);
        state = std::make_unique<ClipboardClearState>(preferences, std::make_unique<FakeClipboard>(clipboard),
                                                      std::make_unique<FakeTimer>(timer));
    }
    FakePreferencesStore preferences;
    ClipboardLog clipboard;
    TimerLog timer;
    std::unique_ptr<ClipboardClearState> state;
};

QClipboard* systemClipboard() { return QGuiApplication::clipboard(); }

}  // namespace

TEST(ClipboardClearOption, MembersLabelsAndDelays)
{
    struct Case {
        ClipboardClearOption option;
        int index;
        const char16_t* label;
        std::optional<std::chrono::milliseconds> delay;
    };
    const Case cases[] = {
        {ClipboardClearOption::never, 0, u"从不", std::nullopt},
        {ClipboardClearOption::tenSeconds, 1, u"10秒", 10s},
        {ClipboardClearOption::thirtySeconds, 2, u"30秒", 30s},
        {ClipboardClearOption::oneMinute, 3, u"1分钟", 60s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clipboardClearOptionIndex(c.option), c.index);
        EXPECT_EQ(clipboardClearOptionFromIndex(c.index), c.option);
        EXPECT_EQ(clipboardClearOptionLabel(c.option), QString::fromUtf16(c.label));
        EXPECT_EQ(clipboardClearDelay(c.option), c.delay);
    }
    for (int bad : {-1, 4, 7, 1000})
        EXPECT_FALSE(clipboardClearOptionFromIndex(bad)) << bad;
}

TEST(ClipboardClearState, LoadsTheStoredOptionWithoutDelayingStartUp)
{
    struct Case {
        std::optional<QVariant> stored;
        ClipboardClearOption expected;
        bool notified;
    };
    const Case cases[] = {
        {std::nullopt, ClipboardClearOption::thirtySeconds, false},
        {QVariant(0), ClipboardClearOption::never, true},
        {QVariant(1), ClipboardClearOption::tenSeconds, true},
        {QVariant(2), ClipboardClearOption::thirtySeconds, true},
        {QVariant(3), ClipboardClearOption::oneMinute, true},
        {QVariant(7), ClipboardClearOption::thirtySeconds, false},
        {QVariant(-1), ClipboardClearOption::thirtySeconds, false},
        {QVariant(QStringLiteral("1")), ClipboardClearOption::thirtySeconds, false},  // not an integer
    };
    for (const auto& c : cases) {
        GatedPreferences preferences;
        if (c.stored)
            preferences.inner.setEntry(QString::fromLatin1(kClipboardClearOptionKey), *c.stored);
        ClipboardLog clipboard;
        ClipboardClearState state(preferences, std::make_unique<FakeClipboard>(clipboard));
        QSignalSpy changed(&state, &ClipboardClearState::changed);
        ASSERT_EQ(preferences.asked(), 1);
        // Until the store answers, the default applies.
        EXPECT_EQ(state.clipboardClearOption(), ClipboardClearOption::thirtySeconds);
        preferences.release();
        ASSERT_EQ(preferences.answered(), 1);
        EXPECT_EQ(state.clipboardClearOption(), c.expected) << c.stored.value_or(QVariant()).toString().toStdString();
        EXPECT_EQ(changed.count(), c.notified ? 1 : 0);
        EXPECT_EQ(preferences.inner.writes(), 0) << "nothing is written back";
    }
}

TEST(ClipboardClearState, UnreadableStoreKeepsTheDefault)
{
    LogCapture logs;
    FakePreferencesStore preferences;
    preferences.setEntry(QString::fromLatin1(kClipboardClearOptionKey), 0);
    preferences.setFailReads(true);
    ClipboardLog clipboard;
    ClipboardClearState state(preferences, std::make_unique<FakeClipboard>(clipboard));
    EXPECT_EQ(state.clipboardClearOption(), ClipboardClearOption::thirtySeconds);
    EXPECT_TRUE(logs.contains(QStringLiteral("读取剪贴板清除设置失败: ")));
    EXPECT_EQ(preferences.writes(), 0);
}

TEST(ClipboardClearState, ALateLoadDoesNotUndoTheUsersChoice)
{
    GatedPreferences preferences;
    preferences.inner.setEntry(QString::fromLatin1(kClipboardClearOptionKey), 3);
    ClipboardLog clipboard;
    ClipboardClearState state(preferences, std::make_unique<FakeClipboard>(clipboard));
    ASSERT_EQ(preferences.asked(), 1);  // the read has taken the stored one minute
    ASSERT_TRUE(test::await(state.setClipboardClearOption(ClipboardClearOption::never)));
    QSignalSpy changed(&state, &ClipboardClearState::changed);
    preferences.release();
    ASSERT_EQ(preferences.answered(), 1);  // the late answer has reached the state
    EXPECT_EQ(state.clipboardClearOption(), ClipboardClearOption::never);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(preferences.inner.entry(QString::fromLatin1(kClipboardClearOptionKey)), QVariant(0));
}

// The answer to a load that outlived its state is dropped: nothing is set, notified or
// wiped for a state that is gone (under the sanitizers, nothing touches its memory).
TEST(ClipboardClearState, DestroyedBeforeTheLoadAnswers)
{
    for (const bool readFails : {false, true}) {
        SCOPED_TRACE(readFails ? "the read fails" : "the read finds an option");
        GatedPreferences preferences;
        preferences.inner.setEntry(QString::fromLatin1(kClipboardClearOptionKey), 1);
        preferences.inner.setFailReads(readFails);
        ClipboardLog clipboard;
        int notified = 0;
        {
            ClipboardClearState state(preferences, std::make_unique<FakeClipboard>(clipboard));
            QObject::connect(&state, &ClipboardClearState::changed, [&] { ++notified; });
            ASSERT_EQ(preferences.asked(), 1);
        }
        LogCapture logs;
        preferences.release();
        ASSERT_EQ(preferences.answered(), 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(notified, 0);
        EXPECT_TRUE(clipboard.writes.isEmpty());
        // The store's own failure is still reported; nothing else is.
        for (const QString& line : logs.lines())
            EXPECT_TRUE(readFails && line.contains(QStringLiteral("读取剪贴板清除设置失败: "))) << line.toStdString();
        EXPECT_EQ(preferences.inner.writes(), 0);
        EXPECT_EQ(preferences.inner.entry(QString::fromLatin1(kClipboardClearOptionKey)), QVariant(1));
    }
}

TEST(ClipboardClearState, SetOptionNotifiesAndStoresIndex)
{
    Fixture f;
    QSignalSpy changed(f.state.get(), &ClipboardClearState::changed);
    for (auto option :
         {ClipboardClearOption::oneMinute, ClipboardClearOption::oneMinute, ClipboardClearOption::never}) {
        const StoreStatus status = test::await(f.state->setClipboardClearOption(option));
        EXPECT_TRUE(status);
        EXPECT_EQ(f.state->clipboardClearOption(), option);
        EXPECT_EQ(f.preferences.entry(QString::fromLatin1(kClipboardClearOptionKey)),
                  QVariant(clipboardClearOptionIndex(option)));
    }
    EXPECT_EQ(changed.count(), 3) << "an unchanged value notifies too";

    LogCapture logs;
    f.preferences.setFailWrites(true);
    const StoreStatus failed = test::await(f.state->setClipboardClearOption(ClipboardClearOption::tenSeconds));
    EXPECT_FALSE(failed);
    EXPECT_FALSE(failed.error().isEmpty());
    EXPECT_EQ(f.state->clipboardClearOption(), ClipboardClearOption::tenSeconds) << "kept in memory";
    EXPECT_EQ(changed.count(), 4);
    EXPECT_TRUE(logs.contains(QStringLiteral("保存剪贴板清除设置失败: ")));
}

TEST(ClipboardClearState, CopyIsWipedAfterTheChosenDelay)
{
    struct Case {
        int stored;
        std::chrono::milliseconds delay;
    };
    for (const Case c : {Case{1, 10s}, Case{2, 30s}, Case{3, 60s}}) {
        Fixture f(QVariant(c.stored));
        QSignalSpy changed(f.state.get(), &ClipboardClearState::changed);
        EXPECT_TRUE(f.state->copyAndScheduleClear(QStringLiteral("hunter2")));
        EXPECT_EQ(f.clipboard.current, u"hunter2");
        EXPECT_TRUE(f.state->hasPendingClear());

        f.timer.advance(c.delay - 1ms);
        EXPECT_EQ(f.clipboard.current, u"hunter2") << c.stored;
        f.timer.advance(1ms);
        EXPECT_EQ(f.clipboard.current, QString()) << c.stored;
        ASSERT_EQ(f.clipboard.writes.size(), 3);
        EXPECT_TRUE(isWipeText(f.clipboard.writes[1]));
        EXPECT_FALSE(f.state->hasPendingClear());
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST(ClipboardClearState, EachCopyRestartsTheDelay)
{
    Fixture f;  // thirtySeconds
    f.state->copyAndScheduleClear(QStringLiteral("first"));
    f.timer.advance(20s);
    f.state->copyAndScheduleClear(QStringLiteral("second"));
    f.timer.advance(29s);
    EXPECT_EQ(f.clipboard.current, u"second") << "the first copy's delay no longer counts";
    f.timer.advance(1s);
    EXPECT_EQ(f.clipboard.current, QString());
    f.timer.advance(120s);
    EXPECT_EQ(wipeCount(f.clipboard), 1) << "wiped once";
}

TEST(ClipboardClearState, NeverKeepsTheTextAndCancelsAnEarlierWipe)
{
    Fixture f;
    f.state->copyAndScheduleClear(QStringLiteral("first"));
    test::await(f.state->setClipboardClearOption(ClipboardClearOption::never));
    f.state->copyAndScheduleClear(QStringLiteral("second"));
    EXPECT_FALSE(f.state->hasPendingClear());
    f.timer.advance(3600s);
    EXPECT_EQ(f.clipboard.current, u"second");
    EXPECT_EQ(wipeCount(f.clipboard), 0);
}

TEST(ClipboardClearState, ClearOnDemandWritesRandomTextThenEmpty)
{
    Fixture f;
    QSignalSpy changed(f.state.get(), &ClipboardClearState::changed);
    f.state->copyAndScheduleClear(QStringLiteral("hunter2"));
    {
        const QByteArray known(32, '\x01');
        ScopedRandomSourceForTesting random([&](int count) { return known.left(count); });
        test::await(f.state->clearClipboard());
    }
    EXPECT_EQ(f.clipboard.writes,
              (QStringList{u"hunter2"_s, QString::fromLatin1(QByteArray(32, '\x01').toBase64()), QString()}));
    EXPECT_FALSE(f.state->hasPendingClear()) << "the pending wipe is cancelled";
    EXPECT_EQ(changed.count(), 1);
    f.timer.advance(60s);
    EXPECT_EQ(wipeCount(f.clipboard), 1);

    // Text of another program is overwritten all the same, each time with fresh random text.
    f.clipboard.current = QStringLiteral("from elsewhere");
    test::await(f.state->clearClipboard());
    EXPECT_EQ(f.clipboard.current, QString());
    ASSERT_EQ(f.clipboard.writes.size(), 5);
    EXPECT_TRUE(isWipeText(f.clipboard.writes[3]));
    EXPECT_NE(f.clipboard.writes[3], f.clipboard.writes[1]);
    EXPECT_EQ(changed.count(), 2);
}

TEST(ClipboardClearState, FailuresAreLoggedAndTheClipboardStillEmptied)
{
    struct Case {
        const char* name;
        bool randomFails;
        bool refuseWipeText;
        bool refuseEmpty;
    };
    const Case cases[] = {
        {"random source fails", true, false, false},
        {"random text refused", false, true, false},
        {"empty text refused", false, false, true},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.state->copyAndScheduleClear(QStringLiteral("hunter2"));
        f.clipboard.refuse = [&](const QString& text) {
            return (c.refuseWipeText && isWipeText(text)) || (c.refuseEmpty && text.isEmpty());
        };
        QSignalSpy changed(f.state.get(), &ClipboardClearState::changed);
        LogCapture logs;
        {
            std::optional<ScopedRandomSourceForTesting> broken;
            if (c.randomFails)
                broken.emplace([](int) -> QByteArray { throw CryptoError(QStringLiteral("安全随机数生成器不可用")); });
            f.timer.advance(30s);
        }
        EXPECT_EQ(f.clipboard.writes.last(), QString()) << c.name << ": the empty text is always tried";
        if (!c.refuseEmpty) {
            EXPECT_EQ(f.clipboard.current, QString()) << c.name;
        }
        EXPECT_TRUE(logs.contains(QStringLiteral("清除剪贴板失败: "))) << c.name;
        EXPECT_EQ(logs.count(LogLevel::Error), 1) << c.name;
        EXPECT_EQ(changed.count(), 1) << c.name << ": listeners hear of it all the same";
        EXPECT_FALSE(logs.contains(QStringLiteral("hunter2"))) << c.name;
    }
}

TEST(ClipboardClearState, PendingWipeRunsWhenTheProgramExits)
{
    // On the way out of the event loop.
    {
        Fixture f;
        f.state->copyAndScheduleClear(QStringLiteral("hunter2"));
        QSignalSpy changed(f.state.get(), &ClipboardClearState::changed);
        ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        EXPECT_EQ(f.clipboard.current, QString());
        EXPECT_EQ(wipeCount(f.clipboard), 1);
        EXPECT_EQ(changed.count(), 1);
        f.state.reset();
        EXPECT_EQ(wipeCount(f.clipboard), 1) << "nothing left for the destructor";
    }
    // When the object goes away first.
    {
        Fixture f;
        f.state->copyAndScheduleClear(QStringLiteral("hunter2"));
        f.state.reset();
        EXPECT_EQ(f.clipboard.current, QString());
        EXPECT_EQ(wipeCount(f.clipboard), 1);
    }
    // Nothing pending: the user's clipboard is left alone.
    {
        Fixture f;
        f.state->copyAndScheduleClear(QStringLiteral("hunter2"));
        f.timer.advance(30s);
        const qsizetype writes = f.clipboard.writes.size();
        ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        f.state.reset();
        EXPECT_EQ(f.clipboard.writes.size(), writes);

        Fixture never(QVariant(0));
        never.state->copyAndScheduleClear(QStringLiteral("kept"));
        never.state.reset();
        EXPECT_EQ(never.clipboard.current, u"kept");
    }
}

// The same roads through the real clipboard (the offscreen platform keeps one in process)
// and the real timer.
TEST(ClipboardClearSystem, CopyThenWipeOnTheSystemClipboard)
{
    QClipboard* clipboard = systemClipboard();
    ASSERT_NE(clipboard, nullptr);
    FakePreferencesStore preferences;
    ClipboardClearState state(preferences);
    LogCapture logs;

    EXPECT_TRUE(state.copyAndScheduleClear(QStringLiteral("hunter2")));
    EXPECT_EQ(clipboard->text(), u"hunter2");
    EXPECT_TRUE(state.hasPendingClear());
    // Marked so that clipboard history managers do not keep it past the wipe.
    ASSERT_NE(clipboard->mimeData(), nullptr);
    EXPECT_EQ(clipboard->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")), "secret");

    QStringList seen;
    QObject::connect(clipboard, &QClipboard::dataChanged, &state, [&] { seen << clipboard->text(); });
    test::await(state.clearClipboard());
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(isWipeText(seen[0]));
    EXPECT_EQ(seen[1], QString());
    EXPECT_EQ(clipboard->text(), QString());
    EXPECT_FALSE(state.hasPendingClear());
    EXPECT_EQ(logs.count(LogLevel::Error), 0);

    // A wipe still pending at exit.
    state.copyAndScheduleClear(QStringLiteral("hunter3"));
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(clipboard->text(), QString());
    EXPECT_FALSE(logs.contains(QStringLiteral("hunter")));
}

TEST(OneShotTimer, OnlyTheLastStartRuns)
{
    auto timer = makeQtOneShotTimer();
    int first = 0, second = 0;
    timer->start(1ms, [&] { ++first; });
    timer->start(1ms, [&] { ++second; });
    EXPECT_TRUE(timer->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return second > 0; }, 5000));
    EXPECT_FALSE(timer->isActive());
    QTest::qWait(20);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    int stopped = 0;
    timer->start(1ms, [&] { ++stopped; });
    timer->stop();
    EXPECT_FALSE(timer->isActive());
    QTest::qWait(20);
    EXPECT_EQ(stopped, 0);

    // The callback may start the timer again.
    int runs = 0;
    std::function<void()> again = [&] {
        if (++runs < 3)
            timer->start(1ms, again);
    };
    timer->start(1ms, again);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 3; }, 5000));
}
