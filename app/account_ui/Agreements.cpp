#include "account_ui/Agreements.h"

#include "account_ui/AgreementDialog.h"
#include "account_ui/OpenInBrowserDialog.h"
#include "platform/AppConfig.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "shell/design/Toast.h"

#include <QUrl>
#include <QUrlQuery>

namespace tamsora {

namespace {

QString withoutTrailingSlash(QString origin)
{
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin;
}

}  // namespace

QString agreementTitle(AgreementDocument document)
{
    switch (document) {
    case AgreementDocument::userAgreement:
        return QStringLiteral("用户协议");
    case AgreementDocument::privacyPolicy:
        return QStringLiteral("隐私政策");
    case AgreementDocument::huaweiTerms:
        return QStringLiteral("华为账号用户认证协议");
    }
    return {};
}

QString agreementAddress(AgreementDocument document)
{
    const AppConfig& config = appConfig();
    switch (document) {
    case AgreementDocument::userAgreement: {
        const QString origin = withoutTrailingSlash(config.serviceBaseUrl().trimmed());
        return origin.isEmpty() ? QString() : origin + QStringLiteral("/user_agreement.html");
    }
    case AgreementDocument::privacyPolicy: {
        const QString origin = withoutTrailingSlash(config.text("privacyPolicyBaseUrl").trimmed());
        if (origin.isEmpty())
            return {};
        QUrl url(origin + QStringLiteral("/index.html"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("lang"), QStringLiteral("zh"));
        // The id is a configuration value: encoded, so that it stays one query value.
        query.addQueryItem(QStringLiteral("agreementId"),
                           QString::fromLatin1(QUrl::toPercentEncoding(config.text("privacyPolicyAgreementId"))));
        url.setQuery(query);
        return url.toString(QUrl::FullyEncoded);
    }
    case AgreementDocument::huaweiTerms: {
        const QString origin = withoutTrailingSlash(config.text("huaweiTermsBaseUrl").trimmed());
        return origin.isEmpty() ? QString()
                                : origin + QStringLiteral("/legal/id/authentication-terms.htm?code=CN&language=zh-CN");
    }
    }
    return {};
}

namespace {

// An address to show, or false with the error toast that there is none.
bool hasAddress(QWidget* context, const QString& title, const QString& address)
{
    if (!address.isEmpty())
        return true;
    const QString text = QStringLiteral("打开") + title + QStringLiteral("失败: 未配置地址");
    logError(text);
    showToast(context, text, ToastType::error);
    return false;
}

template <class Dialog>
OverlayDialog* openDialog(QWidget* context, const QString& title, const QString& address)
{
    if (!context || !hasAddress(context, title, address))
        return nullptr;
    auto* dialog = new Dialog(title, address, context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

}  // namespace

OverlayDialog* showAgreement(QWidget* context, const QString& title, const QString& address)
{
    if (isHarmonyOs())
        return openDialog<AgreementDialog>(context, title, address);
    return openDialog<OpenInBrowserDialog>(context, title, address);
}

OverlayDialog* showAgreement(QWidget* context, AgreementDocument document)
{
    return showAgreement(context, agreementTitle(document), agreementAddress(document));
}

OverlayDialog* showAgreementDialog(QWidget* context, const QString& title, const QString& address)
{
    return openDialog<AgreementDialog>(context, title, address);
}

OverlayDialog* showAgreementDialog(QWidget* context, AgreementDocument document)
{
    return showAgreementDialog(context, agreementTitle(document), agreementAddress(document));
}

}  // namespace tamsora
