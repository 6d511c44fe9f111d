#include "core/service/BrandLogos.h"

#include "core/util/UrlUtils.h"
#include "platform/AppConfig.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace tamsora {

namespace {

int randomIndex(int count) { return static_cast<int>(QRandomGenerator::global()->bounded(count)); }

}  // namespace

BrandLogoConfig BrandLogoConfig::fromAppConfig()
{
    BrandLogoConfig config;
    const QUrl origin(appConfig().text("brandLogoOrigin"));
    if (origin.isValid() && origin.scheme() == QLatin1String("https") && !origin.host().isEmpty()) {
        QString text = origin.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
        while (text.endsWith(QLatin1Char('/')))
            text.chop(1);
        config.origin = text;
    }
    static const QRegularExpression idForm(QStringLiteral("^[A-Za-z0-9_-]{19}$"));
    for (const QString& id : appConfig().texts("brandLogoClientIds"))
        if (idForm.match(id).hasMatch())
            config.clientIds << id;
    return config;
}

std::optional<QString> brandLogoDomain(const std::optional<QList<FieldRecord>>& fields)
{
    if (!fields)
        return std::nullopt;
    for (const FieldRecord& field : *fields) {
        if (field.fieldType.toLower() != QLatin1String("url") || field.fieldValue.isEmpty())
            continue;
        std::optional<QString> host = hostWithoutWww(field.fieldValue);
        if (!host || host->isEmpty())
            continue;
        // The parser lower-cases the host; only a "www" written in lower case is dropped.
        const QString parsed = QUrl(field.fieldValue).host();
        const qsizetype at = field.fieldValue.indexOf(parsed, 0, Qt::CaseInsensitive);
        if (parsed != *host && at >= 0 && !field.fieldValue.mid(at).startsWith(QLatin1String("www.")))
            host = parsed;
        if (!host->contains(QLatin1Char('.')))
            continue;
        return *host;
    }
    return std::nullopt;
}

std::optional<QString> brandLogoUrl(const std::optional<QList<FieldRecord>>& fields, double size, bool dark,
                                    const BrandLogoConfig& config, int (*pickClientId)(int count))
{
    if (!config.usable())
        return std::nullopt;
    const std::optional<QString> domain = brandLogoDomain(fields);
    if (!domain)
        return std::nullopt;
    const int pick = (pickClientId ? pickClientId : randomIndex)(static_cast<int>(config.clientIds.size()));
    const QString clientId = config.clientIds.value(std::clamp(pick, 0, static_cast<int>(config.clientIds.size()) - 1));
    const QString side = QString::number(static_cast<qint64>(size));
    // The domain comes from an item's value: encoded, so it can only ever be one path segment.
    return config.origin + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(*domain))
           + QStringLiteral("/icon/theme/") + (dark ? QStringLiteral("dark") : QStringLiteral("light"))
           + QStringLiteral("/fallback/lettermark/w/") + side + QStringLiteral("/h/") + side + QStringLiteral("?c=")
           + QString::fromLatin1(QUrl::toPercentEncoding(clientId));
}

QString brandLogoCacheKey(const QString& url)
{
    const qsizetype at = url.indexOf(QLatin1String("fallback"));
    return at < 0 ? url : url.left(at);
}

}  // namespace tamsora
