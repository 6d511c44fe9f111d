#include "vault_ui/gate/VaultGateScreen.h"

#include "core/biometric/BiometricUnlock.h"
#include "core/crypto/SrpClient.h"
#include "core/state/AppContext.h"
#include "core/state/SignOut.h"
#include "core/state/UserState.h"
#include "core/state/VaultListState.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"
#include "shell/app/Navigator.h"
#include "shell/design/AppIcons.h"
#include "shell/design/AppTypography.h"
#include "shell/design/ConfirmDialog.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/DialogAwait.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"
#include "shell/design/Panels.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"
#include "shell/design/UiKit.h"
#include "vault_ui/gate/CreateVaultForm.h"
#include "vault_ui/gate/VaultGateParts.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace tamsora {

namespace {

// The gate's questions: dismissing one counts as no.
QCoro::Task<bool> ask(QWidget* parent, QString title, QString text, QString no, QString yes, bool danger)
{
    // Named before the co_await (see the coroutine traps in api/ApiCallTask.h).
    ConfirmOptions options{std::move(title), std::move(text), std::move(no), std::move(yes), danger};
    co_return co_await askConfirm(parent, std::move(options));
}

void styleChooser(QComboBox* chooser)
{
    const AppPalette& pal = paletteOf();
    chooser->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
                       " padding: 0 16px; min-height: 48px; font-size: 16px; }"
                       "QComboBox::drop-down { border: none; width: 40px; }"
                       "QComboBox::down-arrow { image: none; width: 0; height: 0; }"
                       "QComboBox QAbstractItemView { background: %1; color: %2;"
                       " selection-background-color: %4; selection-color: %2; }")
            .arg(cssColor(pal.backgroundCard), cssColor(pal.textPrimary), cssColor(pal.border),
                 cssColor(pal.primarySubtle)));
}

}  // namespace

