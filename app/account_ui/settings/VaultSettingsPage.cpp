/*
 * Lets the user sync, lock, export, import or delete the current vault and choose the auto-lock
 * and clipboard rules. The page mirrors the states of the AppContext: their change signals refresh
 * the drop-downs and replace the sync row, while choices are written back to the states. Deleting
 * is split in two: DeleteVaultDialog checks the name and master password and performs the
 * deletion, and the page navigates to the vault route only when the dialog was accepted. Every
 * wait is followed by a QPointer test, as the page or dialog may be gone by then.
 */
#include "account_ui/settings/VaultSettingsPage.h"

#include "account_ui/settings/BiometricPages.h"
#include "account_ui/settings/SettingsParts.h"
#include "core/clipboard/ClipboardClearState.h"
#include "core/state/AppContext.h"
#include "core/state/AutoLockState.h"
#include "core/state/ItemListState.h"
#include "core/state/VaultListState.h"
#include "core/state/VaultLock.h"
#include "core/vault/VaultRecord.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "shell/app/VaultTransfer.h"
#include "shell/design/AppIcons.h"
#include "shell/design/DialogAwait.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"
#include "shell/design/PageStack.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/Settings.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamsora {

namespace {

// The order is the order of the drop-down positions: position 3, for example, stores oneHour.
// showOptions() goes the other way through sessionTimeoutOptionIndex(), so both orders must agree.
constexpr SessionTimeoutOption kTimeoutOptions[] = {
    SessionTimeoutOption::oneMinute, SessionTimeoutOption::tenMinutes, SessionTimeoutOption::thirtyMinutes,
    SessionTimeoutOption::oneHour,   SessionTimeoutOption::fourHours,  SessionTimeoutOption::never,
    SessionTimeoutOption::onRestart};
// Same rule as above, here with clipboardClearOptionIndex(); position 0 stands for never.
constexpr ClipboardClearOption kClipboardOptions[] = {ClipboardClearOption::never, ClipboardClearOption::tenSeconds,
                                                      ClipboardClearOption::thirtySeconds,
                                                      ClipboardClearOption::oneMinute};

// The 40 x 40 box with a centred 20 x 20 progress indicator of stroke 2.
QWidget* syncingBox()
{
    auto* box = new QWidget;
    box->setFixedSize(40, 40);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(busySpinner(ColorRef(&AppPalette::primary)), 0, Qt::AlignCenter);
    return box;
}

// The warning box on errorContainer with radius 8.
class WarningBox : public RoundedSurface {
public:
    WarningBox() : RoundedSurface(&AppPalette::errorContainer, 8)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(8);
        row->addWidget(new IconView(icons::warningRounded, 20, ColorRef(&AppPalette::onErrorContainer)), 0,
                       Qt::AlignTop);
        auto* text = new TextLabel(QStringLiteral("删除后无法恢复！请确保您已备份重要数据。"),
                                   AppTypography::bodyMedium, ColorRef(&AppPalette::onErrorContainer));
        text->setWordWrap(true);
        row->addWidget(text, 1);
    }
};

}  // namespace

// Counts full periods of 24 hours, not calendar days. A sync at 23:50 viewed at 00:10 is 1,200,000
// ms old, which divides to 0, so only the time is shown; after 25 hours the quotient is 1 and the
// date appears.
QString formatLastSyncTime(const QDateTime& moment, const QDateTime& now)
{
    const QDateTime local = moment.toLocalTime();
    const qint64 days = local.msecsTo(now) / 86'400'000;
    if (days != 0)
        return local.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return local.toString(QStringLiteral("HH:mm:ss"));
}

// The platform decides only the default; a caller can set the field before passing the options on.
VaultSettingsOptions::VaultSettingsOptions() : showBiometrics(isHarmonyOs()) {}

