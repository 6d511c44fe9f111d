#pragma once
// Which web origins may talk to the bridge: only loopback pages and browser extensions, and
// of those only the ones the user allowed. A new origin is asked about once, in a prompt in
// the window; the answer of each origin is its own. Allowed origins and origins the user
// refused ("拒绝") are kept in the secure store as JSON arrays of texts:
//
//   ts_paired_origins   the allowed origins
//   ts_denied_origins   the refused ones
//
// A prompt that timed out, could not be shown or failed refuses only the request that
// asked. At most 3 prompts are open at once and at most 64 origins are kept per set; past
// either limit a new origin is refused without asking and nothing is stored. A stored set
// that could not be read is never written over. Event loop only.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tamsora {

class SecureStore;

inline constexpr const char* kPairedOriginsKey = "ts_paired_origins";
inline constexpr const char* kDeniedOriginsKey = "ts_denied_origins";
inline constexpr int kMaxOpenPrompts = 3;
inline constexpr int kMaxStoredOrigins = 64;

// The origin in its one stored form, "scheme://host[:port]" with scheme and host in lower
// case (an IPv6 host in brackets); none unless the text is exactly such an origin (no user
// info, path, query or fragment).
std::optional<QString> normalisedOrigin(const QString& origin);

// True for http and https on 127.0.0.1, localhost or ::1 (any port), and for the extension
// schemes chrome-extension, moz-extension, ms-browser-extension and extension.
bool isAllowedOrigin(const QString& origin);

// A text for a log line: control and non-ASCII characters escaped, cut to 200 characters.
QString loggableText(const QString& text);

enum class ConsentAnswer {
    allowed,  // "允许"
    denied,  // "拒绝": stored, never asked again
    refused,  // timed out, closed, no window, failed: this request only
};

// Asks the user about one origin.
class ConsentAsker {
public:
    virtual ~ConsentAsker() = default;
    virtual QCoro::Task<ConsentAnswer> ask(QString origin) = 0;
};

class OriginPairing : public QObject {
    Q_OBJECT
public:
    // Without a store the registered secure store is used.
    OriginPairing(std::shared_ptr<SecureStore> store, std::shared_ptr<ConsentAsker> asker, QObject* parent = nullptr);
    ~OriginPairing() override;

    // Replaces each set by what the store holds, when that is a non-empty JSON array.
    QCoro::Task<void> loadOriginSets();
    // Whether the (normalised) origin may use the bridge, asking the user when it is new.
    QCoro::Task<bool> originPairing(QString origin);

    const QSet<QString>& pairedOrigins() const { return paired_; }
    const QSet<QString>& deniedOrigins() const { return denied_; }
    int openPrompts() const { return int(pending_.size()); }

Q_SIGNALS:
    void consentAnswered(const QString& origin);

private:
    struct Pending {
        bool done = false;
        bool allowed = false;
    };
    QCoro::Task<bool> askOnce(QString origin, std::shared_ptr<Pending> pending);
    QCoro::Task<void> persistOriginSet(QString key);
    QSet<QString>& setOf(const QString& key);

    std::shared_ptr<SecureStore> store_;
    std::shared_ptr<ConsentAsker> asker_;
    QSet<QString> paired_;
    QSet<QString> denied_;
    QHash<QString, std::shared_ptr<Pending>> pending_;
};

}  // namespace tamsora