VaultGateScreen::VaultGateScreen(AppContext* context, QWidget* parent)
    : QWidget(parent), context_(context ? context : appNavigatorKey().currentContext())
{
    vaultList_ = context_ ? context_->vaultListState : nullptr;
    setObjectName(QStringLiteral("/vault"));

    logOut_ = new IconButton(icons::logout, QStringLiteral("退出登录"));
    pages_ = new QStackedWidget;

    loadingPage_ = new LoadingPanel;
    errorPanel_ = new LoadErrorPanel(QStringLiteral("无法获取保险库列表，请检查网络后重试"), [this] {
        if (!reloading_)
            loadVaultsAndSelectLast();
    });

    // The forms sit centred in a scrolling column, 24 px from every side.
    auto scrolling = [](QWidget* form) {
        auto* area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        auto* inner = new QWidget;
        inner->setAttribute(Qt::WA_TranslucentBackground);
        auto* outer = new QVBoxLayout(inner);
        outer->setContentsMargins(24, 24, 24, 24);
        outer->addStretch(1);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        form->setMaximumWidth(440);
        form->setMinimumWidth(0);
        row->addWidget(form, 100);
        row->addStretch(1);
        outer->addLayout(row);
        outer->addStretch(1);
        area->setWidget(inner);
        area->viewport()->setAutoFillBackground(false);
        inner->setAutoFillBackground(false);
        return area;
    };

    // The unlock form.
    auto* unlockForm = new QWidget;
    auto* column = new QVBoxLayout(unlockForm);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    avatar_ = new VaultAvatar(24, 28.8, ColorRef(&AppPalette::primarySubtle), ColorRef(&AppPalette::primary));
    column->addWidget(avatar_, 0, Qt::AlignHCenter);
    avatarGap_ = new QWidget;
    avatarGap_->setFixedHeight(12);
    column->addWidget(avatarGap_);
    column->addWidget(new TextLabel(QStringLiteral("登录保险库"), AppTypography::headlineMedium), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    chooser_ = new QComboBox;
    chooser_->setAccessibleName(QStringLiteral("保险库"));
    styleChooser(chooser_);
    {
        // The style sheet hides the platform arrow; the catalogue's one takes its place.
        auto* arrowRow = new QHBoxLayout(chooser_);
        arrowRow->setContentsMargins(0, 0, 12, 0);
        arrowRow->addStretch(1);
        auto* arrow = new IconView(icons::keyboardArrowDownRounded, 24, ColorRef(&AppPalette::textSecondary));
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        arrowRow->addWidget(arrow, 0, Qt::AlignVCenter);
    }
    column->addWidget(chooser_);
    column->addSpacing(16);
    unlockPassword_ = new PasswordField(QStringLiteral("主密码"));
    unlockPassword_->setAutofillHint(QStringLiteral("password"));
    unlockPassword_->setInputAction(PasswordField::InputAction::done);
    column->addWidget(unlockPassword_);
    column->addSpacing(24);
    biometricButton_ = new QPushButton(QStringLiteral("使用生物识别登录"));
    biometricButton_->setIcon(AppIcons::icon(icons::fingerprint, ColorRef(&AppPalette::primary)));
    biometricButton_->setIconSize(QSize(20, 20));
    styleSecondaryButton(biometricButton_);
    column->addWidget(biometricButton_);
    biometricGap_ = new QWidget;
    biometricGap_->setFixedHeight(16);
    column->addWidget(biometricGap_);
    biometricButton_->hide();
    biometricGap_->hide();
    unlockButton_ = new ActionButton(QStringLiteral("登录"), QStringLiteral("登录中..."), true, icons::hourglassTop);
    unlockButton_->setMinimumHeight(48);
    column->addWidget(unlockButton_);
    verifyingGap_ = new QWidget;
    verifyingGap_->setFixedHeight(16);
    column->addWidget(verifyingGap_);
    verifying_ = new NoteBox(ColorRef(&AppPalette::primarySubtle), ColorRef(&AppPalette::primary).withOpacity(0.3),
                             QMargins(12, 8, 12, 8));
    auto* verifySpinner = new CircularProgress(16, 2, ColorRef(&AppPalette::primary));
    verifySpinner->setFixedSize(16, 16);
    verifying_->row()->addWidget(verifySpinner, 0, Qt::AlignVCenter);
    verifying_->row()->addWidget(
        new TextLabel(QStringLiteral("正在进行安全验证..."), AppTypography::bodyMedium, ColorRef(&AppPalette::primary)),
        1);
    column->addWidget(verifying_);
    verifyingGap_->hide();
    verifying_->hide();
    column->addSpacing(24);
    createLink_ = new QPushButton(QStringLiteral("创建保险库"));
    styleTextButton(createLink_);
    createLink_->setCursor(Qt::PointingHandCursor);
    column->addWidget(createLink_, 0, Qt::AlignHCenter);

    createForm_ = new CreateVaultForm;

    unlockPage_ = scrolling(unlockForm);
    createPage_ = scrolling(createForm_);
    pages_->addWidget(loadingPage_);
    pages_->addWidget(errorPanel_);
    pages_->addWidget(unlockPage_);
    pages_->addWidget(createPage_);

    PageFrameOptions options;
    options.title = QStringLiteral("保险库");
    options.actions = {logOut_};
    options.padding = QMargins();
    options.constrainWidth = false;
    frame_ = new PageFrame(pages_, options);
    if (frame_->topBar())
        frame_->topBar()->backButton()->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    connect(logOut_, &QAbstractButton::clicked, this, [this] { confirmAndLogOut(); });
    connect(chooser_, &QComboBox::activated, this, [this](int index) {
        if (vaultList_ && index >= 0 && index < vaultList_->vaults().size())
            selectVault(vaultList_->vaults().at(index));
    });
    connect(unlockButton_, &QPushButton::clicked, this, [this] { unlockWithMasterPassword(); });
    connect(unlockPassword_, &AppTextField::submitted, this, [this] { unlockWithMasterPassword(); });
    connect(unlockPassword_, &PasswordField::obscuredChanged, this, [this](bool hidden) {
        unlockHidden_ = hidden;
        unlockPassword_->setObscured(unlockHidden_);
    });
    connect(biometricButton_, &QPushButton::clicked, this, [this] { unlockWithBiometrics(); });
    connect(createLink_, &QPushButton::clicked, this, [this] { showCreateForm(true); });
    connect(createForm_, &CreateVaultForm::submitRequested, this, [this] { submitCreateVault(); });
    connect(createForm_, &CreateVaultForm::backRequested, this, [this] { showCreateForm(false); });
    connect(&currentTheme(), &CurrentTheme::changed, this, [this] { styleChooser(chooser_); });
    if (vaultList_)
        connect(vaultList_, &VaultListState::changed, this, &VaultGateScreen::rebuild);

    rebuild();
    loadVaultsAndSelectLast();
    if (context_ && context_->userState)
        context_->userState->fetchUserInfo();
}

VaultGateScreen::~VaultGateScreen() = default;

VaultGateScreen::Page VaultGateScreen::page() const
{
    QWidget* current = pages_->currentWidget();
    if (current == errorPanel_)
        return Page::loadError;
    if (current == unlockPage_)
        return Page::unlock;
    if (current == createPage_)
        return Page::create;
    return Page::loading;
}

QCoro::Task<void> VaultGateScreen::loadVaultsAndSelectLast()
{
    const QPointer<VaultGateScreen> self(this);
    if (!vaultList_)
        co_return;
    reloading_ = true;
    rebuild();
    const std::optional<qint64> lastId = co_await readLastVaultId(vaultList_->store());
    if (!self)
        co_return;
    lastVaultId_ = lastId;
    lastIdRead_ = true;
    rebuild();
    QPointer<VaultListState> list = vaultList_;
    if (!list)
        co_return;
    co_await list->loadVaults();
    if (!self)
        co_return;
    reloading_ = false;
    if (vaultList_)
        autoSelectVault(vaultList_->vaults());
    rebuild();
}

void VaultGateScreen::autoSelectVault(const QList<VaultRecord>& vaults)
{
    if (vaults.isEmpty() || autoSelected_)
        return;
    autoSelected_ = true;
    const VaultRecord* taken = nullptr;
    if (lastVaultId_)
        for (const VaultRecord& vault : vaults)
            if (vault.id == *lastVaultId_) {
                taken = &vault;
                break;
            }
    if (!taken)
        for (const VaultRecord& vault : vaults)
            if (vault.isDefault == 1) {
                taken = &vault;
                break;
            }
    if (!taken)
        taken = &*std::max_element(vaults.begin(), vaults.end(), [](const VaultRecord& a, const VaultRecord& b) {
            return a.createdAt < b.createdAt;
        });
    selected_ = *taken;
}

void VaultGateScreen::selectVault(const VaultRecord& vault)
{
    selected_ = vault;
    lastVaultId_ = vault.id;
    rememberLastVault(vault.id, vaultList_ ? vaultList_->store() : nullptr);
    rebuild();
}

void VaultGateScreen::rebuild()
{
    const QList<VaultRecord> vaults = vaultList_ ? vaultList_->vaults() : QList<VaultRecord>();
    // A retry after a failed fetch shows the progress, not the old failure.
    const bool loading =
        !vaultList_ || vaultList_->isLoading() || (reloading_ && vaults.isEmpty() && vaultList_->lastFetchFailed());
    logOut_->setVisible(!loading);
    if (loading) {
        pages_->setCurrentWidget(loadingPage_);
        return;
    }
    // The preselection waits for the stored last vault, so that a list held from before
    // does not preselect another one first.
    if (!vaults.isEmpty() && lastIdRead_) {
        if (!autoSelected_) {
            autoSelectVault(vaults);
        } else if (selected_ && std::none_of(vaults.begin(), vaults.end(), [&](const VaultRecord& v) {
                       return v.id == selected_->id;
                   })) {
            autoSelected_ = false;
            autoSelectVault(vaults);
        }
    }
    // A failed fetch with nothing held is not an empty account: offer a retry instead of the
    // create form.
    if (vaults.isEmpty() && vaultList_->lastFetchFailed()) {
        pages_->setCurrentWidget(errorPanel_);
        return;
    }
    if (vaults.isEmpty() || createFormShown_) {
        createForm_->setBackVisible(!vaults.isEmpty());
        showPage(createPage_, createForm_->nameField());
        return;
    }

    const QSignalBlocker block(chooser_);
    chooser_->clear();
    int current = -1;
    for (int i = 0; i < vaults.size(); ++i) {
        chooser_->addItem(vaults.at(i).name);
        if (selected_ && vaults.at(i).id == selected_->id)
            current = i;
    }
    chooser_->setCurrentIndex(current);
    avatar_->setVisible(selected_.has_value());
    avatarGap_->setVisible(selected_.has_value());
    if (selected_)
        avatar_->setIconKey(selected_->icon);
    showPage(unlockPage_, unlockPassword_);
    refreshBiometricButton();
}

void VaultGateScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A screen that opens with nothing focused lets the user type at once.
    if (window()->focusWidget())
        return;
    if (pages_->currentWidget() == unlockPage_)
        focusFieldAtFault(unlockPassword_);
    else if (pages_->currentWidget() == createPage_)
        focusFieldAtFault(createForm_->nameField());
}

