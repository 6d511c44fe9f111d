#include "core/util/StoredChoice.h"

#include "platform/Log.h"
#include "platform/PreferencesStore.h"

namespace tamsora {

QCoro::Task<std::optional<int>> readStoredChoice(PreferencesStore& preferences, const char* key, QString readFailure)
{
    const StoreRead<int> stored = co_await preferences.readInt(QString::fromLatin1(key));
    if (stored.isFailed()) {
        logError(readFailure + stored.error());
        co_return std::nullopt;
    }
    if (!stored.isFound())
        co_return std::nullopt;
    co_return stored.value();
}

QCoro::Task<StoreStatus> writeStoredChoice(PreferencesStore& preferences, const char* key, int index,
                                           QString writeFailure)
{
    const StoreStatus status = co_await preferences.writeInt(QString::fromLatin1(key), index);
    if (!status)
        logError(writeFailure + status.error());
    co_return status;
}

}  // namespace tamsora
