/*
 * Builds the WeChat sign-in screen and picks the sign-in page that suits the platform. A press on
 * the WeChat button marks the page busy and shows a toast, while the other button leads to the
 * ordinary login route through the opener given to the page. The busy flag guards against a second
 * press and locks both ways of signing in.
 */
#include "account_ui/WeChatLogin.h"

#include "account_ui/HuaweiLogin.h"
#include "account_ui/LoginPage.h"
#include "account_ui/SignInScreen.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "shell/app/Routes.h"
#include "shell/design/AppIcons.h"
#include "shell/design/Toast.h"
#include "shell/design/UiKit.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace tamsora {

namespace {

const QColor kWeChatGreen(0x07, 0xC1, 0x60);

ButtonStyle weChatButtonStyle(const AppPalette& p)
{
    ButtonStyle s = filledButtonStyle(kWeChatGreen, withOpacity(kWeChatGreen, 0.48), withOpacity(p.textOnAccent, 0.72),
                                      p.textOnAccent, QSize(0, 48), AppTypography::labelLarge);
    // 48 high in all: the label sits in the middle without further padding.
    s.radius = 24;
    return s;
}

}  // namespace

void logWeChatSdkInit()
{
    try {
        logDebug(QStringLiteral("微信SDK初始化完成"));
    } catch (const std::exception& e) {
        logDebug(QStringLiteral("微信SDK初始化失败: ") + errorText(e));
    }
}

WeChatLoginPage::WeChatLoginPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("weChatLoginPage"));
    logWeChatSdkInit();
    QVBoxLayout* lower =
        buildSignInScreen(this, QStringLiteral("微信登录"), QStringLiteral("使用微信账号快速登录")).lower;
    lower->addSpacing(48);
    weChat_ = new QPushButton(QStringLiteral("微信登录"));
    weChat_->setObjectName(QStringLiteral("weChatButton"));
    applyButtonStyle(weChat_, weChatButtonStyle);
    weChat_->setFixedHeight(48);
    weChat_->setIcon(AppIcons::icon(icons::wechat, ColorRef(&AppPalette::textOnAccent)));
    weChat_->setIconSize(QSize(20, 20));
    connect(weChat_, &QPushButton::clicked, this, &WeChatLoginPage::startWeChatAuthorization);
    lower->addWidget(centredAtMost(weChat_, kButtonMaxWidth));
    lower->addSpacing(16);
    otherLogin_ = makeOtherLoginButton();
    // The opener is read at the press, not while the page is built, so one set after construction
    // is used.
    connect(otherLogin_, &QPushButton::clicked, this, [this] { openRouteWith(routeOpener_, kLoginRouteName); });
    lower->addWidget(centredAtMost(otherLogin_, kButtonMaxWidth));
    lower->addStretch(1);
}

void WeChatLoginPage::setBusy(bool busy)
{
    busy_ = busy;
    setButtonBusy(weChat_, busy);
    // The other sign-in is locked too, so the user cannot change pages with this button during an
    // authorization.
    otherLogin_->setEnabled(!busy);
}

void WeChatLoginPage::startWeChatAuthorization()
{
    if (busy_)
        return;
    // Set before the toast so that a further press returns at once; only an exception from the
    // toast clears it again.
    setBusy(true);
    // The authorization itself needs an outside SDK this program does not contain; the page
    // stays busy until it is left.
    try {
        showToast(this, QStringLiteral("启动微信授权"), ToastType::error);
    } catch (const std::exception& e) {
        setBusy(false);
        showToast(this, QStringLiteral("启动微信授权失败: ") + errorText(e), ToastType::error);
    }
}

WeChatLoginEntry::WeChatLoginEntry(QWidget* parent) : QWidget(parent), page_(new WeChatLoginPage)
{
    setObjectName(QStringLiteral("weChatLoginEntry"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page was created without a parent; adding it to this layout makes the entry its owner.
    layout->addWidget(page_);
}

QWidget* loginEntry()
{
    // Either page is returned without a parent, so the caller has to take ownership, for example
    // by placing it in a layout.
    if (isHarmonyOs())
        return new HuaweiLoginPage;
    return new LoginPage;
}

}  // namespace tamsora