void VaultGateScreen::showPage(QWidget* page, QWidget* firstField)
{
    if (pages_->currentWidget() == page)
        return;
    // Hiding the page that holds the focus would pass it on to the next control of the
    // window (the sign-out icon); the page that opens gives it to its first field instead.
    QWidget* focused = window()->focusWidget();
    const bool focusWasHere = !focused || isAncestorOf(focused) || focused == this;
    pages_->setCurrentWidget(page);
    if (focusWasHere)
        focusFieldAtFault(firstField);
}

QCoro::Task<void> VaultGateScreen::refreshBiometricButton()
{
    const QPointer<VaultGateScreen> self(this);
    const quint64 check = ++biometricCheck_;
    bool enabled = false;
    if (selected_) {
        BiometricUnlock biometrics;
        enabled = co_await biometrics.isBiometricEnabled(selected_->id);
    }
    if (!self || check != biometricCheck_)
        co_return;
    biometricButton_->setVisible(enabled);
    biometricGap_->setVisible(enabled);
}

void VaultGateScreen::showCreateForm(bool shown)
{
    createFormShown_ = shown;
    rebuild();
}

void VaultGateScreen::setUnlocking(bool unlocking)
{
    unlocking_ = unlocking;
    unlockButton_->setBusy(unlocking);
    biometricButton_->setEnabled(!unlocking);
    verifyingGap_->setVisible(unlocking);
    verifying_->setVisible(unlocking);
}