VaultSettingsPage::VaultSettingsPage(AppContext* context, VaultSettingsOptions options, QWidget* parent)
    : QWidget(parent), context_(context ? context : appNavigatorKey().currentContext())
{
    setObjectName(QStringLiteral("VaultSettingsPage"));
    auto* frame = new VaultSettingsFrame;

    // The sync row is replaced again and again, so it gets a container of its own and the section
    // around it stays untouched. syncHolder_ must exist before the first rebuildSyncRow().
    auto* syncRows = new QWidget;
    syncHolder_ = new QVBoxLayout(syncRows);
    syncHolder_->setContentsMargins(0, 0, 0, 0);
    frame->addSection(new SettingsSection(QStringLiteral("同步"), icons::syncRounded, {syncRows}));
    rebuildSyncRow();

    QStringList timeoutLabels, clipboardLabels;
    for (SessionTimeoutOption option : kTimeoutOptions)
        timeoutLabels << sessionTimeoutOptionLabel(option);
    for (ClipboardClearOption option : kClipboardOptions)
        clipboardLabels << clipboardClearOptionLabel(option);
    // The drop-down callbacks capture these pointers. When a state is missing the control is still
    // shown, but a choice has no effect.
    AutoLockState* autoLock = context_ ? context_->autoLockState : nullptr;
    ClipboardClearState* clipboard = context_ ? context_->clipboardClearState : nullptr;
    // Position 0 is only a start value that showOptions() corrects further down. The range check
    // protects the array access from a position outside the table, such as a negative one.
    timeout_ = new SettingsDropDown(timeoutLabels, 0, [autoLock](int position) {
        if (autoLock && position >= 0 && position < static_cast<int>(std::size(kTimeoutOptions)))
            autoLock->setSessionTimeout(kTimeoutOptions[position]);
    });
    clipboard_ = new SettingsDropDown(clipboardLabels, 0, [clipboard](int position) {
        if (clipboard && position >= 0 && position < static_cast<int>(std::size(kClipboardOptions)))
            clipboard->setClipboardClearOption(kClipboardOptions[position]);
    });
    auto* security = new SettingsSection(QStringLiteral("安全设置"), icons::shieldOutlined);
    if (options.showBiometrics)
        security->addRow(settingsRow(QStringLiteral("生物识别管理"), QStringLiteral("管理指纹/面容识别登录设置"),
                                     icons::fingerprintRounded, [this] { openBiometricManagement(); }));
    security->addRow(settingsRow(QStringLiteral("会话超时"), QStringLiteral("自动锁定保险库的等待时间"),
                                 icons::timerOutlined, {}, [&](SettingsRowOptions& o) { o.trailing = timeout_; }));
    security->addRow(settingsRow(QStringLiteral("清除剪贴板规则"), QStringLiteral("复制密码后自动清理剪贴板"),
                                 icons::contentPasteOutlined, {},
                                 [&](SettingsRowOptions& o) { o.trailing = clipboard_; }));
    frame->addSpacing(16);
    frame->addSection(security);

    frame->addSpacing(16);
    frame->addSection(
        new SettingsSection(QStringLiteral("导入导出"), icons::importExportRounded,
                            {settingsRow(QStringLiteral("导出密码库"), QStringLiteral("保存保险库数据备份"),
                                         icons::fileUploadOutlined, [this] { exportVault(); }),
                             settingsRow(QStringLiteral("导入项目"), QStringLiteral("从其他密码管理器导入数据"),
                                         icons::fileDownloadOutlined, [this] { importItems(); })}));
    frame->addSpacing(16);
    frame->addSection(
        new SettingsSection(QStringLiteral("访问控制"), icons::lockOutlineRounded,
                            {settingsRow(QStringLiteral("退出当前保险库"), QStringLiteral("返回保险库选择页面"),
                                         icons::lockOutlineRounded, [this] { exitCurrentVault(); })}));
    frame->addSpacing(16);
    frame->addSection(new SettingsSection(
        QStringLiteral("危险操作"), icons::warningAmberRounded,
        {settingsRow(
            QStringLiteral("删除保险库"), QStringLiteral("删除后无法恢复，请谨慎操作"), icons::deleteForeverRounded,
            [this] { confirmDeleteVault(); }, [&](SettingsRowOptions& o) { o.destructive = true; })}));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    // Needs both drop-downs to exist. From then on the change signals keep them in step with the
    // states.
    showOptions();
    if (autoLock)
        connect(autoLock, &AutoLockState::changed, this, &VaultSettingsPage::showOptions);
    if (clipboard)
        connect(clipboard, &ClipboardClearState::changed, this, &VaultSettingsPage::showOptions);
    // A refresh started elsewhere also moves the last sync time, so the row follows the item list
    // and not just its own button.
    if (context_ && context_->itemListState)
        connect(context_->itemListState, &ItemListState::changed, this, &VaultSettingsPage::rebuildSyncRow);
}

