#pragma once
// Time-based one-time codes (RFC 6238 over RFC 4226) from the stored text of a TOTP field:
// an "otpauth://" URI as scanned from a QR code, or a bare Base32 secret. Nothing here
// raises or logs: a text from which no code can be computed gives the empty text, so the
// item view and the browser bridge never see an error, and no secret reaches a log line.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tamsora {

enum class TotpAlgorithm { SHA1, SHA256, SHA512 };

// "SHA1", "SHA256" or "SHA512" in any case; anything else (such as "SHA-256") is SHA1.
TotpAlgorithm totpAlgorithmFromName(const QString& name);

// A code longer than 10 digits cannot be taken from the 31-bit truncated value, so a
// secret that asks for more gives no code at all rather than a shorter one that the
// service would refuse.
inline constexpr int kMaxTotpDigits = 10;
inline constexpr int kDefaultTotpDigits = 6;
inline constexpr qint64 kDefaultTotpPeriod = 30;

// The parameters of one computation, read from a stored text.
struct TotpParameters {
    QString secret;  // Base32, trimmed
    TotpAlgorithm algorithm = TotpAlgorithm::SHA1;
    int digits = kDefaultTotpDigits;
    qint64 period = kDefaultTotpPeriod;  // seconds
};

// The parameters of a stored text, or nothing when it holds none: an empty text, an
// "otpauth://" URI that does not parse or has no "secret", or a digits value above 10.
// A text that does not begin with "otpauth://" is a bare secret with the defaults. A
// digits or period value that is not a decimal integer keeps its default; digits of 0 or
// less mean 6. The secret itself is not checked here.
std::optional<TotpParameters> readTotpParameters(const QString& storedText);

// RFC 4226: the code of `counter` under `key`, `digits` long with leading zeros kept, or
// nothing for an empty key or digits outside 1..10.
std::optional<QString> hotpCode(const QByteArray& key, quint64 counter, TotpAlgorithm algorithm, int digits);

// RFC 6238: the code of the time step that holds `unixMillis`, or nothing for an empty key,
// digits outside 1..10 or a period below 1 second.
std::optional<QString> totpCode(const QByteArray& key, qint64 unixMillis, qint64 periodSeconds, TotpAlgorithm algorithm,
                                int digits);

// The code of a stored TOTP field value (already opened if it was sealed) at the given
// time, or "" when there is no code.
QString currentTotpCode(const QString& storedText, qint64 unixMillis);
// The same at the current time.
QString currentTotpCode(const QString& storedText);

// The code of the trimmed text as a bare Base32 secret, with SHA1, 30 s and 6 digits, or "".
QString totpFromBareSecret(const QString& text, qint64 unixMillis);
QString totpFromBareSecret(const QString& text);

// What the one-time-code view shows of a field: its code and the seconds left in the code's
// time step. The view owns one and refreshes it every second.
struct TotpViewState {
    QString secret;  // the field's opened value
    QString codeText;  // the code, "无效密钥" when none can be computed, "" for no secret
    int secondsLeft = 30;
};

// Text shown in place of a code when the stored secret gives none.
inline constexpr char16_t kInvalidTotpSecretText[] = u"无效密钥";

// Sets the view's code text and seconds left for the given time. The countdown follows the
// secret's own period (30 s unless the URI says otherwise), counted from 1970 like the code
// itself, so it reaches 1 exactly when the code is about to change.
void updateTotpDisplay(TotpViewState& view, qint64 unixMillis);
// The same at the current time.
void updateTotpDisplay(TotpViewState& view);

}  // namespace tamsora
