// A vault too large for the secure store: 40,000 items saved and shown again from the cache
// with the real keychain store of the test session installed, which must receive no cache
// value (the keyring's D-Bus messages could not carry one).

#include "core/crypto/VaultKeyService.h"
#include "core/state/ItemListState.h"
#include "core/vault/VaultRecord.h"
#include "platform/KeychainSecureStore.h"

#include "ItemCacheFiles.h"
#include "ItemSamples.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace tamsora;
using test::await;

namespace {

// The real store, with a record of what it was asked to write.
class RecordingStore final : public SecureStore {
public:
    // The service name keeps the entries of this run apart from others in the same keyring.
    explicit RecordingStore(QString service) : real_(std::move(service)) {}

    // Filled before the call is passed on, so a write that the real store refuses still shows up
    // here.
    QStringList writtenKeys;
    // Counted in UTF-16 units as QString::size gives them, not in bytes; stays 0 as long as
    // nothing but empty values is written.
    qsizetype largestValue = 0;
    int reads = 0;

    // A plain function that hands on the inner task, not a coroutine, so the read is counted when
    // it is called, even if the task is never awaited. The same holds for write.
    QCoro::Task<StoreRead<QString>> read(QString key) override
    {
        ++reads;
        return real_.read(std::move(key));
    }
    QCoro::Task<StoreStatus> write(QString key, QString value) override
    {
        // Key and value are recorded before they are moved into the real store; after the moves
        // neither could be relied on.
        writtenKeys << key;
        largestValue = std::max(largestValue, value.size());
        return real_.write(std::move(key), std::move(value));
    }
    QCoro::Task<StoreStatus> remove(QString key) override { return real_.remove(std::move(key)); }

private:
    KeychainSecureStore real_;
};

// Builds items purely from their index, so two calls with the same arguments give equal lists and
// the reloaded items can be compared with the saved ones. Item ids run from 1 to count.
QList<ItemRecord> manyItems(qint64 vaultId, int count)
{
    // One tag record is copied into each item, so its texts are shared and do not add to the
    // memory of the list.
    const TagRecord work{.id = 1,
                         .vaultId = vaultId,
                         .name = QStringLiteral("工作"),
                         .color = QStringLiteral("#3366FF"),
                         .itemCount = std::nullopt,
                         .createdAt = 0,
                         .updatedAt = 0};
    QList<ItemRecord> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Field ids are the index times ten plus 0 to 4, which keeps them unique while an item has
        // at most ten fields: index 12 with id 3 gives field 123 of item 13.
        const auto f = [&](qint64 id, const char* type, QString value, qint64 sealed) {
            return FieldRecord{.id = qint64(i) * 10 + id,
                               .vaultId = vaultId,
                               .itemId = i + 1,
                               .fieldName = QString::fromUtf8(type).toLower(),
                               .fieldType = QString::fromUtf8(type),
                               .fieldValue = std::move(value),
                               .isEncrypted = sealed,
                               .sortOrder = id,
                               .createdAt = 1700000000,
                               .updatedAt = 1700000000 + i};
        };
        // Favorites and archived items fall on different strides, so the flags occur alone and
        // together: index 7 is only a favorite, 50 only archived, 0 and 350 both. The PASSWORD and
        // TOTP values are merely marked as sealed; the text is different for each index.
        items.append(
            ItemRecord{.id = i + 1,
                       .vaultId = vaultId,
                       .name = QStringLiteral("账号 %1").arg(i),
                       .subName = QStringLiteral("user%1@example.com").arg(i),
                       .itemType = QStringLiteral("LOGIN"),
                       .icon = QStringLiteral("https://example.org/icon.png"),
                       .isFavorite = i % 7 == 0 ? 1 : 0,
                       .archived = i % 50 == 0 ? 1 : 0,
                       .remark = QStringLiteral("第 %1 个账号的备注").arg(i),
                       .createdAt = 1700000000,
                       .updatedAt = 1700000000 + i,
                       .fields = {f(0, "USERNAME", QStringLiteral("user%1@example.com").arg(i), 0),
                                  f(1, "PASSWORD", QStringLiteral("c2VhbGVkLXBhc3N3b3JkLSVYZm9yLWl0ZW0t%1").arg(i), 1),
                                  f(2, "URL", QStringLiteral("https://login.example.com/%1").arg(i), 0),
                                  f(3, "NOTES", QStringLiteral("一些说明文字 %1").arg(i), 0),
                                  f(4, "TOTP", QStringLiteral("c2VhbGVkLXRvdHAtc2VjcmV0LWZvci1pdGVt%1").arg(i), 1)},
                       .tags = {work}});
    }
    return items;
}

