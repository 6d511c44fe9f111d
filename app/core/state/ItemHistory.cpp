/*
 * Loads the change log of one item and turns its values into readable text, through two layers of
 * encryption. fetchDecryptedHistory drives the rest: fetchItemHistory gets the log and opens the
 * server envelope around each value, then openLogEntryValues opens the inner layer with the vault
 * key, drops entries that show no change and sorts what is left. The order matters, since the
 * vault key is applied to what the envelope held. Failures end in the log and an empty list, so a
 * caller cannot tell a failed load from an item without history.
 */
#include "core/state/ItemHistory.h"

#include "api/PasswordItemsApi.h"
#include "api/records/PasswordItemLogListOut.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/crypto/VaultKeyService.h"
#include "core/vault/VaultRecord.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <exception>

namespace tamsora {

// Strictly greater, as a sort predicate must be: two entries of the same time compare as equal.
bool newestLogFirst(const PasswordItemLogOut& a, const PasswordItemLogOut& b) { return a.createdAt() > b.createdAt(); }

PasswordItemLogOut setLogEntryValues(const PasswordItemLogOut& entry, const QString& oldValue, const QString& newValue)
{
    return entry.rebuild(
        [&](PasswordItemLogOutBuilder& b) { b.setOptFieldOldValue(oldValue).setOptFieldNewValue(newValue); });
}

QCoro::Task<QList<PasswordItemLogOut>> openLogEntryValues(QList<PasswordItemLogOut> entries,
                                                          std::shared_ptr<VaultKeyService> key)
{
    QList<PasswordItemLogOut> kept;
    std::exception_ptr error;
    try {
        kept.reserve(entries.size());
        for (const PasswordItemLogOut& entry : entries) {
            QString oldValue = entry.optFieldOldValue().value_or(QString());
            QString newValue = entry.optFieldNewValue().value_or(QString());
            // An entry without the flag counts as plain. With a null key nothing is decrypted and
            // the values go on as they came.
            if (entry.isEncrypted().value_or(false) && key) {
                // An empty value does not open either: a sealed field's creation has no old
                // value, so it is not shown.
                try {
                    auto openingOld = key->decryptText(oldValue);
                    oldValue = co_await std::move(openingOld);
                    auto openingNew = key->decryptText(newValue);
                    newValue = co_await std::move(openingNew);
                } catch (const std::exception& e) {
                    logError(QStringLiteral("解密字段值失败: ") + errorText(e));
                    // Gives up this entry alone; left to the outer catch, the error would cost the
                    // whole list.
                    continue;
                }
            }
            // Compares the opened texts, not the sealed ones. Two missing values both read as ""
            // and so drop their entry.
            if (oldValue == newValue)
                continue;
            kept.append(setLogEntryValues(entry, oldValue, newValue));
        }
        // Stable, so entries of the same time keep the order they arrived in.
        std::stable_sort(kept.begin(), kept.end(), newestLogFirst);
        co_return kept;
    } catch (...) {
        error = std::current_exception();
    }
    logError(QStringLiteral("获取密码项目日志失败: ") + errorText(error));
    co_return QList<PasswordItemLogOut>();
}

QCoro::Task<QList<PasswordItemLogOut>> fetchItemHistory(qint64 itemId, ApiClient client)
{
    static const QString failed = QStringLiteral("获取密码项目日志失败: ");
    std::exception_ptr error;
    try {
        auto reply =
            co_await client.passwordItemsApi().getPasswordItemLogs(itemId, currentVaultSessionId().value_or(QString()));
        if (!reply) {
            logError(failed + reply.error().text());
            co_return QList<PasswordItemLogOut>();
        }
        if (!reply->data)
            co_return QList<PasswordItemLogOut>();
        // One RSA operation per value: a long log is opened off the event loop.
        QFuture<QList<PasswordItemLogOut>> opening = QtConcurrent::run([list = reply->data->data()] {
            QList<PasswordItemLogOut> out;
            out.reserve(list.size());
            for (const PasswordItemLogOut& entry : list)
                out.append(setLogEntryValues(entry, openServerEnvelope(entry.optFieldOldValue().value_or(QString())),
                                             openServerEnvelope(entry.optFieldNewValue().value_or(QString()))));
            return out;
        });
        // An exception in the worker is rethrown here and empties the whole result, unlike a
        // failed vault key decryption, which costs one entry.
        QList<PasswordItemLogOut> entries = co_await opening;
        co_return entries;
    } catch (...) {
        error = std::current_exception();
    }
    logError(failed + errorText(error));
    co_return QList<PasswordItemLogOut>();
}

QCoro::Task<QList<PasswordItemLogOut>> fetchDecryptedHistory(qint64 itemId, ApiClient client)
{
    std::exception_ptr error;
    try {
        auto fetching = fetchItemHistory(itemId, std::move(client));
        QList<PasswordItemLogOut> entries = co_await std::move(fetching);
        // The vault key is read after the fetch has finished, so it is the one current then, not
        // at the call.
        auto opening = openLogEntryValues(std::move(entries), currentVaultKey());
        QList<PasswordItemLogOut> shown = co_await std::move(opening);
        co_return shown;
    } catch (...) {
        error = std::current_exception();
    }
    logError(QStringLiteral("获取密码项目日志失败: ") + errorText(error));
    co_return QList<PasswordItemLogOut>();
}

}  // namespace tamsora