void VaultGateScreen::setCreating(bool creating)
{
    creating_ = creating;
    createForm_->setCreating(creating);
}

void VaultGateScreen::openWorkspace()
{
    const auto navigator = appNavigatorKey().navigator();
    if (!navigator) {
        logError(QStringLiteral("打开保险库失败: 没有可用的导航器"));
        return;
    }
    if (const std::optional<QString> failure = navigator->replaceTopWithWorkspace())
        logError(QStringLiteral("打开保险库失败: ") + *failure);
}

QCoro::Task<void> VaultGateScreen::unlockWithMasterPassword()
{
    if (unlocking_ || !selected_ || !vaultList_)
        co_return;
    const QPointer<VaultGateScreen> self(this);
    const VaultRecord vault = *selected_;
    const QString password = unlockPassword_->text().trimmed();
    if (password.isEmpty()) {
        showToast(this, QStringLiteral("请输入主密码"), ToastType::warn);
        focusFieldAtFault(unlockPassword_);
        co_return;
    }
    setUnlocking(true);
    bool wrongPassword = false;
    try {
        const QPointer<VaultListState> list = vaultList_;
        const VaultLoginResult result = co_await list->vaultLoginResult(vault, password);
        if (!self)
            co_return;
        if (result == VaultLoginResult::opened) {
            showToast(this, QStringLiteral("验证通过，登录成功！"), ToastType::success);
            BiometricUnlock biometrics;
            const bool first = co_await biometrics.isFirstLogin(vault.id);
            if (!self)
                co_return;
            // The vault the unlock started with: the selection may have moved meanwhile.
            if (first)
                co_await offerBiometricEnrolment(vault.id, password);
            else
                co_await refreshSealedPasswordIfEnabled(vault.id, password);
            if (!self)
                co_return;
            openWorkspace();
        } else if (result == VaultLoginResult::wrongPassword) {
            showToast(this, QStringLiteral("主密码错误"), ToastType::error);
            wrongPassword = true;
        } else {
            // The service could not be reached or refused: the password may well be right.
            showToast(this, vaultLoginFailureText(result), ToastType::error);
        }
    } catch (const std::exception& e) {
        if (self)
            showToast(this, QStringLiteral("SRP登录失败: ") + errorText(e), ToastType::error);
    }
    if (!self)
        co_return;
    setUnlocking(false);
    if (wrongPassword)
        focusFieldAtFault(unlockPassword_);
}

