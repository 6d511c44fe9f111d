#include "StandinCommon.h"

#include "core/crypto/SecureRandom.h"

#include <QDateTime>

namespace tamsora::standin {

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

QString randomId()
{
    return QString::fromLatin1(
        secureRandomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

Reply okReply(Json data, const QString& message) { return Reply::json(200, envelope(0, message, std::move(data))); }

Reply failReply(int code, const QString& message, Json data)
{
    return Reply::json(200, envelope(code, message, std::move(data)));
}

Reply statusReply(int status, const QString& message)
{
    return Reply::json(status, envelope(status, message, nullptr));
}

}  // namespace tamsora::standin
