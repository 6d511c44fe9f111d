#include "account_ui/HuaweiLogin.h"

#include "account_ui/AgreementRow.h"
#include "account_ui/Agreements.h"
#include "account_ui/NativeLoginView.h"
#include "account_ui/SignInScreen.h"
#include "platform/ErrorText.h"
#include "shell/app/Routes.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"
#include "shell/design/UiKit.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace tamsora {

namespace {

const QColor kTicked(0xE6, 0x00, 0x12);
constexpr double kLoadingOpacity = 0.6;

// The agreement box of this screen: 20 x 20, radius 8, a 1-pixel border, red when ticked.
class HuaweiAgreementBox : public QAbstractButton {
public:
    HuaweiAgreementBox()
    {
        setCheckable(true);
        setFixedSize(20, 20);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("同意华为账号用户认证协议和隐私政策"));
        connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppPalette& pal = paletteOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(isChecked() ? kTicked : pal.borderStrong, 1));
        p.setBrush(isChecked() ? QBrush(kTicked) : QBrush(Qt::NoBrush));
        p.drawRoundedRect(box, 8, 8);
        if (isChecked()) {
            QPen tick(Qt::white, 2);
            tick.setCapStyle(Qt::RoundCap);
            tick.setJoinStyle(Qt::RoundJoin);
            p.setPen(tick);
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF({QPointF(5.5, 10.5), QPointF(8.5, 13.5), QPointF(14.5, 7)}));
        }
    }
};

void setOpacity(QWidget* widget, double opacity)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
    effect->setEnabled(opacity < 1.0);
}

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

HuaweiLoginWidget::HuaweiLoginWidget(ResultCallback onResult, RouteOpener opener, QWidget* parent)
    : QWidget(parent), onResult_(std::move(onResult)), routeOpener_(std::move(opener))
{
    setObjectName(QStringLiteral("huaweiLoginWidget"));
    logHuaweiLogin(QStringLiteral("initState: agreement=false"));
    const SignInScreen screen = buildSignInScreen(this, QString(), QString());
    headline_ = screen.headline;
    subline_ = screen.subline;
    QVBoxLayout* lower = screen.lower;
    lower->addSpacing(48);
    view_ = new NativeLoginView(nativeLoginViewType(), [this](NativeLoginChannel* channel) { attachChannel(channel); });
    view_->setFixedHeight(40);
    lower->addWidget(centredAtMost(view_, kViewMaxWidth));
    lower->addSpacing(16);
    otherLogin_ = makeOtherLoginButton();
    connect(otherLogin_, &QPushButton::clicked, this, [this] {
        logHuaweiLogin(QStringLiteral("other login button pressed, redirecting to /login"));
        openRoute(kLoginRouteName);
    });
    lower->addWidget(centredAtMost(otherLogin_, kButtonMaxWidth));
    lower->addStretch(1);

    box_ = new HuaweiAgreementBox;
    box_->setObjectName(QStringLiteral("huaweiAgreementBox"));
    sentence_ = new AgreementText({{QStringLiteral("已阅读并同意"), std::nullopt},
                                   {QStringLiteral("《华为账号用户认证协议》"), AgreementDocument::huaweiTerms},
                                   {QStringLiteral("和"), std::nullopt},
                                   {QStringLiteral("《隐私政策》"), AgreementDocument::privacyPolicy}});
    auto* agreementRow = new QHBoxLayout;
    agreementRow->setContentsMargins(0, 0, 0, 0);
    agreementRow->setSpacing(8);
    auto* boxHolder = new QWidget;
    auto* boxLayout = new QVBoxLayout(boxHolder);
    boxLayout->setContentsMargins(0, 2, 0, 0);
    boxLayout->addWidget(box_);
    boxLayout->addStretch(1);
    agreementRow->addWidget(boxHolder, 0, Qt::AlignTop);
    agreementRow->addWidget(sentence_, 1);
    lower->addLayout(agreementRow);
    lower->addSpacing(8);

    // Only the box changes the flag; the names open their documents.
    connect(box_, &QAbstractButton::clicked, this, [this](bool checked) { changeAgreement(checked); });
    connect(sentence_, &AgreementText::linkTapped, this,
            [this](AgreementDocument document) { openDocument(document == AgreementDocument::huaweiTerms); });
    refresh();
}

HuaweiLoginWidget::~HuaweiLoginWidget() { logHuaweiLogin(QStringLiteral("dispose")); }

