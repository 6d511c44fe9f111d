#include "core/service/RemoteImages.h"

#include "api/ProcessNetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace tamsora {

bool isLoadableImageAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

RemoteImages& RemoteImages::instance()
{
    static auto* images = new RemoteImages;
    return *images;
}

std::optional<QPixmap> RemoteImages::cached(const QString& key) const
{
    const auto it = cache_.find(key);
    if (it == cache_.end())
        return std::nullopt;
    return *it;
}

void RemoteImages::fetch(const QString& url, const QString& key)
{
    if (cache_.contains(key) || failed_.contains(key) || pending_.contains(key))
        return;
    const QUrl address(url);
    if (address.scheme() != QLatin1String("https") || address.host().isEmpty()) {
        failed_.insert(key);
        return;
    }
    pending_.insert(key);
    QNetworkRequest request(address);
    // A redirect may not leave https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(15000);
    if (!network_)
        network_ = newProcessNetwork();
    if (!network_) {
        pending_.remove(key);
        return;
    }
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxImageBytes || total > kMaxImageBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] {
        reply->deleteLater();
        pending_.remove(key);
        QPixmap image;
        const bool ok = reply->error() == QNetworkReply::NoError && reply->url().scheme() == QLatin1String("https");
        const QByteArray body = ok ? reply->read(kMaxImageBytes + 1) : QByteArray();
        if (!ok || body.size() > kMaxImageBytes || !image.loadFromData(body)) {
            failed_.insert(key);
            return;
        }
        cache_.insert(key, image);
        emit loaded(key);
    });
}

}  // namespace tamsora
