/*
 * Shows the signed-in account with its avatar and carries out the password change and the
 * sign-out. The account card redraws itself from UserState on every change signal, and the avatar
 * fetches its picture through the shared RemoteImages cache, matching replies by address. The
 * password page checks its fields, then awaits changeAccountPassword(), which seals both texts,
 * sends them and turns each outcome into an AccountStatus. The sheet can close and delete these
 * pages during a wait, so the asynchronous steps hold a QPointer to the page and test it before
 * touching the page again.
 */
#include "account_ui/settings/UserSettingsPage.h"

#include "account_ui/AccountPassword.h"
#include "account_ui/settings/LoginDevicesPage.h"
#include "account_ui/settings/SettingsParts.h"
#include "api/ApiClient.h"
#include "api/UserApi.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/service/RemoteImages.h"
#include "core/state/AppContext.h"
#include "core/state/SignOut.h"
#include "core/state/UserState.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"
#include "shell/design/AppIcons.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/NoticeBanner.h"
#include "shell/design/PageFrame.h"
#include "shell/design/PageStack.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/Settings.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace tamsora {

namespace {

const QString kChangeFailed = QStringLiteral("修改密码失败: ");

}  // namespace

QString accountDisplayName(const std::optional<UserInfo>& userInfo)
{
    // The phone arrives sealed and is opened here for display. No user info and a phone that opens
    // to an empty text both lead to the fallback name.
    if (userInfo) {
        const QString phone = openServerEnvelope(userInfo->phone());
        if (!phone.isEmpty())
            return phone;
    }
    return QStringLiteral("已登录用户");
}

AccountAvatar::AccountAvatar(QWidget* parent) : QWidget(parent)
{
    setFixedSize(48, 48);
    // loaded() is emitted for every image of the shared store, so other keys are ignored. This
    // also drops a late reply for an address that setAddress() has since replaced.
    connect(&RemoteImages::instance(), &RemoteImages::loaded, this, [this](const QString& key) {
        if (key != address_)
            return;
        // If the cache has nothing under the key, the picture stays null and the person icon
        // remains.
        if (auto image = RemoteImages::instance().cached(key)) {
            picture_ = *image;
            update();
        }
    });
    // The disc and the icon take their colours from the palette while painting, so a repaint is
    // enough to follow a theme change.
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void AccountAvatar::setAddress(const QString& address)
{
    // refresh() calls this on every UserState change; the early return avoids reloading and a
    // flicker when the address is the same.
    if (address == address_)
        return;
    // An address that may not be loaded is stored as empty, so it is never fetched and no loaded()
    // key of a real address matches it.
    address_ = isLoadableImageAddress(address) ? address : QString();
    // The old picture goes before the new one is there, so one account's picture is not shown for
    // another while loading.
    picture_ = QPixmap();
    // The address serves as both the key and the source of the fetch, which is what the loaded()
    // handler compares with. A cached picture is shown at once without a request.
    if (!address_.isEmpty()) {
        if (auto image = RemoteImages::instance().cached(address_))
            picture_ = *image;
        else
            RemoteImages::instance().fetch(address_, address_);
    }
    update();
}

void AccountAvatar::paintEvent(QPaintEvent*)
{
    const AppPalette& pal = paletteOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, 48, 48);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.primary);
    p.drawEllipse(circle);
    // The disc is already painted, so transparent parts of a picture show the primary colour. The
    // picture is scaled to 48 x 48 whatever its proportions and clipped to the circle.
    if (!picture_.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        p.setClipPath(clip);
        p.drawPixmap(circle.toRect(), picture_);
        return;
    }
    // The 24-pixel icon is centred in the 48-pixel disc: (48 - 24) / 2 = 12 on each side.
    AppIcons::paint(p, QRectF(12, 12, 24, 24), icons::personRounded, pal.onPrimary);
}

AccountInfoCard::AccountInfoCard(UserState* userState, QWidget* parent) : QWidget(parent), userState_(userState)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    avatar_ = new AccountAvatar;
    row->addWidget(avatar_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    TextStyle bold = AppTypography::labelLarge;
    bold.weight = 700;
    name_ = new TextLabel(QString(), bold);
    name_->setMaxLines(1);
    texts->addWidget(name_);
    texts->addWidget(new TextLabel(QStringLiteral("当前登录账户"), AppTypography::bodyMedium));
    row->addLayout(texts, 1);
    outer->addWidget(new SettingsSection(QStringLiteral("账户信息"), icons::personOutlineRounded, {content}));
    // Without a UserState nothing is connected, and the refresh() below shows the fallback name
    // and the icon.
    if (userState_)
        connect(userState_, &UserState::changed, this, &AccountInfoCard::refresh);
    refresh();
}

