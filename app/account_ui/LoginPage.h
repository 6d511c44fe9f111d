#pragma once
// The sign-in page (route "/login"): a phone number and the account password, bound to this
// machine by its device id and name. A new device is confirmed by SMS code in a dialog
// first; a completed sign-in stores the session in UserState and opens the vault gate.
//
// From a width of 840 it shows the brand panel beside the sign-in card, below that one
// scrolling column with a short header above the card.

#include "account_ui/AccountNavigation.h"
#include "account_ui/LoginFormValues.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QPushButton;
class QStackedLayout;

namespace tamsora {

class BrandPanel;
class LoginBrandHeader;
class LoginForm;
class MaxWidthLayout;
class OtherLoginMethods;
class SurfaceCard;

class LoginPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 840;
    static constexpr int kCardMaxWidth = 440;

    explicit LoginPage(QWidget* parent = nullptr);
    ~LoginPage() override;

    // How the page opens a named route ("/vault", "/register", "/reset-password"). Without
    // one the application's navigator shows the vault gate alone, and the registration and
    // reset pages in this page's place.
    using RouteOpener = tamsora::RouteOpener;
    void setRouteOpener(RouteOpener opener) { routeOpener_ = std::move(opener); }

    // The sign-in action of the button and of Return in either field. Does nothing while a
    // sign-in runs.
    QCoro::Task<void> submitLogin();

    const LoginFormValues& values() const { return values_; }
    bool isBusy() const { return busy_; }
    bool isWideLayout() const { return wide_; }
    LoginForm* form() const { return form_; }
    SurfaceCard* card() const { return card_; }
    QPushButton* loginButton() const { return loginButton_; }
    QPushButton* registerLink() const { return registerLink_; }
    QPushButton* resetLink() const { return resetLink_; }
    OtherLoginMethods* otherLoginMethods() const { return otherMethods_; }
    BrandPanel* brandPanel() const { return brandPanel_; }
    LoginBrandHeader* brandHeader() const { return header_; }
    // The padding of the layout shown now.
    QMargins contentPadding() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyWidth(int width);
    void setBusy(bool busy);
    void openRoute(const QString& route);
    QCoro::Task<AccountStatus> completeSignIn(LoginResponseData data);

    RouteOpener routeOpener_;
    LoginFormValues values_;
    bool busy_ = false;
    bool wide_ = false;
    bool placed_ = false;

    QStackedLayout* stack_;
    QWidget* narrowRoot_;
    QWidget* narrowColumn_;
    MaxWidthLayout* narrowPlace_;
    QWidget* wideRoot_;
    MaxWidthLayout* widePlace_;
    BrandPanel* brandPanel_;
    LoginBrandHeader* header_;
    SurfaceCard* card_;
    LoginForm* form_;
    QPushButton* loginButton_;
    QPushButton* registerLink_;
    QPushButton* resetLink_;
    OtherLoginMethods* otherMethods_;
};

}  // namespace tamsora
