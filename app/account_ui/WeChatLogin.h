#pragma once
// The WeChat sign-in page (route "/wechat-login"): laid out like the Huawei sign-in screen,
// it announces the start of a WeChat authorization but performs none; no screen opens it.
// Also the choice of the platform's sign-in page.

#include "account_ui/AccountNavigation.h"

#include <QWidget>

class QPushButton;

namespace tamsora {

class WeChatLoginPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonMaxWidth = 320;

    explicit WeChatLoginPage(QWidget* parent = nullptr);

    void setRouteOpener(RouteOpener opener) { routeOpener_ = std::move(opener); }
    bool isBusy() const { return busy_; }
    QPushButton* weChatButton() const { return weChat_; }
    QPushButton* otherLoginButton() const { return otherLogin_; }

    // The WeChat button: busy from the first press until the page is left.
    void startWeChatAuthorization();

private:
    void setBusy(bool busy);

    RouteOpener routeOpener_;
    bool busy_ = false;
    QPushButton* weChat_;
    QPushButton* otherLogin_;
};

// The route's screen; it only shows WeChatLoginPage.
class WeChatLoginEntry : public QWidget {
    Q_OBJECT
public:
    explicit WeChatLoginEntry(QWidget* parent = nullptr);
    WeChatLoginPage* page() const { return page_; }

private:
    WeChatLoginPage* page_;
};

// The debug line "微信SDK初始化完成"; it initialises nothing.
void logWeChatSdkInit();

// The sign-in page of the platform: HuaweiLoginPage on HarmonyOS, else LoginPage.
QWidget* loginEntry();

}  // namespace tamsora