void AccountInfoCard::refresh()
{
    name_->setText(accountDisplayName(userState_ ? userState_->userInfo() : std::nullopt));
    // An empty address, from a missing state or missing user info, resets the avatar to the icon,
    // for instance after the account has gone.
    const QString avatar = userState_ && userState_->userInfo() ? userState_->userInfo()->avatar() : QString();
    avatar_->setAddress(avatar);
}

UserSettingsPage::UserSettingsPage(AppContext* context, QWidget* parent)
    : QWidget(parent), context_(context ? context : appNavigatorKey().currentContext())
{
    setObjectName(QStringLiteral("UserSettingsPage"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    card_ = new AccountInfoCard(context_ ? context_->userState : nullptr);
    column->addWidget(card_);
    column->addWidget(
        new SettingsSection(QStringLiteral("账户安全"), icons::securityRounded,
                            {settingsRow(QStringLiteral("修改密码"), QStringLiteral("更改您的登录密码"),
                                         icons::lockOutlineRounded, [this] { openChangePassword(); }),
                             settingsRow(QStringLiteral("登录设备管理"), QStringLiteral("管理您的登录设备"),
                                         icons::devicesOtherRounded, [this] { openLoginDevices(); })}));
    column->addWidget(new SettingsSection(
        QStringLiteral("会话"), icons::logoutRounded,
        {settingsRow(
            QStringLiteral("注销退出"), QStringLiteral("退出当前用户账户"), icons::logoutRounded, [this] { signOut(); },
            [&](SettingsRowOptions& o) {
                // The row acts directly and opens no page, so it has no chevron.
                o.showChevron = false;
                o.destructive = true;
            })}));
    column->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(scrollingBody(body), pageOptions(QStringLiteral("用户"))));
}

void UserSettingsPage::openChangePassword() { pushPage(this, new ChangePasswordPage); }

void UserSettingsPage::openLoginDevices() { pushPage(this, new LoginDevicesPage); }

void UserSettingsPage::signOut()
{
    // Signing out can take away the screen under the sheet and with it this page. The check
    // therefore captures the QPointer and not `this`, and can still be called once the page is
    // deleted.
    const QPointer<UserSettingsPage> self(this);
    signOutFromSettings(context_, [self] { return !self.isNull(); });
}

// The texts are taken by value: a coroutine keeps its own copies in its frame, whereas references
// could dangle after the first suspension.
QCoro::Task<AccountStatus> changeAccountPassword(QString currentPassword, QString newPassword)
{
    // Filled inside the try block but needed after it; the optional lets the request be declared
    // before it can be built.
    std::optional<ChangePasswordRequest> body;
    try {
        // An empty current password (an account made by a third-party sign-in)
        // stays empty.
        const QString sealedOld = currentPassword.isEmpty() ? QString() : sealForServer(currentPassword);
        const QString sealedNew = sealForServer(newPassword);
        body = ChangePasswordRequest::fromUpdates(
            [&](ChangePasswordRequestBuilder& b) { b.setOldPassword(sealedOld).setNewPassword(sealedNew); });
    } catch (const std::exception& e) {
        // Reached when sealing or building the request throws. Nothing has been sent then, and the
        // caller gets a failure status instead of an exception.
        const QString text = kChangeFailed + errorText(e);
        logError(text);
        co_return AccountStatus::failure(text);
    }

    const UserApi api = ApiClient::instance().userApi();
    auto reply = co_await api.postUserChangePassword(*body);
    if (!reply) {
        const HttpClientError& error = reply.error();
        logError(kChangeFailed + error.text());
        // For this call a 401 means that the current password was refused, not that the session
        // has ended, so it gets its own text before the general case.
        if (error.statusCode() == 401)
            co_return AccountStatus::failure(QStringLiteral("当前密码错误"));
        // The error's own message is preferred; its general text fills in when that message is
        // empty.
        co_return AccountStatus::failure(kChangeFailed + (error.message.isEmpty() ? error.text() : error.message));
    }
    const auto& record = reply->data;
    // A reply without a record counts as success. A record whose data() tests false is a refusal
    // even though the request itself went through, and its message() gives the reason.
    if (!record || record->data())
        co_return AccountStatus::success({});
    logError(kChangeFailed + record->message());
    co_return AccountStatus::failure(kChangeFailed + record->message());
}

ChangePasswordPage::ChangePasswordPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChangePasswordPage"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // This field has no validator and submit() does not check it, because an empty current
    // password is a legal input.
    current_ = new PasswordField(QStringLiteral("当前密码"), QStringLiteral("请输入当前密码（第三方账号登录可留空）"));
    current_->setAutofillHint(QStringLiteral("password"));
    current_->setInputAction(PasswordField::InputAction::next);
    new_ = new PasswordField(QStringLiteral("新密码"), QStringLiteral("请输入新密码"));
    new_->setAutofillHint(QStringLiteral("newPassword"));
    new_->setInputAction(PasswordField::InputAction::next);
    // An empty return value means valid. The check runs on the result of accountPasswordText(),
    // the same form that submit() sends, so the text checked is the text used.
    new_->setValidator([](const QString& typed) {
        const QString text = accountPasswordText(typed);
        if (text.isEmpty())
            return QStringLiteral("请输入新密码");
        if (!isAccountPasswordValid(text))
            return accountPasswordRuleText();
        return QString();
    });
    confirm_ = new PasswordField(QStringLiteral("确认新密码"), QStringLiteral("请再次输入新密码"));
    confirm_->setAutofillHint(QStringLiteral("newPassword"));
    confirm_->setInputAction(PasswordField::InputAction::done);
    // Reads new_ at the time of the check, so a later edit of the new password is taken into
    // account. Both sides go through accountPasswordText() before they are compared.
    confirm_->setValidator([this](const QString& typed) {
        const QString text = accountPasswordText(typed);
        if (text.isEmpty())
            return QStringLiteral("请确认新密码");
        if (text != accountPasswordText(new_->text()))
            return QStringLiteral("两次输入的密码不一致");
        return QString();
    });
    column->addWidget(current_);
    column->addWidget(new_);
    column->addWidget(confirm_);
    column->addSpacing(16);

    submit_ = new QPushButton(QStringLiteral("确认修改"));
    stylePrimaryButton(submit_);
    submit_->setFixedHeight(48);
    column->addWidget(submit_);
    column->addWidget(new NoticeBanner(QStringLiteral("如果您使用第三方账号（微信、华为等）登录，当前密码可以留空")));

    auto* rules = new RoundedSurface(&AppPalette::backgroundSunken, 8);
    auto* rulesColumn = new QVBoxLayout(rules);
    rulesColumn->setContentsMargins(12, 12, 12, 12);
    rulesColumn->setSpacing(6);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new IconView(icons::infoOutline, 16, ColorRef(&AppPalette::textSecondary)));
    heading->addWidget(
        new TextLabel(QStringLiteral("密码要求"), AppTypography::labelMedium, ColorRef(&AppPalette::textSecondary)), 1);
    rulesColumn->addLayout(heading);
    // Display text only: the check itself is isAccountPasswordValid(), so a change of the rule has
    // to be made in both places.
    auto* ruleText = new TextLabel(QStringLiteral("• 密码需包含大小写字母和数字，长度8-32位\n• "
                                                  "建议使用特殊字符增强安全性\n"
                                                  "• 避免使用常见的密码组合"),
                                   AppTypography::bodyMedium, ColorRef(&AppPalette::textSecondary));
    ruleText->setWordWrap(true);
    rulesColumn->addWidget(ruleText);
    column->addWidget(rules);
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ScrollPageFrameOptions frame;
    frame.title = QStringLiteral("修改密码");
    layout->addWidget(new ScrollPageFrame(body, frame));

    // The returned task is dropped on purpose; the coroutine runs on without an owner, which is
    // why submit() guards itself with a QPointer.
    connect(submit_, &QAbstractButton::clicked, this, [this] { submit(); });
    connect(current_, &AppTextField::submitted, this, [this] { new_->setFocus(); });
    connect(new_, &AppTextField::submitted, this, [this] { confirm_->setFocus(); });
    connect(confirm_, &AppTextField::submitted, this, [this] { submit(); });
}

