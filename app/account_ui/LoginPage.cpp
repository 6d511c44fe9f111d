#include "account_ui/LoginPage.h"

#include "account_ui/AccountNavigation.h"
#include "account_ui/DeviceVerificationDialog.h"
#include "account_ui/LoginBrand.h"
#include "account_ui/LoginForm.h"
#include "account_ui/OtherLoginMethods.h"
#include "account_ui/PhoneField.h"
#include "core/state/AppContext.h"
#include "core/state/UserState.h"
#include "platform/Log.h"
#include "shell/app/Navigator.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/LayoutMetrics.h"
#include "shell/design/MaxWidthLayout.h"
#include "shell/design/PageFrame.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"
#include "shell/design/UiKit.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace tamsora {

namespace {

const QString kRegisterRoute = QStringLiteral("/register");
const QString kResetRoute = QStringLiteral("/reset-password");

QScrollArea* transparentScroll(QWidget* content)
{
    QScrollArea* scroll = makeScrollArea();
    scroll->setWidget(content);
    // setWidget fills the content with the window colour; the page paints its own.
    content->setAutoFillBackground(false);
    return scroll;
}

// Two links spread to both ends of the row, or one under the other when they do not fit.
class SpreadRow : public QWidget {
public:
    SpreadRow(QWidget* start, QWidget* end, QWidget* parent = nullptr) : QWidget(parent), start_(start), end_(end)
    {
        start_->setParent(this);
        end_->setParent(this);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QSize a = start_->sizeHint();
        const QSize b = end_->sizeHint();
        return fits(width) ? std::max(a.height(), b.height()) : a.height() + b.height();
    }
    QSize sizeHint() const override
    {
        const QSize a = start_->sizeHint();
        const QSize b = end_->sizeHint();
        return {a.width() + b.width(), std::max(a.height(), b.height())};
    }
    QSize minimumSizeHint() const override
    {
        const QSize a = start_->sizeHint();
        const QSize b = end_->sizeHint();
        return {std::max(a.width(), b.width()), heightForWidth(std::max(a.width(), b.width()))};
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const QSize a = start_->sizeHint();
        const QSize b = end_->sizeHint();
        if (fits(width())) {
            const int h = std::max(a.height(), b.height());
            start_->setGeometry(0, (h - a.height()) / 2, a.width(), a.height());
            end_->setGeometry(width() - b.width(), (h - b.height()) / 2, b.width(), b.height());
        } else {
            start_->setGeometry(0, 0, a.width(), a.height());
            end_->setGeometry(0, a.height(), b.width(), b.height());
        }
    }

private:
    bool fits(int width) const { return start_->sizeHint().width() + end_->sizeHint().width() <= width; }

    QWidget* start_;
    QWidget* end_;
};

}  // namespace

LoginPage::LoginPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loginPage"));

    // The card, shared by both layouts.
    card_ = new SurfaceCard(QMargins(24, 24, 24, 24));
    QVBoxLayout* column = card_->contentLayout();
    auto* title = new TextLabel(QStringLiteral("登录"), AppTypography::titleLarge);
    auto* subtitle = new TextLabel(QStringLiteral("使用手机号和密码进入保险库"), AppTypography::bodyMedium);
    subtitle->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(4);
    column->addWidget(subtitle);
    column->addSpacing(24);

    QPointer<LoginPage> self(this);
    form_ = new LoginForm(
        values_, [this](const LoginFormValues& values) { values_ = values; },
        [self] {
            if (self)
                self->submitLogin();
        });
    column->addWidget(form_);
    column->addSpacing(24);

    loginButton_ = new QPushButton(QStringLiteral("登录"));
    loginButton_->setObjectName(QStringLiteral("loginButton"));
    stylePrimaryButton(loginButton_);
    loginButton_->setFixedHeight(48);
    connect(loginButton_, &QPushButton::clicked, this, [self] {
        if (self)
            self->submitLogin();
    });
    column->addWidget(loginButton_);
    // The other sign-in methods exist only on HarmonyOS; elsewhere they take no space, and the
    // gaps around them stay.
    column->addSpacing(24);
    otherMethods_ = new OtherLoginMethods([self](const QString& route) {
        if (self)
            self->openRoute(route);
    });
    column->addWidget(otherMethods_);
    column->addSpacing(16);

    registerLink_ = new QPushButton(QStringLiteral("还没有账号？去注册"));
    resetLink_ = new QPushButton(QStringLiteral("忘记密码？"));
    for (QPushButton* link : {registerLink_, resetLink_})
        styleTextButton(link);
    connect(registerLink_, &QPushButton::clicked, this, [this] { openRoute(kRegisterRoute); });
    connect(resetLink_, &QPushButton::clicked, this, [this] { openRoute(kResetRoute); });
    column->addWidget(new SpreadRow(registerLink_, resetLink_));

    // Narrow: the header above the card in one scrolling column.
    header_ = new LoginBrandHeader;
    narrowColumn_ = new QWidget;
    auto* narrowLayout = new QVBoxLayout(narrowColumn_);
    narrowLayout->setContentsMargins(0, 0, 0, 0);
    narrowLayout->setSpacing(0);
    narrowLayout->addWidget(header_);
    narrowLayout->addSpacing(24);
    narrowLayout->addStretch(1);
    auto* narrowHolder = new QWidget;
    narrowPlace_ = new MaxWidthLayout(narrowHolder);
    narrowPlace_->setMaxWidth(kCardMaxWidth);
    narrowPlace_->setVerticalAlignment(Qt::AlignTop);
    narrowPlace_->addWidget(narrowColumn_);
    narrowRoot_ = transparentScroll(narrowHolder);

    // Wide: the brand panel (6) beside the centred card (5).
    brandPanel_ = new BrandPanel;
    auto* wideHolder = new QWidget;
    widePlace_ = new MaxWidthLayout(wideHolder);
    widePlace_->setMaxWidth(kCardMaxWidth);
    widePlace_->setVerticalAlignment(Qt::AlignVCenter);
    wideRoot_ = new QWidget;
    auto* row = new QHBoxLayout(wideRoot_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(brandPanel_, 6);
    row->addWidget(transparentScroll(wideHolder), 5);

    stack_ = new QStackedLayout(this);
    stack_->addWidget(narrowRoot_);
    stack_->addWidget(wideRoot_);

    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    applyWidth(width());
}

