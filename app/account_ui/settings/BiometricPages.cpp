/*
 * Shows and changes the biometric unlock of one vault on two pages. The management page displays
 * the state and lets the user test it, switch it off or open the settings page, where it is
 * switched on. Both pages ask the biometric service for the state and redraw their whole body from
 * flags, with a loading panel in between. The settings page reports how it ended through a signal,
 * and the management page reloads when that says the unlock was switched on. After each wait the
 * coroutines check that their page still exists before they touch it.
 */
#include "account_ui/settings/BiometricPages.h"

#include "account_ui/settings/SettingsParts.h"
#include "platform/ErrorText.h"
#include "shell/design/AppIcons.h"
#include "shell/design/ConfirmDialog.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"
#include "shell/design/PageStack.h"
#include "shell/design/Panels.h"
#include "shell/design/Settings.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextLabel.h"
#include "shell/design/ToggleSwitch.h"
#include "shell/design/UiKit.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tamsora {

namespace {

// A card with a bold heading over a two-line text in the secondary colour.
QWidget* noteCard(const QString& heading, const QString& text)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(new TextLabel(heading, AppTypography::labelLarge.withWeight(700)));
    auto* body = new TextLabel(text, AppTypography::bodyMedium, ColorRef(&AppPalette::textSecondary));
    body->setWordWrap(true);
    column->addWidget(body);
    // The padding of 16 is already in the content's layout, so the card itself adds none.
    return new SurfaceCard(content, QMargins());
}

QWidget* cardRow(const QString& title, const QString& subtitle, char32_t icon, std::function<void()> onTap,
                 const std::function<void(SettingsRowOptions&)>& tweak)
{
    return new SurfaceCard(settingsRow(title, subtitle, icon, std::move(onTap), tweak), QMargins());
}

// Stacks the cards in a scrolling body. The entry at index i in gapsBefore is the space above card
// i; the one at index 0 is never read, and a missing one counts as 16. For the four cards of an
// enabled vault, {0, 16, 8, 16} puts the two action cards 8 apart.
QWidget* scrollingColumn(const QList<QWidget*>& cards, const QList<int>& gapsBefore)
{
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (i > 0)
            column->addSpacing(gapsBefore.value(i, 16));
        column->addWidget(cards[i]);
    }
    // Takes up the spare height, so that a few cards stay at the top of a tall page instead of
    // spreading out.
    column->addStretch(1);
    return scrollingBody(list);
}

}  // namespace

BiometricManagementPage::BiometricManagementPage(qint64 vaultId, QWidget* parent) : QWidget(parent), vaultId_(vaultId)
{
    setObjectName(QStringLiteral("BiometricManagementPage"));
    body_ = new SwappingBody;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(body_, pageOptions(QStringLiteral("生物识别管理"))));
    // The body has to be created before this, as both the rebuild and the load that follows write
    // into it.
    rebuild();
    loadBiometricStatus();
}

// Reads the flag of the last finished load; during a reload it still tells the earlier state.
QString BiometricManagementPage::statusText() const
{
    return enabled_ ? QStringLiteral("生物识别已启用") : QStringLiteral("生物识别未启用");
}

void BiometricManagementPage::rebuild()
{
    if (loading_) {
        body_->showBody(new LoadingPanel);
        return;
    }
    const ColorRef tone(enabled_ ? &AppPalette::success : &AppPalette::error);
    auto* status = new QWidget;
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(16, 16, 16, 16);
    statusRow->setSpacing(12);
    statusRow->addWidget(new IconView(enabled_ ? icons::checkCircle : icons::cancel, 24, tone));
    statusRow->addWidget(new TextLabel(statusText(), AppTypography::labelLarge.withWeight(700), tone), 1);
    // Cards and gaps grow side by side: each card added below needs its gap in the same place of
    // the other list, or the spacing shifts.
    QList<QWidget*> cards{new SurfaceCard(status, QMargins())};
    QList<int> gaps{0};
    if (!enabled_) {
        cards << cardRow(
            QStringLiteral("启用生物识别"), QStringLiteral("设置生物识别解锁（如指纹、面容）"), 0,
            [this] { openBiometricSettings(); },
            [&](SettingsRowOptions& o) {
                o.leading = new IconView(icons::fingerprint, 24, ColorRef(&AppPalette::success));
            });
        // One action card, one gap; the branch for an enabled vault adds two of each.
        gaps << 16;
    } else {
        cards << cardRow(
            QStringLiteral("测试生物识别"), QStringLiteral("验证生物识别功能是否正常工作"), 0,
            [this] { testBiometrics(); },
            [&](SettingsRowOptions& o) {
                o.leading = new IconView(icons::fingerprint, 24, ColorRef(&AppPalette::success));
            });
        cards << cardRow(
            QStringLiteral("关闭生物识别"), QStringLiteral("清除生物识别设置，恢复密码登录"), 0,
            [this] { confirmDisableBiometrics(); },
            [&](SettingsRowOptions& o) {
                o.leading = new IconView(icons::disabledByDefault, 24, ColorRef(&AppPalette::error));
            });
        gaps << 16 << 8;
    }
    cards << noteCard(QStringLiteral("使用说明"),
                      QStringLiteral("生物识别解锁支持指纹、面容等系统生物识别方式。\n如需更换"
                                     "生物识别类型，请在系统设置中操作。"));
    gaps << 16;
    body_->showBody(scrollingColumn(cards, gaps));
}