void ChangePasswordPage::setBusy(bool busy)
{
    busy_ = busy;
    // The busy button keeps the focus (not the sheet's close button, where the next Return
    // would close the sheet).
    setButtonBusy(submit_, busy);
}

QCoro::Task<void> ChangePasswordPage::submit()
{
    // The Return key in the confirm field also leads here, so the button's busy look alone would
    // not stop a second request.
    if (busy_)
        co_return;
    // Every check runs, so that each failed field shows its text.
    const bool newOk = new_->validate();
    const bool confirmOk = confirm_->validate();
    if (!newOk || !confirmOk)
        co_return;
    setBusy(true);
    const QPointer<ChangePasswordPage> self(this);
    // Both texts are read before the wait, so edits made meanwhile do not affect the request.
    const QString current = accountPasswordText(current_->text());
    const QString next = accountPasswordText(new_->text());
    const AccountStatus changed = co_await changeAccountPassword(current, next);
    // The page may have been deleted during the request; no member may be touched before this
    // test.
    if (!self)
        co_return;
    if (changed) {
        // The message and the busy state come before closePage(), because both still need this
        // page; nothing touches it afterwards.
        settingsSnack(this, QStringLiteral("密码修改成功"), ColorRef(&AppPalette::success));
        setBusy(false);
        closePage(this);
        co_return;
    }
    settingsSnack(this, QStringLiteral("密码修改失败: ") + changed.failureText(), ColorRef(&AppPalette::error));
    // The page stays open with its input, and lifting the busy state allows another try.
    setBusy(false);
}

}  // namespace tamsora
