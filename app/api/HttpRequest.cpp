#include "api/HttpRequest.h"

#include <QUrlQuery>

namespace tamsora {

void HttpHeaders::set(const QString& name, const QString& value)
{
    for (auto& entry : entries_) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    entries_.append({name, value});
}

void HttpHeaders::remove(const QString& name)
{
    entries_.removeIf([&](const Entry& entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool HttpHeaders::contains(const QString& name) const { return value(name).has_value(); }

std::optional<QString> HttpHeaders::value(const QString& name) const
{
    for (const auto& entry : entries_)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    return std::nullopt;
}

void CancelToken::cancel()
{
    if (cancelled_)
        return;
    cancelled_ = true;
    emit cancelled();
}

QString HttpRequest::urlText() const { return formRequestUrl(baseUrl, path, queryParameters); }

namespace {

bool startsWithHttpScheme(const QString& path)
{
    return path.startsWith(QLatin1String("http:")) || path.startsWith(QLatin1String("https:"));
}

}  // namespace

QString formRequestUrl(const QString& baseUrl, const QString& path,
                       const QList<QPair<QString, QString>>& queryParameters)
{
    QString url;
    if (startsWithHttpScheme(path)) {
        url = path;
    } else {
        url = baseUrl + path;
        const QStringList pieces = url.split(QLatin1String(":/"));
        if (pieces.size() == 2) {
            QString rest = pieces.at(1);
            rest.replace(QLatin1String("//"), QLatin1String("/"));
            url = pieces.at(0) + QLatin1String(":/") + rest;
        }
    }
    if (!queryParameters.isEmpty()) {
        QByteArray query;
        for (const auto& [key, value] : queryParameters) {
            if (!query.isEmpty())
                query += '&';
            query += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        url += (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QString::fromLatin1(query);
    }
    return url;
}

namespace {

void appendFormComponent(QByteArray& out, const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '*'
                           || b == '-' || b == '.' || b == '_';
        if (plain) {
            out += char(b);
        } else if (b == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        }
    }
}

}  // namespace

QByteArray encodeFormBody(const FormFields& fields)
{
    QByteArray out;
    for (const auto& [name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        appendFormComponent(out, name);
        out += '=';
        appendFormComponent(out, value);
    }
    return out;
}

}  // namespace tamsora
