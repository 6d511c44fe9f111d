#include "core/otp/Totp.h"

#include "core/otp/Base32.h"

#include <QDateTime>
#include <QUrl>
#include <QUrlQuery>

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <limits>

namespace tamsora {

namespace {

const QString kOtpauthPrefix = QStringLiteral("otpauth://");

const char* digestName(TotpAlgorithm algorithm)
{
    switch (algorithm) {
    case TotpAlgorithm::SHA256:
        return "SHA256";
    case TotpAlgorithm::SHA512:
        return "SHA512";
    case TotpAlgorithm::SHA1:
        break;
    }
    return "SHA1";
}

// A decimal integer query value, or nothing when the parameter is missing or not one.
std::optional<qint64> decimalParameter(const QUrlQuery& query, const QString& name)
{
    if (!query.hasQueryItem(name))
        return std::nullopt;
    bool ok = false;
    const qint64 value = query.queryItemValue(name, QUrl::FullyDecoded).toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// The code of a Base32 secret, or "" when the secret is not Base32 or gives no code.
QString codeOfSecret(const QString& secret, qint64 unixMillis, qint64 period, TotpAlgorithm algorithm, int digits)
{
    try {
        const QByteArray key = decodeBase32(secret);
        return totpCode(key, unixMillis, period, algorithm, digits).value_or(QString());
    } catch (const Base32Error&) {
        return {};
    }
}

}  // namespace

TotpAlgorithm totpAlgorithmFromName(const QString& name)
{
    const QString upper = name.toUpper();
    if (upper == u"SHA256")
        return TotpAlgorithm::SHA256;
    if (upper == u"SHA512")
        return TotpAlgorithm::SHA512;
    return TotpAlgorithm::SHA1;
}

std::optional<TotpParameters> readTotpParameters(const QString& storedText)
{
    if (storedText.isEmpty())
        return std::nullopt;
    TotpParameters params;
    if (!storedText.startsWith(kOtpauthPrefix)) {
        params.secret = storedText.trimmed();
        return params;
    }

    const QUrl url(storedText, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    const QUrlQuery query(url);
    params.secret = query.queryItemValue(QStringLiteral("secret"), QUrl::FullyDecoded).trimmed();
    if (params.secret.isEmpty())
        return std::nullopt;
    if (query.hasQueryItem(QStringLiteral("algorithm")))
        params.algorithm = totpAlgorithmFromName(query.queryItemValue(QStringLiteral("algorithm"), QUrl::FullyDecoded));
    if (const auto digits = decimalParameter(query, QStringLiteral("digits"))) {
        if (*digits > kMaxTotpDigits)
            return std::nullopt;
        // Zero or fewer digits means the default length, padding included.
        params.digits = *digits <= 0 ? kDefaultTotpDigits : static_cast<int>(*digits);
    }
    if (const auto period = decimalParameter(query, QStringLiteral("period")))
        params.period = *period;
    return params;
}

std::optional<QString> hotpCode(const QByteArray& key, quint64 counter, TotpAlgorithm algorithm, int digits)
{
    if (key.isEmpty() || digits < 1 || digits > kMaxTotpDigits)
        return std::nullopt;

    std::array<unsigned char, 8> message{};
    for (int i = 7; i >= 0; --i) {
        message[static_cast<size_t>(i)] = static_cast<unsigned char>(counter & 0xFF);
        counter >>= 8;
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    size_t macLength = 0;
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, digestName(algorithm), nullptr, key.constData(),
                   static_cast<size_t>(key.size()), message.data(), message.size(), mac.data(), mac.size(), &macLength)
        || macLength < 20) {
        ERR_clear_error();
        return std::nullopt;
    }

    // Dynamic truncation: 31 bits at the offset named by the low nibble of the last byte.
    const size_t offset = mac[macLength - 1] & 0x0F;
    const quint32 value = (static_cast<quint32>(mac[offset] & 0x7F) << 24)
                          | (static_cast<quint32>(mac[offset + 1]) << 16) | (static_cast<quint32>(mac[offset + 2]) << 8)
                          | static_cast<quint32>(mac[offset + 3]);
    qint64 modulus = 1;
    for (int i = 0; i < digits; ++i)
        modulus *= 10;
    return QStringLiteral("%1").arg(static_cast<qint64>(value) % modulus, digits, 10, QLatin1Char('0'));
}

std::optional<QString> totpCode(const QByteArray& key, qint64 unixMillis, qint64 periodSeconds, TotpAlgorithm algorithm,
                                int digits)
{
    if (periodSeconds < 1)
        return std::nullopt;
    const qint64 step = (unixMillis / 1000) / periodSeconds;
    return hotpCode(key, static_cast<quint64>(step), algorithm, digits);
}

QString currentTotpCode(const QString& storedText, qint64 unixMillis)
{
    const auto params = readTotpParameters(storedText);
    if (!params)
        return {};
    // A URI whose secret or period is unusable gives no code; read as a bare secret its
    // whole text would not be Base32 either, so there is no second chance to give.
    return codeOfSecret(params->secret, unixMillis, params->period, params->algorithm, params->digits);
}

QString currentTotpCode(const QString& storedText)
{
    return currentTotpCode(storedText, QDateTime::currentMSecsSinceEpoch());
}

QString totpFromBareSecret(const QString& text, qint64 unixMillis)
{
    return codeOfSecret(text.trimmed(), unixMillis, kDefaultTotpPeriod, TotpAlgorithm::SHA1, kDefaultTotpDigits);
}

QString totpFromBareSecret(const QString& text)
{
    return totpFromBareSecret(text, QDateTime::currentMSecsSinceEpoch());
}

void updateTotpDisplay(TotpViewState& view, qint64 unixMillis)
{
    view.codeText = currentTotpCode(view.secret, unixMillis);
    if (!view.secret.isEmpty() && view.codeText.isEmpty())
        view.codeText = QString::fromUtf16(kInvalidTotpSecretText);

    const auto params = readTotpParameters(view.secret);
    const qint64 period = params && params->period >= 1 ? params->period : kDefaultTotpPeriod;
    qint64 seconds = unixMillis / 1000;
    if (unixMillis < 0 && unixMillis % 1000 != 0)
        --seconds;  // whole seconds counted down, also before 1970
    const qint64 intoStep = ((seconds % period) + period) % period;
    view.secondsLeft = static_cast<int>(std::min<qint64>(period - intoStep, std::numeric_limits<int>::max()));
}

void updateTotpDisplay(TotpViewState& view) { updateTotpDisplay(view, QDateTime::currentMSecsSinceEpoch()); }

}  // namespace tamsora
