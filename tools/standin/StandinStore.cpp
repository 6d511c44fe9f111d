/*
 * Finds accounts and removes entries together with what depends on them. The maps refer to each
 * other only by id, so nothing disappears by itself: deleting a vault or a device has to clear the
 * related maps here, or sessions and tokens would point at things that are gone.
 */
#include "StandinStore.h"

#include <QSet>

#include <algorithm>

namespace tamsora::standin {

User* Store::userByPhone(const QString& phone)
{
    // Keeps an account stored without a phone from being found by an empty one.
    if (phone.isEmpty())
        return nullptr;
    for (auto& [id, user] : users)
        if (user.phone == phone)
            return &user;
    return nullptr;
}

User* Store::userById(qint64 id)
{
    auto it = users.find(id);
    return it == users.end() ? nullptr : &it->second;
}

void Store::pruneTags(qint64 vaultId)
{
    // Names are gathered from this vault's items only, so the same name used in another vault does
    // not keep a tag alive.
    QSet<QString> used;
    for (const auto& [id, item] : items)
        if (item.vaultId == vaultId)
            for (const QString& name : item.tags)
                used.insert(name);
    for (auto it = tags.begin(); it != tags.end();) {
        if (it->second.vaultId == vaultId && !used.contains(it->second.name))
            it = tags.erase(it);
        else
            ++it;
    }
}

// The id is taken by value on purpose: a caller may read it from a session that is erased below.
void Store::deleteVault(qint64 vaultId)
{
    vaults.erase(vaultId);
    std::erase_if(items, [&](const auto& entry) { return entry.second.vaultId == vaultId; });
    std::erase_if(tags, [&](const auto& entry) { return entry.second.vaultId == vaultId; });
    std::erase_if(sessions, [&](const auto& entry) { return entry.second.vaultId == vaultId; });
    std::erase_if(pendingLogins, [&](const PendingVaultLogin& p) { return p.vaultId == vaultId; });
}

bool Store::removeDevice(qint64 userId, const QString& deviceId)
{
    User* user = userById(userId);
    if (!user)
        return false;
    const auto before = user->devices.size();
    std::erase_if(user->devices, [&](const Device& d) { return d.deviceId == deviceId; });
    if (user->devices.size() == before)
        return false;
    // Both ids must match, since another account may use the same device id.
    std::erase_if(
        tokens, [&](const auto& entry) { return entry.second.userId == userId && entry.second.deviceId == deviceId; });
    std::erase_if(sessions, [&](const auto& entry) {
        return entry.second.userId == userId && entry.second.deviceId == deviceId;
    });
    return true;
}

}  // namespace tamsora::standin