LoginPage::~LoginPage() = default;

QMargins LoginPage::contentPadding() const
{
    const LayoutMetrics m = computeLayoutMetrics(width());
    if (wide_) {
        const int outer = static_cast<int>(m.outerMargin);
        return {outer, 24, outer, 24};
    }
    const int h = static_cast<int>(2 * m.pagePadding.horizontal);
    const int v = static_cast<int>(2 * m.pagePadding.vertical);
    return {h, v, h, 40};
}

void LoginPage::applyWidth(int width)
{
    const bool wide = width >= kWideFrom;
    if (!placed_ || wide != wide_) {
        placed_ = true;
        wide_ = wide;
        // Moving the card to the other layout drops the focus of the field inside it.
        QWidget* focused = window()->focusWidget();
        const QPointer<QWidget> keep = focused && card_->isAncestorOf(focused) ? focused : nullptr;
        if (wide) {
            static_cast<QVBoxLayout*>(narrowColumn_->layout())->removeWidget(card_);
            widePlace_->addWidget(card_);
            stack_->setCurrentWidget(wideRoot_);
        } else {
            widePlace_->removeWidget(card_);
            // Between the header's gap and the closing stretch.
            static_cast<QVBoxLayout*>(narrowColumn_->layout())->insertWidget(2, card_);
            stack_->setCurrentWidget(narrowRoot_);
        }
        card_->show();
        if (keep)
            keep->setFocus(Qt::OtherFocusReason);
    }
    const QMargins padding = contentPadding();
    (wide_ ? widePlace_ : narrowPlace_)->setContentsMargins(padding);
}

void LoginPage::resizeEvent(QResizeEvent* event)
{
    applyWidth(width());
    QWidget::resizeEvent(event);
}

void LoginPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), paletteOf(this).backgroundBase);
}

void LoginPage::setBusy(bool busy)
{
    busy_ = busy;
    setButtonBusy(loginButton_, busy);
}

void LoginPage::openRoute(const QString& route) { openRouteWith(routeOpener_, route); }

QCoro::Task<AccountStatus> LoginPage::completeSignIn(LoginResponseData response)
{
    const QPointer<LoginPage> self(this);
    SessionStore store = currentSessionStore();
    std::function<void(const QString&)> message = [self](const QString& text) {
        if (self)
            showToast(self, text, ToastType::success);
    };
    std::function<void()> navigate = [self] {
        if (self)
            self->openRoute(kVaultRoute);
    };
    // Made in a statement of its own: g++ 12 destroys lambdas that are built inside a
    // co_await expression twice.
    QCoro::Task<AccountStatus> finishing =
        finishLogin(std::move(response), std::move(store), std::move(message), std::move(navigate));
    co_return co_await std::move(finishing);
}

QCoro::Task<void> LoginPage::submitLogin()
{
    // Return in a field while a sign-in runs would start a second one.
    if (busy_)
        co_return;
    const LoginFormValues values = values_;
    if (values.phone.isEmpty()) {
        showToast(this, QStringLiteral("请输入手机号"), ToastType::warn);
        focusFieldAtFault(form_->phoneField());
        co_return;
    }
    if (values.password.isEmpty()) {
        showToast(this, QStringLiteral("请输入密码"), ToastType::warn);
        focusFieldAtFault(form_->passwordField());
        co_return;
    }
    if (!values.agreed) {
        showToast(this, QStringLiteral("请阅读并同意用户协议和隐私政策"), ToastType::warn);
        co_return;
    }

    const QPointer<LoginPage> self(this);
    setBusy(true);
    QString failure;
    AccountResult<LoginResponseData> signedIn = co_await loginWithPassword(values.phone, values.password);
    if (!self)
        co_return;
    if (!signedIn) {
        failure = signedIn.failureText();
    } else if (signedIn.value().needVerify().value_or(false)) {
        const QString pendingToken = openAccessToken(signedIn.value());
        if (pendingToken.isEmpty()) {
            failure = unreadableTokenText();
            logError(failure);
        } else {
            const std::optional<LoginResponseData> verified =
                co_await DeviceVerificationDialog::ask(this, pendingToken, values.phone);
            if (!self)
                co_return;
            if (verified) {
                const AccountStatus done = co_await completeSignIn(*verified);
                if (!self)
                    co_return;
                if (!done)
                    failure = done.failureText();
            }
        }
    } else {
        const AccountStatus done = co_await completeSignIn(signedIn.value());
        if (!self)
            co_return;
        if (!done)
            failure = done.failureText();
    }
    setBusy(false);
    if (!failure.isEmpty()) {
        showToast(this, shownFailureText(failure), ToastType::error);
        // Most failures are a wrong password; the user retypes it.
        focusFieldAtFault(form_->passwordField());
    }
}

}  // namespace tamsora