QCoro::Task<void> VaultGateScreen::offerBiometricEnrolment(qint64 vaultId, QString password)
{
    const QPointer<VaultGateScreen> self(this);
    BiometricUnlock biometrics;
    const bool available = co_await biometrics.biometricsAvailable();
    if (!self || !available)
        co_return;
    const bool supported = co_await biometrics.deviceSupportsAuthentication();
    if (!self || !supported)
        co_return;
    const QList<BiometricType> enrolled = co_await biometrics.enrolledBiometrics();
    if (!self || enrolled.isEmpty())
        co_return;
    const bool accepted = co_await ask(this, QStringLiteral("设置生物识别"),
                                       QStringLiteral("是否设置生物识别（如指纹、面容）来快速解锁应用？"),
                                       QStringLiteral("稍后设置"), QStringLiteral("立即设置"), false);
    if (!self || !accepted)
        co_return;
    const bool stored = co_await biometrics.storeSealedMasterPassword(password, vaultId);
    if (!stored)
        co_return;
    co_await biometrics.saveBiometricType(vaultId);
    co_await biometrics.markFirstLoginDone(vaultId);
    if (self)
        showToast(this, QStringLiteral("生物识别设置成功"), ToastType::success);
}

QCoro::Task<void> VaultGateScreen::refreshSealedPasswordIfEnabled(qint64 vaultId, QString password)
{
    BiometricUnlock biometrics;
    if (co_await biometrics.isBiometricEnabled(vaultId))
        co_await biometrics.storeSealedMasterPassword(password, vaultId);
}

QCoro::Task<void> VaultGateScreen::unlockWithBiometrics()
{
    if (unlocking_ || !selected_ || !vaultList_)
        co_return;
    const QPointer<VaultGateScreen> self(this);
    const VaultRecord vault = *selected_;
    setUnlocking(true);
    try {
        BiometricUnlock biometrics;
        const bool verified = co_await biometrics.authenticateForVault(vault.id);
        if (!self)
            co_return;
        if (!verified) {
            showToast(this, QStringLiteral("生物识别验证失败"), ToastType::error);
        } else {
            const std::optional<QString> password = co_await biometrics.readSealedMasterPassword(vault.id);
            if (!self)
                co_return;
            if (!password || password->isEmpty()) {
                showToast(this, QStringLiteral("无法获取主密码，请手动输入"), ToastType::error);
            } else {
                const QPointer<VaultListState> list = vaultList_;
                const VaultLoginResult result = co_await list->vaultLoginResult(vault, *password);
                if (!self)
                    co_return;
                if (result == VaultLoginResult::opened) {
                    showToast(this, QStringLiteral("生物识别验证成功，登录成功！"), ToastType::success);
                    openWorkspace();
                } else if (result == VaultLoginResult::wrongPassword) {
                    showToast(this, QStringLiteral("生物识别验证成功，但主密码不匹配"), ToastType::error);
                } else {
                    showToast(this, vaultLoginFailureText(result), ToastType::error);
                }
            }
        }
    } catch (const std::exception& e) {
        if (self)
            showToast(this, QStringLiteral("生物识别登录失败: ") + errorText(e), ToastType::error);
    }
    if (self)
        setUnlocking(false);
}

