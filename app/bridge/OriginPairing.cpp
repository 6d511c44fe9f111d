/*
 * Turns the origin of a request into a yes or no and keeps the answers. originPairing answers from
 * the two sets in memory, joins a prompt already open for the same origin, or opens one through
 * askOnce, which records the user's answer and has persistOriginSet save it. loadOriginSets fills
 * the sets from the store and belongs before the first request. The sets compare exact text, so
 * callers pass what normalisedOrigin gives. Methods that wait hold a QPointer to the object and
 * check it before touching members again, as the object may be destroyed meanwhile.
 */
#include "bridge/OriginPairing.h"

#include "core/state/SerialSecureStore.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"
#include "platform/PlatformServices.h"
#include "platform/SecureStore.h"

#include <QUrl>

#include <qcoro/qcorosignal.h>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tamsora {

namespace {

using json = nlohmann::ordered_json;

const QStringList kExtensionSchemes = {QStringLiteral("chrome-extension"), QStringLiteral("moz-extension"),
                                       QStringLiteral("ms-browser-extension"), QStringLiteral("extension")};
// Written as QUrl::host() gives them, so the IPv6 address stands without its brackets.
const QStringList kLoopbackHosts = {QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), QStringLiteral("::1")};

// The texts of a stored set, or none when the value is not a JSON array.
std::optional<QSet<QString>> readSet(const QString& value)
{
    // With exceptions off, a text that does not parse yields a discarded value, which the array
    // check turns away.
    const json parsed = json::parse(value.toStdString(), nullptr, false);
    if (!parsed.is_array())
        return std::nullopt;
    QSet<QString> set;
    for (const json& element : parsed) {
        if (!element.is_string())
            continue;
        // Entries pass through the normal form again: one that is no origin is dropped, and two
        // spellings of one origin become one.
        if (const auto origin = normalisedOrigin(QString::fromStdString(element.get<std::string>())))
            set.insert(*origin);
    }
    return set;
}

}  // namespace

