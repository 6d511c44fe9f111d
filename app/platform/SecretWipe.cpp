#include "platform/SecretWipe.h"

#include <openssl/crypto.h>

namespace tamsora {

void wipeMemory(void* data, size_t size)
{
    if (data && size > 0)
        OPENSSL_cleanse(data, size);
}

void wipeBytes(QByteArray& bytes)
{
    if (!bytes.isEmpty() && bytes.isDetached())
        wipeMemory(bytes.data(), size_t(bytes.size()));
    bytes = QByteArray();
}

void wipeText(QString& text)
{
    if (!text.isEmpty() && text.isDetached())
        wipeMemory(text.data(), size_t(text.size()) * sizeof(QChar));
    text = QString();
}

void wipeStdString(std::string& text)
{
    // The whole capacity: a string that shrank keeps its earlier characters past its end.
    wipeMemory(text.data(), text.capacity());
    text.clear();
    text.shrink_to_fit();
}

}  // namespace tamsora
