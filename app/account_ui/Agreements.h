#pragma once
// The legal documents that the sign-in screens link to, and how one is shown: in the user's
// browser after a confirmation, or on HarmonyOS inside the program (AgreementDialog). Their
// addresses are configuration values: the user agreement lives on the service's own origin,
// the privacy policy on an outside agreement page (configuration keys privacyPolicyBaseUrl
// and privacyPolicyAgreementId), the Huawei account terms on Huawei's pages (huaweiTermsBaseUrl).

#include <QString>

class QWidget;

namespace tamsora {

class OverlayDialog;

enum class AgreementDocument { userAgreement, privacyPolicy, huaweiTerms };

// "用户协议", "隐私政策" or "华为账号用户认证协议".
QString agreementTitle(AgreementDocument document);

// The document's address from the configuration: the service origin with
// "/user_agreement.html", or the agreement page's origin with "/index.html" and the query
// lang=zh and agreementId=<id>, or the Huawei origin with "/legal/id/authentication-terms.htm"
// and code=CN&language=zh-CN. "" when the configuration lacks the origin.
QString agreementAddress(AgreementDocument document);

// Shows a document over the window of `context` and returns at once: on HarmonyOS in an
// AgreementDialog, elsewhere in the confirmation that opens it in the browser. Without an
// address there is nothing to open: an error toast says so. Returns the dialog shown, or null.
OverlayDialog* showAgreement(QWidget* context, const QString& title, const QString& address);
OverlayDialog* showAgreement(QWidget* context, AgreementDocument document);

// Shows the document in an AgreementDialog whatever the platform (the Huawei sign-in screen,
// which exists only on HarmonyOS, uses it). Null, with an error toast, without an address.
OverlayDialog* showAgreementDialog(QWidget* context, const QString& title, const QString& address);
OverlayDialog* showAgreementDialog(QWidget* context, AgreementDocument document);

}  // namespace tamsora
