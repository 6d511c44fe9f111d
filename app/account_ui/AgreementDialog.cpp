#include "account_ui/AgreementDialog.h"

#include "api/ProcessNetwork.h"
#include "platform/Log.h"
#include "shell/design/AppIcons.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/TextLabel.h"

#include <QHBoxLayout>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tamsora {

namespace {

// A page view that loads nothing beyond the text it is given: no images, style sheets or
// files, from the network or from this machine.
class StaticPageView : public QTextBrowser {
public:
    StaticPageView()
    {
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setFrameShape(QFrame::NoFrame);
        setMinimumHeight(360);
    }
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// The header: title and close button, padded 16 x 12, with a 1-pixel line under it.
class HeaderRow : public QWidget {
public:
    HeaderRow(TextLabel* title, IconButton* close)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 16, 13);
        row->setSpacing(8);
        row->addWidget(title, 1, Qt::AlignVCenter);
        row->addWidget(close, 0, Qt::AlignVCenter);
        connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(0, height() - 1, width(), 1), paletteOf(this).divider);
    }
};

}  // namespace

bool AgreementDialog::isRenderable(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

AgreementDialog::AgreementDialog(const QString& title, const QString& address, QWidget* context)
    : OverlayDialog(context, kMaxWidth, true), address_(address)
{
    setObjectName(QStringLiteral("agreementDialog"));
    setCardPadding(QMargins(0, 0, 0, 0));
    setCardRadius(16);
    QVBoxLayout* column = contentLayout();
    title_ = new TextLabel(title, AppTypography::titleMedium);
    close_ = new IconButton(icons::close, QStringLiteral("关闭"));
    connect(close_, &QAbstractButton::clicked, this, &QDialog::reject);
    column->addWidget(new HeaderRow(title_, close_));
    view_ = new StaticPageView;
    view_->setObjectName(QStringLiteral("agreementPage"));
    column->addWidget(view_, 1);
    load();
}

AgreementDialog::~AgreementDialog()
{
    if (reply_)
        reply_->abort();
    delete network_;
}

int AgreementDialog::cardWidthFor(int windowWidth) const { return std::min(kMaxWidth, std::max(0, windowWidth - 32)); }

void AgreementDialog::setState(PageState state, const QString& notice)
{
    state_ = state;
    if (!notice.isEmpty())
        view_->setPlainText(notice);
    emit pageStateChanged(state_);
}

void AgreementDialog::load()
{
    if (!isRenderable(address_)) {
        // Only https pages are shown here; anything else could be read from this machine
        // or over a plain connection.
        logError(QStringLiteral("打开协议页面失败: 不是 https 地址"));
        setState(PageState::refused, QStringLiteral("无法显示此页面：仅支持 https 地址"));
        return;
    }
    setState(PageState::loading, QStringLiteral("正在加载…"));
    network_ = newProcessNetwork();
    QNetworkRequest request{QUrl(address_)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(kTimeoutMs);
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        if (!reply_)
            return;
        body_ += reply_->readAll();
        if (body_.size() > kMaxPageBytes) {
            logError(QStringLiteral("打开协议页面失败: 页面过大"));
            reply_->abort();
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &AgreementDialog::finish);
}

void AgreementDialog::finish()
{
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->deleteLater();
    if (body_.size() <= kMaxPageBytes)
        body_ += reply->readAll();
    if (reply->error() != QNetworkReply::NoError || body_.size() > kMaxPageBytes) {
        if (body_.size() <= kMaxPageBytes)
            logError(QStringLiteral("打开协议页面失败: ") + reply->errorString());
        setState(PageState::failed, QStringLiteral("页面加载失败，请稍后重试"));
        return;
    }
    view_->setHtml(QString::fromUtf8(body_));
    body_.clear();
    setState(PageState::shown);
}

}  // namespace tamsora