SettingsRow* VaultSettingsPage::row(const QString& title) const
{
    // Matches the visible title exactly and gives null when there is no such row, as for the
    // biometrics row when that option is off.
    for (SettingsRow* r : findChildren<SettingsRow*>())
        if (r->titleLabel()->text() == title)
            return r;
    return nullptr;
}

// The states are the source of truth: the controls are set from them, so a value changed elsewhere
// shows up here too. A missing state leaves its drop-down as it is.
void VaultSettingsPage::showOptions()
{
    if (context_ && context_->autoLockState)
        timeout_->showPosition(sessionTimeoutOptionIndex(context_->autoLockState->sessionTimeout()));
    if (context_ && context_->clipboardClearState)
        clipboard_->showPosition(clipboardClearOptionIndex(context_->clipboardClearState->clipboardClearOption()));
}

void VaultSettingsPage::rebuildSyncRow()
{
    const ItemListState* items = context_ ? context_->itemListState : nullptr;
    // No item list and a list that was never refreshed both read as not yet synced.
    const std::optional<QDateTime> last = items ? items->lastRefreshAt() : std::nullopt;
    const QString subtitle =
        last ? QStringLiteral("上次同步：") + formatLastSyncTime(*last) : QStringLiteral("尚未同步");
    SettingsRowOptions options = rowOptions(QStringLiteral("立即同步保险库数据"), subtitle, icons::syncRounded);
    options.showChevron = false;
    // The busy row is disabled and gets no tap action. Since this depends on syncing_, a change
    // signal during a sync rebuilds the row with its spinner still in place.
    if (syncing_) {
        options.leading = syncingBox();
        options.enabled = false;
    } else {
        options.onTap = [this] { syncVaultNow(); };
    }
    auto* next = new SettingsRow(std::move(options));
    // A tap on the old row runs syncVaultNow(), which calls this method while the old row's
    // handler is still on the stack. Deleting the row at once would destroy the callback that is
    // running, so deletion waits for the event loop.
    if (syncRow_)
        syncRow_->deleteLater();
    syncRow_ = next;
    syncHolder_->addWidget(syncRow_);
}