// Saves the list with one state object, loads it with a second one, and uses the recording store
// to tell whether the secure store took part. Outside the keyring session the test is skipped, not
// failed.
TEST(LargeVaultTest, FortyThousandItemsAreCachedWithoutTheSecureStore)
{
    if (qEnvironmentVariable("TAMSORA_IN_SESSION") != QLatin1String("1"))
        GTEST_SKIP() << "needs the keyring session: run through scripts/with-session";
    // Entries of its own in the shared keyring, and a vault id no other test uses.
    const QString service = QStringLiteral("tamsora-test-%1").arg(QRandomGenerator::system()->generate64(), 0, 16);
    // The id lies between 1000000 and 1999999, as the upper bound of bounded() is exclusive.
    const qint64 vaultId = 1000000 + qint64(QRandomGenerator::system()->bounded(1000000));
    // Shared ownership lets both list states use the store while the test still reads its
    // counters.
    auto store = std::make_shared<RecordingStore>(service);
    auto key = std::make_shared<VaultKeyService>(QStringLiteral("Large-密码-40k!"),
                                                 QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="));
    test::openSampleVault(key, vaultId, QStringLiteral("大库"), QStringLiteral("session-large"));

    const QList<ItemRecord> items = manyItems(vaultId, 40000);
    {
        // The saving state ends with this block, so the second one below cannot be showing items
        // held by the first.
        ItemListState state(store, std::nullopt);
        for (const ItemRecord& item : items)
            state.addItem(item);
        await(state.saveDataCache());
        await(state.saveTagsCache());
    }
    // The file size and the reload below mean something only once the writes to disk are over.
    ASSERT_TRUE(test::cacheWritesEnded());
    EXPECT_TRUE(store->writtenKeys.isEmpty()) << store->writtenKeys.join(u',').toStdString();
    EXPECT_EQ(store->largestValue, 0);
    // Tens of megabytes, more than the keyring's messages can carry.
    EXPECT_GT(QFileInfo(itemCacheFile(vaultId, ItemCacheKind::data)).size(), 20 << 20);

    // A restart shows every item from the cache, as it was.
    ItemListState shown(store, std::nullopt);
    // Taken after the second state is constructed, so the later comparison counts the reads of
    // loadDataCache alone.
    const int readsBefore = store->reads;
    await(shown.loadDataCache());
    // Stops the test on a wrong size, because the checks below index the first two items.
    ASSERT_EQ(shown.items().size(), items.size());
    // Comparing the serialized bytes covers what the cache format holds in one step, instead of
    // comparing field by field; the second argument is the same on both sides.
    EXPECT_EQ(dataCacheBytes(shown.items(), {}), dataCacheBytes(items, {}));
    EXPECT_EQ(store->reads, readsBefore);
    // Constant texts are shared rather than copied per record.
    EXPECT_TRUE(shown.items()[0].fields[0].fieldType.constData() == shown.items()[1].fields[0].fieldType.constData());

    // Closes the vault that was opened for this test and removes its cache files, which would
    // otherwise leave tens of megabytes behind under a random id.
    OpenVault::clear();
    await(removeItemCaches(vaultId));
}

}  // namespace