void HuaweiLoginWidget::refresh()
{
    if (maskedPhone_.isEmpty()) {
        headline_->setText(QStringLiteral("华为账号一键登录"));
        headline_->setTextStyle(AppTypography::headlineMedium);
        subline_->setText(QStringLiteral("使用华为账号快速登录"));
    } else {
        headline_->setText(maskedPhone_);
        headline_->setTextStyle(AppTypography::headlineMedium.withWeight(700));
        subline_->setText(QStringLiteral("华为账号绑定号码"));
    }
    otherLogin_->setEnabled(!loading_);
    setOpacity(otherLogin_, loading_ ? kLoadingOpacity : 1.0);
    setOpacity(box_, loading_ ? kLoadingOpacity : 1.0);
    box_->setChecked(agreed_);
}

void HuaweiLoginWidget::openRoute(const QString& route) { openRouteWith(routeOpener_, route); }

void HuaweiLoginWidget::openDocument(bool huaweiTerms)
{
    logHuaweiLogin(huaweiTerms ? QStringLiteral("open Huawei auth agreement dialog")
                               : QStringLiteral("open privacy policy dialog"));
    showAgreementDialog(this, huaweiTerms ? AgreementDocument::huaweiTerms : AgreementDocument::privacyPolicy);
}

void HuaweiLoginWidget::attachChannel(NativeLoginChannel* channel)
{
    logHuaweiLogin(QStringLiteral("OHOS login view created"));
    channel_ = channel;
    connect(channel, &NativeLoginChannel::message, this, &HuaweiLoginWidget::receiveMessage);
}

void HuaweiLoginWidget::receiveMessage(const QString& text)
{
    logHuaweiLogin(QStringLiteral("message received from OHOS view: rawLength=") + QString::number(text.size()));
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject() || !doc.object().value(QStringLiteral("method")).isString()) {
        logHuaweiLogin(QStringLiteral("message ignored: not a method call"));
        return;
    }
    const QJsonObject call = doc.object();
    handleNativeLoginMessage(call.value(QStringLiteral("method")).toString(), call.value(QStringLiteral("data")));
}

void HuaweiLoginWidget::handleNativeLoginMessage(const QString& method, const QJsonValue& payload)
{
    logHuaweiLogin(QStringLiteral("handling method=") + method + QStringLiteral(", data=")
                   + describeNativeLoginData(method, payload));
    if (method == QLatin1String("quickLoginAnonymousPhone")) {
        if (!payload.isString()) {
            // Without data the screen keeps its one-tap texts.
            logHuaweiLogin(QStringLiteral("quickLoginAnonymousPhone without data"));
        } else if (payload.toString().isEmpty()) {
            logHuaweiLogin(QStringLiteral("quickLoginAnonymousPhone is empty, redirecting to /login"));
            openRoute(kLoginRouteName);
        } else {
            maskedPhone_ = payload.toString();
            logHuaweiLogin(QStringLiteral("quickLoginAnonymousPhone success: ") + maskedPhone_);
        }
    } else if (method == QLatin1String("loginSuccess")) {
        const QString raw = payload.toString();
        logHuaweiLogin(QStringLiteral("loginSuccess raw data length=") + QString::number(raw.size()));
        const QJsonDocument doc = QJsonDocument::fromJson(raw.toUtf8());
        const QJsonValue code = doc.isObject() ? doc.object().value(QStringLiteral("authCode")) : QJsonValue();
        if (!payload.isString() || !doc.isObject() || !code.isString()) {
            logHuaweiLogin(QStringLiteral("loginSuccess parse or _handleLoginSuccess exception: ")
                           + (!payload.isString() ? QStringLiteral("data is not a text")
                              : !doc.isObject()   ? QStringLiteral("data is not a JSON object")
                                                  : QStringLiteral("authCode is not a text")));
        } else {
            logHuaweiLogin(QStringLiteral("loginSuccess parsed authCode=") + maskForLog(code.toString()));
            handleLoginSuccess(code.toString());
        }
        loading_ = false;
        logHuaweiLogin(QStringLiteral("loginSuccess finally: loading=") + flag(loading_));
    } else if (method == QLatin1String("openPrivacy")) {
        logHuaweiLogin(QStringLiteral("openPrivacy requested: ")
                       + (payload.isString() ? payload.toString() : QString()));
        openDocument(payload.toString() == QLatin1String("huawei"));
    } else if (method == QLatin1String("loginStart")) {
        loading_ = true;
        logHuaweiLogin(QStringLiteral("loginStart: loading=") + flag(loading_));
    } else if (method == QLatin1String("loginEnd")) {
        loading_ = false;
        logHuaweiLogin(QStringLiteral("loginEnd: loading=") + flag(loading_));
    } else if (method == QLatin1String("showAgreement")) {
        logHuaweiLogin(QStringLiteral("showAgreement received from OHOS view"));
        showToast(this, QStringLiteral("请勾选同意用户协议和隐私政策"), ToastType::error);
    } else if (method == QLatin1String("AgreementStatusChanged")) {
        // A value from the view is not sent back to it.
        agreed_ = payload.toString() == QLatin1String("1");
        logHuaweiLogin(QStringLiteral("AgreementStatusChanged from OHOS: agreement=") + flag(agreed_));
    } else {
        logHuaweiLogin(QStringLiteral("unhandled method=") + method);
    }
    refresh();
}