QCoro::Task<void> VaultSettingsPage::syncVaultNow()
{
    ItemListState* items = context_ ? context_->itemListState : nullptr;
    // Checked before the first wait, so a second call during a sync returns without starting
    // another.
    if (syncing_ || !items)
        co_return;
    const QPointer<VaultSettingsPage> self(this);
    syncing_ = true;
    rebuildSyncRow();
    QString failure;
    try {
        // refreshItems() reports failure as a text, with empty meaning success. An exception is
        // turned into the same form, so one test below covers both.
        failure = co_await items->refreshItems(false);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // The refresh can outlast the page, for instance when the sheet closes meanwhile.
    if (!self)
        co_return;
    if (failure.isEmpty())
        settingsSnack(this, QStringLiteral("同步完成"));
    else
        settingsSnack(this, QStringLiteral("同步失败: ") + failure, ColorRef(&AppPalette::error));
    // Must be cleared before the rebuild, which reads it to choose between the spinner and the
    // tappable row.
    syncing_ = false;
    rebuildSyncRow();
}

void VaultSettingsPage::exitCurrentVault()
{
    // Locking comes first and does not depend on the navigation: without a navigator, or when the
    // route change fails, the vault has still been told to lock. Clearing the routes can close the
    // sheet around this page, so no member is used after it.
    lockVault(context_);
    if (auto navigator = appNavigatorKey().navigator())
        if (auto failure = navigator->navigateAndClear(kVaultRoute))
            logError(QStringLiteral("返回保险库页面失败: ") + *failure);
}

QCoro::Task<void> VaultSettingsPage::confirmDeleteVault()
{
    const QPointer<VaultSettingsPage> self(this);
    // The dialog is opened over this page and can disappear during the wait, so it is held by a
    // QPointer and tested before deleteLater().
    QPointer<DeleteVaultDialog> dialog = new DeleteVaultDialog(this, context_);
    const int result = co_await openAndAwait(dialog);
    if (dialog)
        dialog->deleteLater();
    // Accepted is set only after the vault was deleted, so a cancelled dialog leaves the page
    // where it is.
    if (!self || result != QDialog::Accepted)
        co_return;
    if (auto navigator = appNavigatorKey().navigator())
        if (auto failure = navigator->navigateAndClear(kVaultRoute))
            logError(QStringLiteral("返回保险库页面失败: ") + *failure);
}

void VaultSettingsPage::openBiometricManagement()
{
    // The page for biometrics works on one vault id, so without a current vault a hint is shown
    // instead of an empty page.
    const std::optional<VaultRecord> vault = currentVault();
    if (!vault) {
        settingsSnack(this, QStringLiteral("请先登录保险库"), ColorRef(&AppPalette::info));
        return;
    }
    pushPage(this, new BiometricManagementPage(vault->id));
}

void VaultSettingsPage::exportVault()
{
    // A false result means that the flow did not start; only then does this page show a message of
    // its own.
    if (!startExportFlow(this))
        settingsSnack(this, QStringLiteral("导出功能暂不可用"));
}

void VaultSettingsPage::importItems()
{
    if (!startImportFlow(this))
        settingsSnack(this, QStringLiteral("导入功能暂不可用"));
}

DeleteVaultDialog::DeleteVaultDialog(QWidget* context, AppContext* appContext)
    : OverlayDialog(context, 440, false), context_(appContext ? appContext : appNavigatorKey().currentContext())
{
    setObjectName(QStringLiteral("DeleteVaultDialog"));
    setWindowTitle(QStringLiteral("删除保险库"));
    QVBoxLayout* column = contentLayout();
    column->setSpacing(16);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(new IconView(icons::warningAmberRounded, 24, ColorRef(&AppPalette::error)));
    title->addWidget(new TextLabel(QStringLiteral("删除保险库"), AppTypography::titleMedium), 1);
    column->addLayout(title);
    column->addWidget(new WarningBox);
    name_ = new LabeledTextField(QStringLiteral("保险库名称"), QStringLiteral("请输入保险库名称以确认"));
    column->addWidget(name_);
    password_ = new PasswordField(QStringLiteral("主密码"), QStringLiteral("请输入保险库主密码"));
    password_->setAutofillHint(QStringLiteral("password"));
    password_->setInputAction(PasswordField::InputAction::done);
    column->addWidget(password_);
    error_ = new TextLabel(QString(), AppTypography::bodyMedium, ColorRef(&AppPalette::error));
    error_->setWordWrap(true);
    // A hidden label takes no room in the layout, so the dialog has no gap while there is no
    // error.
    error_->hide();
    column->addWidget(error_);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("取消"));
    applyButtonStyle(cancel_, [](const AppPalette& p) { return compactTextButtonStyle(p); });
    delete_ = new QPushButton(QStringLiteral("删除"));
    styleDangerButton(delete_);
    delete_->setMinimumWidth(88);
    actions->addWidget(cancel_);
    actions->addWidget(delete_);
    column->addLayout(actions);

    connect(cancel_, &QAbstractButton::clicked, this, &DeleteVaultDialog::reject);
    connect(delete_, &QAbstractButton::clicked, this, [this] { submitDeleteVault(); });
    // Return in the password field does the same as the delete button, so the busy test in
    // submitDeleteVault() has to cover both ways in.
    connect(password_, &AppTextField::submitted, this, [this] { submitDeleteVault(); });
}

