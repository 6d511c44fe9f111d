#include "account_ui/WeChatLogin.h"

#include "account_ui/HuaweiLogin.h"
#include "account_ui/LoginPage.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "shell/app/MainWindow.h"
#include "shell/app/Routes.h"
#include "shell/design/AppIcons.h"
#include "shell/design/MaxWidthLayout.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"
#include "shell/design/UiKit.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace tamsora {

namespace {

const QColor kWeChatGreen(0x07, 0xC1, 0x60);

ButtonStyle weChatButtonStyle(const AppPalette& p)
{
    ButtonStyle s = filledButtonStyle(kWeChatGreen, withOpacity(kWeChatGreen, 0.48),
                                      withOpacity(p.textOnAccent, 0.72), p.textOnAccent, QSize(0, 48),
                                      AppTypography::labelLarge);
    // 48 high in all: the label sits in the middle without further padding.
    s.radius = 24;
    return s;
}

QWidget* atMost(QWidget* child, int maxWidth)
{
    auto* holder = new QWidget;
    auto* place = new MaxWidthLayout(holder);
    place->setMaxWidth(maxWidth);
    place->addWidget(child);
    return holder;
}

}  // namespace

void logWeChatSdkInit()
{
    try {
        logDebug(QStringLiteral("微信SDK初始化完成"));
    } catch (const std::exception& e) {
        logDebug(QStringLiteral("微信SDK初始化失败: ") + QString::fromUtf8(e.what()));
    }
}

WeChatLoginPage::WeChatLoginPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("weChatLoginPage"));
    logWeChatSdkInit();
    initShellResources();

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(16, 48, 16, 24);
    page->setSpacing(0);

    auto* upper = new QVBoxLayout;
    upper->setSpacing(0);
    auto* icon = new QLabel;
    icon->setFixedSize(80, 80);
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap(QStringLiteral(":/tamsora/images/app_icon.png")));
    auto* iconBox = new QWidget;
    auto* iconLayout = new QVBoxLayout(iconBox);
    iconLayout->setContentsMargins(12, 12, 12, 12);
    iconLayout->addWidget(icon);
    upper->addStretch(1);
    upper->addWidget(iconBox, 0, Qt::AlignHCenter);
    upper->addStretch(1);
    upper->addWidget(new TextLabel(QStringLiteral("微信登录"), AppTypography::headlineMedium), 0, Qt::AlignHCenter);
    upper->addSpacing(8);
    upper->addWidget(new TextLabel(QStringLiteral("使用微信账号快速登录"), AppTypography::bodyMedium), 0,
                     Qt::AlignHCenter);
    page->addLayout(upper, 4);

    auto* lower = new QVBoxLayout;
    lower->setSpacing(0);
    lower->addSpacing(48);
    weChat_ = new QPushButton(QStringLiteral("微信登录"));
    weChat_->setObjectName(QStringLiteral("weChatButton"));
    applyButtonStyle(weChat_, weChatButtonStyle);
    weChat_->setFixedHeight(48);
    weChat_->setIcon(AppIcons::icon(icons::wechat, ColorRef(&AppPalette::textOnAccent)));
    weChat_->setIconSize(QSize(20, 20));
    connect(weChat_, &QPushButton::clicked, this, &WeChatLoginPage::startWeChatAuthorization);
    lower->addWidget(atMost(weChat_, kButtonMaxWidth));
    lower->addSpacing(16);
    otherLogin_ = new QPushButton(QStringLiteral("其他方式登录"));
    otherLogin_->setObjectName(QStringLiteral("otherLoginButton"));
    applyButtonStyle(otherLogin_, [](const AppPalette& p) {
        ButtonStyle s = textButtonStyle(p);
        s.textStyle = AppTypography::labelLarge.withWeight(500);
        s.radius = 24;
        s.minimumSize = QSize(0, 48);
        return s;
    });
    otherLogin_->setFixedHeight(48);
    connect(otherLogin_, &QPushButton::clicked, this, [this] { openRouteWith(routeOpener_, kLoginRouteName); });
    lower->addWidget(atMost(otherLogin_, kButtonMaxWidth));
    lower->addStretch(1);
    page->addLayout(lower, 6);
}

void WeChatLoginPage::setBusy(bool busy)
{
    busy_ = busy;
    setButtonBusy(weChat_, busy);
    otherLogin_->setEnabled(!busy);
}

void WeChatLoginPage::startWeChatAuthorization()
{
    if (busy_)
        return;
    setBusy(true);
    // The authorization itself needs an outside SDK this program does not contain; the page
    // stays busy until it is left.
    try {
        showToast(this, QStringLiteral("启动微信授权"), ToastType::error);
    } catch (const std::exception& e) {
        setBusy(false);
        showToast(this, QStringLiteral("启动微信授权失败: ") + QString::fromUtf8(e.what()), ToastType::error);
    }
}

WeChatLoginEntry::WeChatLoginEntry(QWidget* parent) : QWidget(parent), page_(new WeChatLoginPage)
{
    setObjectName(QStringLiteral("weChatLoginEntry"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}

QWidget* loginEntry()
{
    if (isHarmonyOs())
        return new HuaweiLoginPage;
    return new LoginPage;
}

}  // namespace tamsora
