#include "StandinKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamsora::standin {

namespace {

// Both the size generated and the only size publicPemOf accepts, so changing it makes existing key
// files fail to load.
constexpr int kRsaBits = 2048;

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Bio = std::unique_ptr<BIO, BioFree>;
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Reports the oldest queued error and clears the rest, so that a later failure is not explained by
// a leftover one.
QString openSslError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("OpenSSL 未给出原因");
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return QString::fromLatin1(buffer);
}

// The bytes belong to the BIO and have no closing zero, so the length is needed. The QString is a
// copy and outlives the BIO.
QString bioText(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QString::fromLatin1(data, int(size));
}

std::optional<QString> writePublicPem(EVP_PKEY* key, QString* error)
{
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), key) != 1) {
        *error = QStringLiteral("写出公钥失败: ") + openSslError();
        return std::nullopt;
    }
    return bioText(bio.get());
}

std::optional<PemKeyPair> readKeyFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("读取密钥文件失败: ") + path + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    const QString pem = QString::fromLatin1(file.readAll());
    QString why;
    // The public half is worked out from the private one at each load, so the two cannot disagree.
    // This also checks the key's type and size before it is used.
    auto publicPem = publicPemOf(pem, &why);
    if (!publicPem) {
        *error = QStringLiteral("密钥文件无法使用: ") + path + QStringLiteral(": ") + why;
        return std::nullopt;
    }
    // Older files may have been made with looser rights; the key is secret either way.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return PemKeyPair{pem, *publicPem};
}

std::optional<PemKeyPair> loadOrCreate(const QString& path, QString* error)
{
    if (QFileInfo::exists(path))
        return readKeyFile(path, error);
    auto pair = generateRsaKeyPair(error);
    if (!pair)
        return std::nullopt;
    // The pair is returned only once it is on disk; otherwise clients could be given keys that the
    // next start no longer has.
    if (!writePrivateFile(path, pair->privatePem.toLatin1(), error))
        return std::nullopt;
    return pair;
}

}  // namespace

std::optional<PemKeyPair> generateRsaKeyPair(QString* error)
{
    Pkey key(EVP_RSA_gen(kRsaBits));
    if (!key) {
        *error = QStringLiteral("生成 RSA 密钥失败: ") + openSslError();
        return std::nullopt;
    }
    Bio bio(BIO_new(BIO_s_mem()));
    // PEM_write_bio_PrivateKey writes PKCS#8 ("BEGIN PRIVATE KEY"), unencrypted.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        *error = QStringLiteral("写出私钥失败: ") + openSslError();
        return std::nullopt;
    }
    auto publicPem = writePublicPem(key.get(), error);
    if (!publicPem)
        return std::nullopt;
    return PemKeyPair{bioText(bio.get()), *publicPem};
}

std::optional<QString> publicPemOf(const QString& privatePem, QString* error)
{
    auto key = RsaKey::fromPrivatePem(privatePem);
    if (!key) {
        *error = QStringLiteral("不是未加密的 PKCS#8 RSA 私钥");
        return std::nullopt;
    }
    if (EVP_PKEY_get_bits(key->get()) != kRsaBits) {
        *error = QStringLiteral("RSA 密钥长度不是 2048 位");
        return std::nullopt;
    }
    return writePublicPem(key->get(), error);
}

bool ensureStateDir(const QString& stateDir, QString* error)
{
    QDir dir(stateDir);
    if (!dir.exists() && !QDir().mkpath(stateDir)) {
        *error = QStringLiteral("创建状态目录失败: ") + stateDir;
        return false;
    }
    // Applies to a folder that already existed as well. Parent folders made by mkpath are not
    // narrowed.
    QFile::setPermissions(stateDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QByteArray target = QFile::encodeName(path);
    // The temporary file sits beside the target so that the rename stays within one file system;
    // the process id keeps two running processes from sharing a name.
    const QByteArray temp = target + ".tmp-" + QByteArray::number(qint64(::getpid()));
    ::unlink(temp.constData());
    // O_EXCL refuses a name that already exists, so the owner-only mode is sure to apply to a
    // newly made file. That is why a leftover of the same name is removed first.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *error = QStringLiteral("写入文件失败: ") + path + QStringLiteral(": ")
                 + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    qint64 written = 0;
    bool ok = true;
    // One write may take only part of the data: if 4 of 10 bytes go out, the next round sends 6
    // from offset 4. Empty input skips the loop and gives an empty file.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        written += n;
    }
    // The data must reach the disk before the rename, or a crash could leave the target name on an
    // incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // Kept because close may change errno before the reason for a failed write or fsync is put
    // into the message.
    const int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    // The rename swaps the file in one step, so a reader sees the old content or the new, never a
    // part. On failure the old target stays as it was.
    if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
        const int why = ok ? errno : savedErrno;
        ::unlink(temp.constData());
        *error =
            QStringLiteral("写入文件失败: ") + path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(why));
        return false;
    }
    return true;
}

std::optional<StandinKeys> loadOrCreateKeys(const QString& stateDir, QString* error)
{
    const QDir dir(stateDir);
    // Loading stops at the first pair that fails. Files already made stay and are read again at
    // the next start.
    auto service = loadOrCreate(dir.filePath(QStringLiteral("service-key.pem")), error);
    if (!service)
        return std::nullopt;
    auto client = loadOrCreate(dir.filePath(QStringLiteral("client-key.pem")), error);
    if (!client)
        return std::nullopt;
    auto bridge = loadOrCreate(dir.filePath(QStringLiteral("bridge-key.pem")), error);
    if (!bridge)
        return std::nullopt;
    auto extension = loadOrCreate(dir.filePath(QStringLiteral("extension-key.pem")), error);
    if (!extension)
        return std::nullopt;
    // Only these two are parsed into key objects; the bridge and extension pairs are just passed
    // on as PEM text.
    auto servicePrivate = RsaKey::fromPrivatePem(service->privatePem);
    auto clientPublic = RsaKey::fromPublicPem(client->publicPem);
    if (!servicePrivate || !clientPublic) {
        *error = QStringLiteral("读取 RSA 密钥失败");
        return std::nullopt;
    }
    // The order must follow the members of StandinKeys. Four of them have the same type, so
    // swapped pairs would still compile.
    return StandinKeys{*service, *client, *servicePrivate, *clientPublic, *bridge, *extension};
}

bool writeClientConfig(const QString& stateDir, quint16 port, const StandinKeys& keys, QString* error)
{
    nlohmann::ordered_json config = nlohmann::ordered_json::object();
    config["serviceBaseUrl"] = "http://127.0.0.1:" + std::to_string(port);
    config["servicePublicKeyPem"] = keys.service.publicPem.toStdString();
    config["clientPrivateKeyPem"] = keys.client.privatePem.toStdString();
    config["bridgePrivateKeyPem"] = keys.bridge.privatePem.toStdString();
    config["extensionPublicKeyPem"] = keys.extension.publicPem.toStdString();
    const std::string text = config.dump(2) + "\n";
    const QDir dir(stateDir);
    // Stops at the first failure. Each file is replaced whole, but the three are not replaced as
    // one, so files written before the failure keep their new content.
    return writePrivateFile(dir.filePath(QStringLiteral("client-config.json")), QByteArray::fromStdString(text), error)
           && writePrivateFile(dir.filePath(QStringLiteral("bridge_public.pem")), keys.bridge.publicPem.toUtf8(), error)
           && writePrivateFile(dir.filePath(QStringLiteral("extension_private.pem")),
                               keys.extension.privatePem.toUtf8(), error);
}

}  // namespace tamsora::standin