// isHidden() looks at the label's own state; isVisible() would also be false whenever the dialog
// itself is not on screen.
QString DeleteVaultDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void DeleteVaultDialog::setBusy(bool busy)
{
    busy_ = busy;
    // Cancel is disabled as well, so the button cannot dismiss the dialog while the check or the
    // deletion is running.
    cancel_->setEnabled(!busy);
    setButtonBusy(delete_, busy);
}

void DeleteVaultDialog::setError(const QString& text)
{
    error_->setText(text);
    // An empty text both clears and hides the label, which is how callers remove an earlier error.
    error_->setVisible(!text.isEmpty());
}

QCoro::Task<void> DeleteVaultDialog::submitDeleteVault()
{
    if (busy_)
        co_return;
    const QString name = name_->text().trimmed();
    const QString password = password_->text().trimmed();
    // The cheap checks run in order and return before the busy state is set, so each failure
    // leaves the dialog ready for new input.
    if (name.isEmpty() || password.isEmpty()) {
        setError(QStringLiteral("请填写保险库名称和主密码"));
        co_return;
    }
    const std::optional<VaultRecord> vault = currentVault();
    VaultListState* vaults = context_ ? context_->vaultListState : nullptr;
    if (!vault || !vaults) {
        setError(QStringLiteral("未找到当前保险库"));
        co_return;
    }
    // Outer spaces are ignored on both sides, so " Home " matches a vault named "Home", but "home"
    // does not, as the comparison is case-sensitive.
    if (name != vault->name.trimmed()) {
        setError(QStringLiteral("保险库名称不正确"));
        co_return;
    }
    // The key derivation takes a while: busy from here, so the dialog cannot be
    // pressed twice.
    setBusy(true);
    setError(QString());
    const QPointer<DeleteVaultDialog> self(this);
    bool matches = false;
    QString failure;
    try {
        matches = co_await vaults->verifyVaultPassword(*vault, password);
    } catch (...) {
        // The qualification is needed: inside this class the plain name errorText finds the member
        // without parameters and hides the free function.
        failure = tamsora::errorText(std::current_exception());
    }
    if (!self)
        co_return;
    // A wrong password and an exception during the check give the same text. Past this point
    // `failure` is known to be empty, so the deletion below can use it again.
    if (!failure.isEmpty() || !matches) {
        setError(QStringLiteral("主密码错误"));
        setBusy(false);
        co_return;
    }
    bool deleted = false;
    try {
        // Started only once the password has matched. An exception is stored as text and handled
        // together with a false result.
        deleted = co_await deleteCurrentVault(context_);
    } catch (...) {
        failure = tamsora::errorText(std::current_exception());
    }
    // Deleting the vault can remove the screen beneath and this dialog with it, so the members are
    // off limits until this test has passed.
    if (!self)
        co_return;
    if (deleted) {
        setBusy(false);
        // Ends the wait in confirmDeleteVault() with Accepted, which makes the page leave for the
        // vault route.
        accept();
        co_return;
    }
    // `failure` is empty when the deletion returned false without throwing; the text then comes
    // without a reason. The dialog stays open for another try.
    setError(failure.isEmpty() ? QStringLiteral("删除保险库失败") : QStringLiteral("删除保险库失败: ") + failure);
    setBusy(false);
}

}  // namespace tamsora