QCoro::Task<void> VaultGateScreen::submitCreateVault()
{
    if (creating_ || !vaultList_)
        co_return;
    const QPointer<VaultGateScreen> self(this);
    const QString name = createForm_->nameField()->text().trimmed();
    const QString password = createForm_->passwordField()->text().trimmed();
    const QString confirmation = createForm_->confirmationField()->text().trimmed();
    if (name.isEmpty() || password.isEmpty() || confirmation.isEmpty()) {
        showToast(this, QStringLiteral("请输入保险库名称和主密码"), ToastType::warn);
        focusFieldAtFault(name.isEmpty()       ? static_cast<QWidget*>(createForm_->nameField())
                          : password.isEmpty() ? createForm_->passwordField()
                                               : createForm_->confirmationField());
        co_return;
    }
    if (password != confirmation) {
        showToast(this, QStringLiteral("两次输入的主密码不一致"), ToastType::error);
        focusFieldAtFault(createForm_->confirmationField());
        co_return;
    }
    if (!isValidMasterPassword(password)) {
        showToast(this, QStringLiteral("主密码需8-24位，含大小写字母、数字和特殊符号"), ToastType::warn);
        focusFieldAtFault(createForm_->passwordField());
        co_return;
    }
    for (const VaultRecord& vault : vaultList_->vaults())
        if (vault.name == name) {
            showToast(this, QStringLiteral("已存在同名保险库，请更换名称"), ToastType::error);
            focusFieldAtFault(createForm_->nameField());
            co_return;
        }
    setCreating(true);
    try {
        const std::optional<VaultRecord> record = co_await newVaultRecord(name, createForm_->avatarKey(), password);
        if (!self)
            co_return;
        QString error;
        if (!record) {
            error = QStringLiteral("无法生成保险库密钥");
        } else {
            const QPointer<VaultListState> list = vaultList_;
            error = co_await list->createVault(*record);
            if (!self)
                co_return;
        }
        if (!error.isEmpty()) {
            showToast(this, QStringLiteral("创建失败: ") + error, ToastType::error);
        } else {
            showToast(this, QStringLiteral("创建成功"), ToastType::success);
            createForm_->reset();
            createFormShown_ = false;
            rebuild();
        }
    } catch (const std::exception& e) {
        if (self)
            showToast(this, QStringLiteral("创建失败: ") + errorText(e), ToastType::error);
    }
    if (self)
        setCreating(false);
}

QCoro::Task<void> VaultGateScreen::confirmAndLogOut()
{
    const QPointer<VaultGateScreen> self(this);
    const bool confirmed =
        co_await ask(this, QStringLiteral("确认退出"), QStringLiteral("确定要退出登录吗？退出后需要重新登录。"),
                     QStringLiteral("取消"), QStringLiteral("退出登录"), true);
    if (!self || !confirmed)
        co_return;
    try {
        QCoro::Task<void> loggingOut = logOutAndWait(context_);
        co_await std::move(loggingOut);
        if (!self)
            co_return;
        showToast(this, QStringLiteral("已退出登录"), ToastType::success);
        // The sign-in page takes the gate's place; routes below the gate stay.
        std::optional<QString> failure;
        if (const std::shared_ptr<RouteNavigator> shell = shellNavigator())
            failure = shell->replaceNamed(kLoginRouteName);
        else if (const auto navigator = appNavigatorKey().navigator())
            failure = navigator->navigateAndClear(kLoginRoute);
        else
            failure = QStringLiteral("没有可用的导航");
        if (failure)
            throw std::runtime_error(failure->toStdString());
    } catch (const std::exception& e) {
        if (self)
            showToast(this, QStringLiteral("退出登录失败: ") + errorText(e), ToastType::error);
    }
}

}  // namespace tamsora
