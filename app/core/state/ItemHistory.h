#pragma once
// The change log of one item: fetched from the service with every value taken out of the
// service's envelope, and shown with the values sealed under the vault key opened.

#include "api/ApiClient.h"
#include "api/records/PasswordItemLogOut.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tamsora {

class VaultKeyService;

// Order of entries: the larger created_at first.
bool newestLogFirst(const PasswordItemLogOut& a, const PasswordItemLogOut& b);
// A copy of the entry carrying these old and new values.
PasswordItemLogOut setLogEntryValues(const PasswordItemLogOut& entry, const QString& oldValue, const QString& newValue);
// The entries as shown: values of sealed entries opened with `key` (none: left as they
// came), an entry whose sealed values do not open left out ("解密字段值失败: " logged), an
// entry whose old and new values are equal left out, the rest newest first. The values are
// taken as they are (absent as ""). Never raises.
QCoro::Task<QList<PasswordItemLogOut>> openLogEntryValues(QList<PasswordItemLogOut> entries,
                                                          std::shared_ptr<VaultKeyService> key);

// The change log of one item of the open vault with every value taken out of the service's
// envelope (absent values as ""), in the order it came. Empty when the call failed or the
// reply held no list ("获取密码项目日志失败: " logged); the reply's code is not judged.
QCoro::Task<QList<PasswordItemLogOut>> fetchItemHistory(qint64 itemId, ApiClient client);
// fetchItemHistory as shown: see openLogEntryValues, with the open vault's key.
QCoro::Task<QList<PasswordItemLogOut>> fetchDecryptedHistory(qint64 itemId, ApiClient client);

}  // namespace tamsora
