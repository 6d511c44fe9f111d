/*
 * Reduces a web address to its host and the host to its registrable domain, with addressHost doing
 * the parsing and registrableDomain the suffix lookup.
 */
#include "bridge/RegistrableDomain.h"

#include "platform/Log.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

#include <libpsl.h>

namespace tamsora {

namespace {

// The text after every leading http or https scheme prefix, up to the first "/".
QString authorityPart(QString text)
{
    static const QString prefixes[] = {QStringLiteral("https://"), QStringLiteral("http://")};
    for (bool again = true; again;) {
        again = false;
        for (const QString& prefix : prefixes) {
            if (text.startsWith(prefix, Qt::CaseInsensitive)) {
                text = text.mid(prefix.size());
                again = true;
            }
        }
    }
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    return slash < 0 ? text : text.left(slash);
}

}  // namespace

std::optional<QString> addressHost(const QString& url)
{
    const QString authority = authorityPart(url.trimmed());
    if (authority.isEmpty())
        return QString();
    // Query and fragment end the authority as well.
    QString cut = authority;
    const qsizetype end = cut.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (end >= 0)
        cut = cut.left(end);
    // The scheme is only a carrier that lets QUrl parse the authority by its strict rules.
    QUrl parsed;
    parsed.setScheme(QStringLiteral("http"));
    parsed.setAuthority(cut, QUrl::StrictMode);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.host(QUrl::EncodeUnicode).toLower();
}

QString registrableDomain(const QString& url)
{
    const std::optional<QString> host = addressHost(url);
    if (!host) {
        logError(QStringLiteral("提取域名失败: 无法解析的网址"));
        return url.toLower();
    }
    if (host->isEmpty())
        return {};
    if (!QHostAddress(*host).isNull())
        return *host;
    const QByteArray ascii = host->toUtf8();
    // The result points into the buffer of ascii, which must therefore outlive it; null means
    // there is no registrable domain.
    const char* domain = psl_registrable_domain(psl_builtin(), ascii.constData());
    return domain ? QString::fromUtf8(domain) : QString();
}

}  // namespace tamsora
