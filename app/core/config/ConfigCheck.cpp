#include "core/config/ConfigCheck.h"

#include "api/ApiClient.h"
#include "core/crypto/ServiceEnvelope.h"
#include "platform/Log.h"

namespace tamsora {

using namespace Qt::Literals::StringLiterals;

QStringList configurationProblems(const AppConfig& config)
{
    QStringList problems;
    const QString origin = config.serviceBaseUrl();
    if (origin.isEmpty())
        problems << u"serviceBaseUrl: 未配置"_s;
    else if (auto problem = checkBaseUrl(origin))
        problems << u"serviceBaseUrl: "_s + *problem;
    if (auto problem = rsaKeyProblem(config.servicePublicKeyPem(), false))
        problems << u"servicePublicKeyPem: "_s + *problem;
    if (auto problem = rsaKeyProblem(config.clientPrivateKeyPem(), true))
        problems << u"clientPrivateKeyPem: "_s + *problem;
    return problems;
}

bool reportConfigurationProblems(const AppConfig& config)
{
    const QStringList problems = configurationProblems(config);
    for (const QString& problem : problems)
        logError(u"配置有误，相关功能将无法使用: "_s + problem);
    return problems.isEmpty();
}

}  // namespace tamsora
