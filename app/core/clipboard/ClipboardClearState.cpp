#include "core/clipboard/ClipboardClearState.h"

#include "core/crypto/CryptoError.h"
#include "core/crypto/SecureRandom.h"
#include "platform/Log.h"
#include "platform/PreferencesStore.h"

#include <QCoreApplication>
#include <QPointer>

namespace tamsora {

using namespace std::chrono_literals;

namespace {

constexpr int kWipeRandomBytes = 32;  // 44 characters of base64

}  // namespace

QString clipboardClearOptionLabel(ClipboardClearOption option)
{
    switch (option) {
    case ClipboardClearOption::never:
        return QStringLiteral("从不");
    case ClipboardClearOption::tenSeconds:
        return QStringLiteral("10秒");
    case ClipboardClearOption::thirtySeconds:
        return QStringLiteral("30秒");
    case ClipboardClearOption::oneMinute:
        return QStringLiteral("1分钟");
    }
    return {};
}

std::optional<std::chrono::milliseconds> clipboardClearDelay(ClipboardClearOption option)
{
    switch (option) {
    case ClipboardClearOption::never:
        return std::nullopt;
    case ClipboardClearOption::tenSeconds:
        return 10s;
    case ClipboardClearOption::thirtySeconds:
        return 30s;
    case ClipboardClearOption::oneMinute:
        return 60s;
    }
    return std::nullopt;
}

std::optional<ClipboardClearOption> clipboardClearOptionFromIndex(int index)
{
    if (index < 0 || index > static_cast<int>(ClipboardClearOption::oneMinute))
        return std::nullopt;
    return static_cast<ClipboardClearOption>(index);
}

int clipboardClearOptionIndex(ClipboardClearOption option) { return static_cast<int>(option); }

ClipboardClearState::ClipboardClearState(PreferencesStore& preferences, std::unique_ptr<ClipboardWriter> clipboard,
                                         std::unique_ptr<OneShotTimer> timer, QObject* parent)
    : QObject(parent),
      preferences_(preferences),
      clipboard_(clipboard ? std::move(clipboard) : makeSystemClipboardWriter()),
      timer_(timer ? std::move(timer) : makeQtOneShotTimer()),
      option_(kClipboardClearOptionKey, kDefaultClipboardClearOption, clipboardClearOptionFromIndex,
              clipboardClearOptionIndex, QStringLiteral("读取剪贴板清除设置失败: "),
              QStringLiteral("保存剪贴板清除设置失败: "))
{
    // The event loop ends before the objects of the UI are destroyed; a pending wipe must
    // not wait for that, nor be lost when a destructor never runs.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ClipboardClearState::runPendingClearAtExit);
    loadClipboardClearOption();
}

ClipboardClearState::~ClipboardClearState()
{
    if (timer_->isActive()) {
        timer_->stop();
        wipe();
    }
}

QCoro::Task<void> ClipboardClearState::loadClipboardClearOption()
{
    QPointer<ClipboardClearState> self(this);
    const std::optional<int> stored = co_await option_.read(preferences_);
    if (self && option_.adopt(stored))
        Q_EMIT changed();
}

QCoro::Task<StoreStatus> ClipboardClearState::setClipboardClearOption(ClipboardClearOption option)
{
    option_.choose(option);
    Q_EMIT changed();
    return option_.store(preferences_, option);
}

void ClipboardClearState::scheduleClipboardClear()
{
    timer_->stop();
    const auto delay = clipboardClearDelay(option_.value());
    if (!delay)
        return;
    timer_->start(*delay, [this] {
        wipe();
        Q_EMIT changed();
    });
}

StoreStatus ClipboardClearState::copyAndScheduleClear(const QString& text)
{
    StoreStatus status = clipboard_->writeText(text);
    if (!status)
        logError(QStringLiteral("复制到剪贴板失败: ") + status.error());
    scheduleClipboardClear();
    return status;
}

QCoro::Task<void> ClipboardClearState::clearClipboard()
{
    wipe();
    Q_EMIT changed();
    co_return;
}

void ClipboardClearState::wipe()
{
    timer_->stop();
    QString firstError;
    try {
        const QByteArray noise = secureRandomBytes(kWipeRandomBytes);
        const StoreStatus written = clipboard_->writeText(QString::fromLatin1(noise.toBase64()));
        if (!written)
            firstError = written.error();
    } catch (const CryptoError& e) {
        firstError = e.text();
    }
    // The empty text goes on even when the random text could not: the copied value must
    // not stay behind because of the step before.
    const StoreStatus emptied = clipboard_->writeText(QString());
    if (firstError.isEmpty() && !emptied)
        firstError = emptied.error();

    if (firstError.isEmpty())
        logDebug(QStringLiteral("剪贴板已清除"));
    else
        logError(QStringLiteral("清除剪贴板失败: ") + firstError);
}

void ClipboardClearState::runPendingClearAtExit()
{
    if (!timer_->isActive())
        return;
    wipe();
    Q_EMIT changed();
}

}  // namespace tamsora
