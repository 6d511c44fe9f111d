#include "core/crypto/PasswordGenerator.h"

#include "core/crypto/SecureRandom.h"

#include <QList>

#include <utility>

namespace tamsora {

namespace {

QChar drawFrom(const QString& pool) { return pool.at(secureUniform(static_cast<int>(pool.size()))); }

}  // namespace

QString generatePassword(const PasswordGeneratorOptions& options)
{
    QList<QString> pools;
    if (options.lowerCase)
        pools << QString::fromLatin1(kLowerCasePool);
    if (options.upperCase)
        pools << QString::fromLatin1(kUpperCasePool);
    if (options.digits)
        pools << QString::fromLatin1(kDigitPool);
    if (options.symbols)
        pools << QString::fromLatin1(kSymbolPool);
    if (pools.isEmpty() || options.length < 1)
        return {};

    const QString alphabet = pools.join(QString());
    QString password;
    password.reserve(options.length);
    for (const QString& pool : pools) {
        if (password.size() >= options.length)
            break;
        password.append(drawFrom(pool));
    }
    while (password.size() < options.length)
        password.append(drawFrom(alphabet));

    // Fisher-Yates: the class characters placed first end up anywhere.
    for (qsizetype i = password.size() - 1; i > 0; --i) {
        const qsizetype j = secureUniform(static_cast<int>(i + 1));
        std::swap(password[i], password[j]);
    }
    return password;
}

}  // namespace tamsora