void HuaweiLoginWidget::handleLoginSuccess(const std::optional<QString>& code)
{
    logHuaweiLogin(QStringLiteral("_handleLoginSuccess called: authCode=") + maskForLog(code));
    try {
        const ThirdPartyLoginResult result{true, code, std::nullopt, ThirdPartyLoginType::huawei};
        loading_ = true;
        logHuaweiLogin(QStringLiteral("_handleLoginSuccess before callback: loading=") + flag(loading_));
        if (onResult_)
            onResult_(result);
    } catch (const std::exception& e) {
        logHuaweiLogin(QStringLiteral("_handleLoginSuccess exception: ") + errorText(e));
        if (onResult_)
            onResult_({false, std::nullopt, huaweiLoginFailedText(), ThirdPartyLoginType::huawei});
    }
    loading_ = false;
    logHuaweiLogin(QStringLiteral("_handleLoginSuccess finally: loading=") + flag(loading_));
}

void HuaweiLoginWidget::changeAgreement(bool agreed)
{
    if (loading_) {
        logHuaweiLogin(QStringLiteral("agreement checkbox ignored because loading"));
        refresh();
        return;
    }
    logHuaweiLogin(QStringLiteral("agreement checkbox changed: ") + flag(agreed));
    if (channel_) {
        // Not awaited: the box shows its new value at once.
        channel_->invokeMethod(QStringLiteral("AgreementStatusChanged"), QVariant(agreed));
    }
    agreed_ = agreed;
    refresh();
}

HuaweiLoginPage::HuaweiLoginPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("huaweiLoginPage"));
    const QPointer<HuaweiLoginPage> self(this);
    widget_ = new HuaweiLoginWidget(
        [self](const ThirdPartyLoginResult& result) {
            if (self)
                self->receiveResult(result);
        },
        [self](const QString& route) {
            if (self)
                self->openRoute(route);
        });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget_);
}

void HuaweiLoginPage::openRoute(const QString& route) { openRouteWith(routeOpener_, route); }

void HuaweiLoginPage::receiveResult(const ThirdPartyLoginResult& result)
{
    if (result.success && result.code) {
        if (exchanging_) {
            // The view may report its login twice; one exchange is enough.
            logHuaweiLogin(QStringLiteral("loginSuccess ignored: an exchange is running"));
            return;
        }
        handleHuaweiLoginResult(*result.code);
        return;
    }
    showToast(this, result.message.value_or(huaweiLoginFailedText()), ToastType::error);
}

QCoro::Task<void> HuaweiLoginPage::handleHuaweiLoginResult(QString authorizationCode)
{
    const QPointer<HuaweiLoginPage> self(this);
    exchanging_ = true;
    QCoro::Task<ThirdPartyLoginResult> exchanging = huaweiLogin(std::move(authorizationCode));
    const ThirdPartyLoginResult result = co_await std::move(exchanging);
    if (!self)
        co_return;
    if (!result.success || !result.code || result.code->isEmpty()) {
        exchanging_ = false;
        showToast(this, result.message.value_or(huaweiLoginFailedText()), ToastType::error);
        co_return;
    }
    const SessionStore store = currentSessionStore();
    QCoro::Task<StoreStatus> storing = store(*result.code);
    const StoreStatus stored = co_await std::move(storing);
    if (!self)
        co_return;
    exchanging_ = false;
    if (!stored) {
        showToast(this, QStringLiteral("华为账号登录处理失败: ") + stored.error(), ToastType::error);
        co_return;
    }
    showToast(this, QStringLiteral("华为账号登录成功"), ToastType::success);
    openRoute(kVaultRouteName);
}

}  // namespace tamsora
