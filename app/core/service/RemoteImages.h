#pragma once
// Pictures from outside addresses (item logos and icons, the account's avatar): fetched
// only over https, redirects never leaving https, and only up to a size cap; one
// process-wide cache with one fetch per key at a time. Anything else counts as failed, and
// the caller keeps its own placeholder.

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace tamsora {

// Whether a text is an address such images are fetched from: https with a host.
bool isLoadableImageAddress(const QString& address);

class RemoteImages final : public QObject {
    Q_OBJECT
public:
    // The largest image body taken from the network; a larger one is dropped.
    static constexpr qint64 kMaxImageBytes = 512 * 1024;

    static RemoteImages& instance();

    std::optional<QPixmap> cached(const QString& key) const;
    bool failed(const QString& key) const { return failed_.contains(key); }
    // Starts fetching `url` under `key` unless it is cached, failed or on its way; `loaded`
    // tells when it arrived.
    void fetch(const QString& url, const QString& key);

signals:
    void loaded(const QString& key);

private:
    RemoteImages() = default;

    // Made at the first fetch; null again once the application object went away.
    QPointer<QNetworkAccessManager> network_;
    QHash<QString, QPixmap> cache_;
    QSet<QString> failed_;
    QSet<QString> pending_;
};

}  // namespace tamsora