std::optional<QString> normalisedOrigin(const QString& origin)
{
    if (origin.isEmpty() || origin.size() > 2048)
        return std::nullopt;
    const QUrl url(origin, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty() || !url.userInfo().isEmpty()
        || !url.path().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // Nothing but "scheme://authority" may stand in the text.
    if (!origin.contains(QStringLiteral("://")))
        return std::nullopt;
    const QString host = url.host(QUrl::EncodeUnicode).toLower();
    QString text = url.scheme().toLower() + QStringLiteral("://")
                   + (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host);
    if (url.port() != -1)
        text += QLatin1Char(':') + QString::number(url.port());
    return text;
}

bool isAllowedOrigin(const QString& origin)
{
    const std::optional<QString> normal = normalisedOrigin(origin);
    if (!normal)
        return false;
    const QUrl url(*normal);
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return kLoopbackHosts.contains(url.host());
    return kExtensionSchemes.contains(scheme);
}

QString loggableText(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (out.size() >= 200)
            break;
        if (c.unicode() < 0x20 || c.unicode() >= 0x7f)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    // An escape adds six characters and can pass the limit: 199 characters and one escape make
    // 205, cut back to 200.
    return out.left(200);
}

OriginPairing::OriginPairing(std::shared_ptr<SecureStore> store, std::shared_ptr<ConsentAsker> asker, QObject* parent)
    : QObject(parent),
      store_(serialised(store ? std::move(store) : PlatformServices::secureStore())),
      asker_(std::move(asker))
{}

OriginPairing::~OriginPairing() = default;

QSet<QString>& OriginPairing::setOf(const QString& key)
{
    return key == QLatin1String(kPairedOriginsKey) ? paired_ : denied_;
}

QCoro::Task<void> OriginPairing::loadOriginSets()
{
    const QPointer<OriginPairing> self(this);
    // The local copy keeps the store alive through the reads even if this object goes away.
    const std::shared_ptr<SecureStore> store = store_;
    static const QString failed = QStringLiteral("读取扩展配对记录失败: ");
    if (!store) {
        logError(failed + QStringLiteral("没有可用的安全存储"));
        co_return;
    }
    for (const char* name : {kPairedOriginsKey, kDeniedOriginsKey}) {
        const QString key = QString::fromLatin1(name);
        const StoreRead<QString> read = co_await store->read(key);
        if (!self)
            co_return;
        // A set that cannot be read keeps its present content in memory and does not stop the
        // other one from loading.
        if (read.isFailed()) {
            logError(failed + read.error());
            continue;
        }
        if (!read.isFound() || read.value().isEmpty())
            continue;
        const std::optional<QSet<QString>> set = readSet(read.value());
        if (!set) {
            logError(failed + QStringLiteral("记录不是 JSON 数组"));
            continue;
        }
        setOf(key) = *set;
    }
}

QCoro::Task<void> OriginPairing::persistOriginSet(QString key)
{
    const QPointer<OriginPairing> self(this);
    const std::shared_ptr<SecureStore> store = store_;
    static const QString failed = QStringLiteral("保存扩展配对记录失败: ");
    if (!store) {
        logError(failed + QStringLiteral("没有可用的安全存储"));
        co_return;
    }
    // What is stored may hold origins this run has not read (a read that failed at start,
    // another run): merged, never written over.
    const StoreRead<QString> read = co_await store->read(key);
    if (!self)
        co_return;
    // Giving up here loses the save, not the answer: the set in memory still holds it for this
    // run.
    if (read.isFailed()) {
        logError(failed + QStringLiteral("无法读取已保存的记录: ") + read.error());
        co_return;
    }
    QSet<QString>& set = setOf(key);
    if (read.isFound() && !read.value().isEmpty()) {
        const std::optional<QSet<QString>> stored = readSet(read.value());
        if (!stored) {
            logError(failed + QStringLiteral("已保存的记录无法读取，未覆盖"));
            co_return;
        }
        // The merge changes memory too: {A} here and {B} in the store leave {A, B} in memory and
        // in the text to be written.
        set.unite(*stored);
    }
    QStringList sorted(set.begin(), set.end());
    // QSet has no fixed order; sorting makes equal sets give the same text.
    std::sort(sorted.begin(), sorted.end());
    json array = json::array();
    for (const QString& origin : sorted)
        array.push_back(origin.toStdString());
    const QString text = QString::fromStdString(array.dump());
    const StoreStatus written = co_await store->write(key, text);
    if (!written)
        logError(failed + written.error());
}

QCoro::Task<bool> OriginPairing::originPairing(QString origin)
{
    if (origin.isEmpty())
        co_return false;
    // The paired set is looked at first, so an origin found in both sets is allowed.
    if (paired_.contains(origin))
        co_return true;
    if (denied_.contains(origin))
        co_return false;
    const QPointer<OriginPairing> self(this);
    std::shared_ptr<Pending> pending = pending_.value(origin);
    if (!pending) {
        // These limits meet only an origin that needs a prompt of its own: with three prompts open
        // a fourth origin is refused, but a request joining an open prompt is not.
        if (paired_.size() >= kMaxStoredOrigins || pending_.size() >= kMaxOpenPrompts) {
            logWarning(QStringLiteral("配对请求过多，已拒绝: Origin=") + loggableText(origin));
            co_return false;
        }
        pending = std::make_shared<Pending>();
        // Entered before the first wait, so that a request arriving while the prompt is open finds
        // it and raises no second one.
        pending_.insert(origin, pending);
        co_return co_await askOnce(origin, pending);
    }
    // Another request of this origin asked already: its answer is this one's too.
    while (!pending->done) {
        // The signal is sent for whichever origin was answered, so waking up does not mean this
        // one is decided; the loop checks done again. The shared Pending outlives its entry in
        // pending_.
        co_await qCoro(this, &OriginPairing::consentAnswered);
        if (!self)
            co_return false;
    }
    co_return pending->allowed;
}

QCoro::Task<bool> OriginPairing::askOnce(QString origin, std::shared_ptr<Pending> pending)
{
    const QPointer<OriginPairing> self(this);
    // This value stands when there is no asker or ask fails, so such a case refuses and stores
    // nothing.
    ConsentAnswer answer = ConsentAnswer::refused;
    try {
        if (const std::shared_ptr<ConsentAsker> asker = asker_)
            answer = co_await asker->ask(origin);
    } catch (const std::exception&) {
        logError(QStringLiteral("请求用户确认扩展来源失败: ") + errorText(std::current_exception()));
    }
    // Set before the signal goes out, because the waiting requests read both fields when they
    // wake.
    pending->done = true;
    pending->allowed = answer == ConsentAnswer::allowed;
    if (!self)
        co_return pending->allowed;
    pending_.remove(origin);
    Q_EMIT consentAnswered(origin);
    // Once 64 refusals are kept, a further "denied" still refuses this request but is not stored,
    // so that origin can be asked about again.
    if (answer == ConsentAnswer::allowed) {
        paired_.insert(origin);
        denied_.remove(origin);
        co_await persistOriginSet(QString::fromLatin1(kPairedOriginsKey));
    } else if (answer == ConsentAnswer::denied && denied_.size() < kMaxStoredOrigins) {
        denied_.insert(origin);
        co_await persistOriginSet(QString::fromLatin1(kDeniedOriginsKey));
    }
    co_return pending->allowed;
}

}  // namespace tamsora
