#pragma once
// What the fuzz targets share about keys: a key's PEM text.

#include <QString>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace tamsora::fuzz {

// The PKCS#8 private half or the SubjectPublicKeyInfo public half of `key`, as PEM text.
inline QString pemOf(EVP_PKEY* key, bool isPrivate)
{
    BIO* bio = BIO_new(BIO_s_mem());
    if (isPrivate)
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    else
        PEM_write_bio_PUBKEY(bio, key);
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    QString pem = QString::fromLatin1(data, len);
    BIO_free(bio);
    return pem;
}

}  // namespace tamsora::fuzz
