#include "platform/KeychainSecureStore.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace tamsora {

namespace {

// A job may still be inside its own finished() emission when the awaiting coroutine goes
// on, so it is released through the event loop, never deleted in place.
struct DeleteLater {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};
template <typename J>
using JobPtr = std::unique_ptr<J, DeleteLater>;

template <typename J>
JobPtr<J> makeJob(const QString& service, const QString& key)
{
    JobPtr<J> job(new J(service));
    job->setAutoDelete(false);
    // Never the plain-text QSettings store that QtKeychain can fall back to.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Runs the job to its end; false when it vanished without finishing.
QCoro::Task<bool> runJob(QKeychain::Job* job)
{
    QPointer<QKeychain::Job> guard(job);
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();  // QtKeychain starts the work from the event loop, never inside start()
    QKeychain::Job* const done = co_await std::move(finished);
    co_return done != nullptr && !guard.isNull();
}

QString errorText(QKeychain::Error code, const QString& detail)
{
    QString text;
    switch (code) {
    case QKeychain::NoError:
        text = QStringLiteral("安全存储出错");
        break;
    case QKeychain::EntryNotFound:
        text = QStringLiteral("安全存储中没有该条目");
        break;
    case QKeychain::CouldNotDeleteEntry:
        text = QStringLiteral("无法删除安全存储中的条目");
        break;
    case QKeychain::AccessDeniedByUser:
        text = QStringLiteral("用户拒绝访问安全存储");
        break;
    case QKeychain::AccessDenied:
        text = QStringLiteral("无权访问安全存储");
        break;
    case QKeychain::NoBackendAvailable:
        text = QStringLiteral("没有可用的安全存储服务");
        break;
    case QKeychain::NotImplemented:
        text = QStringLiteral("此平台不支持安全存储");
        break;
    case QKeychain::OtherError:
        text = QStringLiteral("安全存储出错");
        break;
    }
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + QLatin1Char(')');
    return text;
}

QString lostJobText() { return QStringLiteral("安全存储操作未完成"); }

}  // namespace

QString KeychainSecureStore::defaultServiceName() { return QStringLiteral("Tamsora"); }

KeychainSecureStore::KeychainSecureStore(QString serviceName) : service_(std::move(serviceName)) {}

QCoro::Task<StoreRead<QString>> KeychainSecureStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(service_, key);
    if (!co_await runJob(job.get()))
        co_return StoreRead<QString>::failed(lostJobText());
    switch (job->error()) {
    case QKeychain::NoError:
        co_return StoreRead<QString>::found(job->textData());
    case QKeychain::EntryNotFound:
        co_return StoreRead<QString>::absent();
    default:
        co_return StoreRead<QString>::failed(errorText(job->error(), job->errorString()));
    }
}

QCoro::Task<StoreStatus> KeychainSecureStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(service_, key);
    job->setTextData(value);
    if (!co_await runJob(job.get()))
        co_return StoreStatus::failed(lostJobText());
    if (job->error() != QKeychain::NoError)
        co_return StoreStatus::failed(errorText(job->error(), job->errorString()));
    co_return StoreStatus::ok();
}

QCoro::Task<StoreStatus> KeychainSecureStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(service_, key);
    if (!co_await runJob(job.get()))
        co_return StoreStatus::failed(lostJobText());
    switch (job->error()) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound:
        co_return StoreStatus::ok();
    default:
        co_return StoreStatus::failed(errorText(job->error(), job->errorString()));
    }
}

}  // namespace tamsora
