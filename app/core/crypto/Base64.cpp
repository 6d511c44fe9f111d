#include "core/crypto/Base64.h"

#include "core/crypto/CryptoError.h"

#include <array>

namespace tamsora {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<signed char, 128> makeDecodeTable()
{
    std::array<signed char, 128> table{};
    for (auto& v : table)
        v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}

constexpr auto kDecode = makeDecodeTable();

int sextet(QChar c)
{
    const char16_t u = c.unicode();
    return u < 128 ? kDecode[u] : -1;
}

}  // namespace

QString encodeBase64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

std::optional<QByteArray> decodeBase64Strict(QStringView text)
{
    const qsizetype n = text.size();
    if (n % 4 != 0)
        return std::nullopt;
    if (n == 0)
        return QByteArray();

    qsizetype padding = 0;
    if (text[n - 1] == u'=')
        padding = text[n - 2] == u'=' ? 2 : 1;

    QByteArray out(n / 4 * 3 - padding, Qt::Uninitialized);
    char* o = out.data();
    for (qsizetype i = 0; i < n; i += 4) {
        const bool last = i + 4 == n;
        const qsizetype real = last ? 4 - padding : 4;
        int v[4] = {0, 0, 0, 0};
        for (qsizetype j = 0; j < real; ++j) {
            v[j] = sextet(text[i + j]);
            if (v[j] < 0)
                return std::nullopt;
        }
        const quint32 group = (quint32(v[0]) << 18) | (quint32(v[1]) << 12) | (quint32(v[2]) << 6) | quint32(v[3]);
        *o++ = char(group >> 16);
        if (real == 4) {
            *o++ = char(group >> 8);
            *o++ = char(group);
        } else if (real == 3) {
            if (group & 0xFF)  // unused bits must be zero
                return std::nullopt;
            *o++ = char(group >> 8);
        } else if (group & 0xFFFF) {
            return std::nullopt;
        }
    }
    return out;
}

QByteArray decodeBase64OrThrow(QStringView text, const QString& what)
{
    auto bytes = decodeBase64Strict(text);
    if (!bytes)
        throw CryptoError(what + QStringLiteral("不是有效的 base64"));
    return *std::move(bytes);
}

}  // namespace tamsora