// Serves the first display as well as each refresh after a change. The loading panel replaces the
// cards at once, so their actions cannot be pressed while the state is being read.
QCoro::Task<void> BiometricManagementPage::loadBiometricStatus()
{
    const QPointer<BiometricManagementPage> self(this);
    loading_ = true;
    rebuild();
    bool enabled = false;
    try {
        enabled = co_await biometrics_.isBiometricEnabled(vaultId_);
    } catch (...) {
        // A state that cannot be read is shown as not enabled, so the page offers switching on
        // instead of testing and switching off.
        enabled = false;
    }
    if (!self)
        co_return;
    enabled_ = enabled;
    loading_ = false;
    rebuild();
}

void BiometricManagementPage::openBiometricSettings()
{
    auto* settings = new BiometricSettingsPage(vaultId_);
    const QPointer<BiometricManagementPage> self(this);
    connect(settings, &BiometricSettingsPage::closedWith, this, [self](bool switchedOn) {
        // Leaving the settings page with false keeps the present display; only a successful
        // switch-on makes a new read necessary.
        if (self && switchedOn)
            self->loadBiometricStatus();
    });
    pushPage(this, settings);
}

// A trial run that changes neither the flags nor the stored setting from here. An exception is
// shown with its reason, a plain false as a failed check without one.
QCoro::Task<void> BiometricManagementPage::testBiometrics()
{
    const QPointer<BiometricManagementPage> self(this);
    QString failure;
    bool passed = false;
    try {
        passed = co_await biometrics_.authenticateForVault(vaultId_);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        settingsSnack(this, QStringLiteral("验证失败: ") + failure, ColorRef(&AppPalette::error));
    else if (passed)
        settingsSnack(this, QStringLiteral("生物识别验证成功"), ColorRef(&AppPalette::success));
    else
        settingsSnack(this, QStringLiteral("生物识别验证失败"), ColorRef(&AppPalette::error));
}

QCoro::Task<void> BiometricManagementPage::confirmDisableBiometrics()
{
    const QPointer<BiometricManagementPage> self(this);
    ConfirmOptions options;
    options.title = QStringLiteral("关闭生物识别");
    options.text = QStringLiteral("确定要关闭生物识别解锁吗？关闭后需要重新设置。");
    options.yesLabel = QStringLiteral("关闭");
    options.destructive = true;
    const bool confirmed = co_await askConfirm(this, options);
    // Destroying the page while the question is open and answering no both end here, before
    // anything is changed.
    if (!self || !confirmed)
        co_return;
    co_await biometrics_.disableBiometricUnlock(vaultId_);
    if (!self)
        co_return;
    // The state is read again instead of just clearing the flag, so the cards show what the
    // service now says. The message follows once they are in place, after another check because
    // the page may have gone during the reload.
    co_await loadBiometricStatus();
    if (self)
        settingsSnack(this, QStringLiteral("生物识别已关闭"), ColorRef(&AppPalette::warning));
}

BiometricSettingsPage::BiometricSettingsPage(qint64 vaultId, QWidget* parent) : QWidget(parent), vaultId_(vaultId)
{
    setObjectName(QStringLiteral("BiometricSettingsPage"));
    body_ = new SwappingBody;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageFrameOptions options = pageOptions(QStringLiteral("生物识别设置"));
    // The frame's back action goes through close as well, so the listener hears of this way out
    // too.
    options.backAction = [this] { close(false); };
    layout->addWidget(new PageFrame(body_, std::move(options)));
    rebuild();
    loadBiometricSettings();
}

// The signal goes out before the page is closed, so the listener is told while the page still
// exists. The flag is true only after a successful switch-on.
void BiometricSettingsPage::close(bool switchedOn)
{
    emit closedWith(switchedOn);
    closePage(this);
}

// The order of the cases matters: support is known only after loading, and the switch is built
// only on a device that has it. In the first two cases toggle_ stays null.
void BiometricSettingsPage::rebuild()
{
    toggle_ = nullptr;
    if (loading_) {
        body_->showBody(new LoadingPanel);
        return;
    }
    if (!supported_) {
        auto* back = new QPushButton(QStringLiteral("返回"));
        styleSecondaryButton(back);
        connect(back, &QAbstractButton::clicked, this, [this] { close(false); });
        body_->showBody(new MessagePanel(QStringLiteral("设备不支持生物识别"),
                                         QStringLiteral("您的设备不支持生物识别功能，无法使用指纹或面容解锁。"),
                                         icons::security, back));
        return;
    }
    toggle_ = new ToggleSwitch(enabled_);
    connect(toggle_, &QAbstractButton::clicked, this, [this](bool on) { toggleBiometricUnlock(on); });
    QList<QWidget*> cards{cardRow(QStringLiteral("启用生物识别解锁"),
                                  QStringLiteral("支持指纹、面容等系统生物识别方式"), 0, {},
                                  [&](SettingsRowOptions& o) {
                                      o.leading = new IconView(icons::fingerprint, 24, ColorRef(&AppPalette::primary));
                                      o.trailing = toggle_;
                                  })};
    cards << noteCard(QStringLiteral("说明"), QStringLiteral("启用后可使用系统生物识别（如指纹、面容）进行解锁。\n如需"
                                                             "更换生物识别类型，请在系统设置中操作。"));
    // The explanation sits 24 below the switch card; the leading 0 only fills the unused first
    // place.
    body_->showBody(scrollingColumn(cards, {0, 24}));
}

QCoro::Task<void> BiometricSettingsPage::loadBiometricSettings()
{
    const QPointer<BiometricSettingsPage> self(this);
    loading_ = true;
    rebuild();
    bool supported = false;
    bool enabled = false;
    try {
        const bool available = co_await biometrics_.biometricsAvailable();
        const bool device = co_await biometrics_.deviceSupportsAuthentication();
        enabled = co_await biometrics_.isBiometricEnabled(vaultId_);
        // Both answers must be yes: a device that supports authentication but has no biometrics
        // available still gets the panel for unsupported devices.
        supported = available && device;
    } catch (...) {
        // An exception from any of the three queries discards the answers already received, so the
        // page shows the unsupported panel and not a switch in an uncertain position.
        supported = false;
        enabled = false;
    }
    if (!self)
        co_return;
    supported_ = supported;
    enabled_ = enabled;
    loading_ = false;
    rebuild();
}

// Replaces the switch with the loading panel before any work starts, so a second press cannot come
// in during the save. Both directions then end in a reload, which builds a new switch from the
// state the service reports.
QCoro::Task<void> BiometricSettingsPage::toggleBiometricUnlock(bool on)
{
    const QPointer<BiometricSettingsPage> self(this);
    loading_ = true;
    rebuild();
    // Only the switch-on path assigns this; the test at the end looks at on first, so the starting
    // value never closes the page after a switch-off.
    bool saved = true;
    if (on) {
        saved = co_await biometrics_.saveBiometricType(vaultId_);
        if (!self)
            co_return;
        // What the store really did is said; a switch that did not stick does not
        // close.
        if (saved)
            settingsSnack(this, QStringLiteral("已启用生物识别解锁"), ColorRef(&AppPalette::success));
        else
            settingsSnack(this, QStringLiteral("启用生物识别解锁失败"), ColorRef(&AppPalette::error));
    } else {
        co_await biometrics_.disableBiometricUnlock(vaultId_);
        if (!self)
            co_return;
        settingsSnack(this, QStringLiteral("已关闭生物识别解锁"), ColorRef(&AppPalette::warning));
    }
    co_await loadBiometricSettings();
    // Only a stored switch-on closes the page and tells the management page to reload. With on =
    // true and saved = false the page stays open and shows the reloaded state; after a switch-off
    // it stays open as well.
    if (self && on && saved)
        close(true);
}

}  // namespace tamsora
