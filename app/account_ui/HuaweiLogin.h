#pragma once
// The Huawei account sign-in (HarmonyOS only, route "/huawei-login"): HuaweiLoginWidget hosts
// the login plug-in's native view, keeps the agreement box in step with it and hands a
// successful login's authorization code to HuaweiLoginPage, which exchanges it with the
// service for a session, stores it and opens the vault gate.

#include "account_ui/AccountNavigation.h"
#include "account_ui/NativeLoginView.h"
#include "account_ui/ThirdPartyLogin.h"

#include <QJsonValue>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QAbstractButton;
class QPushButton;

namespace tamsora {

class AgreementText;
class TextLabel;

class HuaweiLoginWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kViewMaxWidth = 448;
    static constexpr int kButtonMaxWidth = 320;

    using ResultCallback = std::function<void(const ThirdPartyLoginResult& result)>;
    explicit HuaweiLoginWidget(ResultCallback onResult, RouteOpener opener = {}, QWidget* parent = nullptr);
    ~HuaweiLoginWidget() override;

    bool isLoading() const { return loading_; }
    QString maskedPhone() const { return maskedPhone_; }
    bool isAgreed() const { return agreed_; }
    NativeLoginChannel* channel() const { return channel_; }

    NativeLoginView* nativeView() const { return view_; }
    QPushButton* otherLoginButton() const { return otherLogin_; }
    QAbstractButton* agreementBox() const { return box_; }
    AgreementText* agreementText() const { return sentence_; }
    TextLabel* headline() const { return headline_; }
    TextLabel* subline() const { return subline_; }

    // One message of the view, decoded, in one state update.
    void handleNativeLoginMessage(const QString& method, const QJsonValue& data);
    // The user changed the app's checkbox to `agreed`.
    void changeAgreement(bool agreed);

private:
    void attachChannel(NativeLoginChannel* channel);
    void receiveMessage(const QString& text);
    void handleLoginSuccess(const std::optional<QString>& code);
    void openDocument(bool huaweiTerms);
    void openRoute(const QString& route);
    void refresh();

    ResultCallback onResult_;
    RouteOpener routeOpener_;
    bool loading_ = false;
    QString maskedPhone_;
    bool agreed_ = false;
    QPointer<NativeLoginChannel> channel_;

    TextLabel* headline_;
    TextLabel* subline_;
    NativeLoginView* view_;
    QPushButton* otherLogin_;
    QAbstractButton* box_;
    AgreementText* sentence_;
};

class HuaweiLoginPage : public QWidget {
    Q_OBJECT
public:
    explicit HuaweiLoginPage(QWidget* parent = nullptr);

    void setRouteOpener(RouteOpener opener) { routeOpener_ = std::move(opener); }

    HuaweiLoginWidget* loginWidget() const { return widget_; }
    // Whether an exchange with the service runs now.
    bool isExchanging() const { return exchanging_; }

    // What the widget hands over: a code starts the exchange (not awaited), anything else
    // shows its message. A second code while an exchange runs is ignored.
    void receiveResult(const ThirdPartyLoginResult& result);
    // Exchanges the code, stores the session and opens the vault gate; every outcome shows as
    // a toast.
    QCoro::Task<void> handleHuaweiLoginResult(QString authorizationCode);

private:
    void openRoute(const QString& route);

    RouteOpener routeOpener_;
    bool exchanging_ = false;
    HuaweiLoginWidget* widget_;
};

}  // namespace tamsora
