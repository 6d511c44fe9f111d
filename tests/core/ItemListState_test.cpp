// The item list state without the service: item changes with their tag counts, the two
// sealed cache files (their form, what reads them back, what refuses them, the move of the
// entries earlier versions kept in the store), and the guards that keep a lock, a vault
// switch or a late answer from mixing vaults up.

#include "core/crypto/VaultKeyService.h"
#include "core/state/ItemListState.h"
#include "core/vault/VaultRecord.h"
#include "fakes/FakeSecureStore.h"

#include "ItemCacheFiles.h"
#include "ItemSamples.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace tamsora;
using Json = nlohmann::ordered_json;
using test::await;
using test::cacheWritesEnded;
using test::LogCapture;
using test::openCache;
using test::putCache;
constexpr ItemCacheKind kData = ItemCacheKind::data;
constexpr ItemCacheKind kTags = ItemCacheKind::tags;

namespace {

// The count is left null, meaning "not counted yet", which the cases keep apart from 0: a later 0
// shows that a recount ran. Vault id 7 matches the vault that is open wherever these tags are
// held.
TagRecord tag(qint64 id, const char* name)
{
    return TagRecord{.id = id,
                     .vaultId = 7,
                     .name = QString::fromUtf8(name),
                     .color = QStringLiteral("#FF8800"),
                     .itemCount = std::nullopt,
                     .createdAt = 0,
                     .updatedAt = 0};
}

// The encrypted argument is only a flag: nothing is sealed here and the value is stored as passed.
// The field name is the type in lower case, so "USERNAME" gives "username", and the id doubles as
// the sort order.
FieldRecord field(qint64 id, const char* type, const char* value, qint64 isEncrypted = 0)
{
    return FieldRecord{.id = id,
                       .vaultId = 7,
                       .itemId = 0,
                       .fieldName = QString::fromUtf8(type).toLower(),
                       .fieldType = QString::fromUtf8(type),
                       .fieldValue = QString::fromUtf8(value),
                       .isEncrypted = isEncrypted,
                       .sortOrder = id,
                       .createdAt = 10,
                       .updatedAt = 20};
}

// The two fields have fixed places that cases rely on by index: fields[0] is the plain user name,
// fields[1] the password flagged as encrypted. "alice" stands in both the sub name and the first
// field, so a sealed file can be searched for it. A null id builds an item that was not saved yet,
// and archived = 1 takes the item out of the tag counts.
ItemRecord item(std::optional<qint64> id, const char* name, QList<TagRecord> tags, qint64 archived = 0)
{
    return ItemRecord{.id = id,
                      .vaultId = 7,
                      .name = QString::fromUtf8(name),
                      .subName = QStringLiteral("alice"),
                      .itemType = QStringLiteral("LOGIN"),
                      .icon = {},
                      .isFavorite = 0,
                      .archived = archived,
                      .remark = QStringLiteral("备注"),
                      .createdAt = 10,
                      .updatedAt = 20,
                      .fields = {field(1, "USERNAME", "alice"), field(2, "PASSWORD", "c2HnqXYzAPKitKLz", 1)},
                      .tags = std::move(tags)};
}

// Keeps the optionals as they are instead of turning null into 0, so that a comparison can tell a
// tag that was not counted from a tag that no counted item carries.
std::vector<std::optional<qint64>> countsOf(const QList<TagRecord>& tags)
{
    std::vector<std::optional<qint64>> counts;
    for (const TagRecord& t : tags)
        counts.push_back(t.itemCount);
    return counts;
}

// Lets two lists be compared in order and in content through their JSON form. Whether a field is
// marked unopened is asserted on its own where it matters.
Json jsonOfItems(const QList<ItemRecord>& items)
{
    Json array = Json::array();
    for (const ItemRecord& i : items)
        array.push_back(itemToJson(i));
    return array;
}

// The two vault keys are shared by the suite and derived once, while the fake store is a plain
// member: gtest builds a new fixture object for each test, so store entries, delays and read
// counts do not carry over. The open vault and the cache files live outside the fixture, which is
// why TearDown has to reset them.
class ItemListStateTest : public ::testing::Test {
protected:
    // The keys differ in both constructor arguments, so text sealed under one cannot be opened
    // with the other. Derivation is awaited here because the cases seal and open with these keys
    // straight away. The shared pointers sit on the heap, so that no static destructor runs for
    // them at exit.
    static void SetUpTestSuite()
    {
        keyA = new std::shared_ptr<VaultKeyService>(std::make_shared<VaultKeyService>(
            QStringLiteral("Vault-A-密码-1!"), QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=")));
        keyB = new std::shared_ptr<VaultKeyService>(std::make_shared<VaultKeyService>(
            QStringLiteral("Vault-B-密码-2!"), QStringLiteral("HxwdHhsaGRgXFhUUExIREA8ODQwLCgkIBwYFBAMCAQA=")));
        await((*keyA)->deriveVaultKey());
        await((*keyB)->deriveVaultKey());
    }
    // This drops the suite's own hold on the services. A service goes away once the last shared
    // pointer to it is released.
    static void TearDownTestSuite()
    {
        delete keyA;
        delete keyB;
    }
    // The order matters: the vault is closed first, then writes under way are waited for, and the
    // folders are removed last. A write that does not end is reported as a failure of the test
    // that started it.
    void TearDown() override
    {
        OpenVault::clear();
        // Cases run one after another in one process too: none leaves files to the next.
        EXPECT_TRUE(cacheWritesEnded());
        // A null vault id stands for the caches of every vault, not just those of the one that was
        // open.
        await(removeItemCaches(std::nullopt));
    }

    // Name and session text follow from the id alone: id 7 gives "库7" and "session-7". Opening the
    // same vault twice therefore gives equal values, so the case that locks and reopens vault 7
    // cannot be told from an unbroken session by comparing them.
    static void openVault(qint64 id, const std::shared_ptr<VaultKeyService>& key)
    {
        test::openSampleVault(key, id, QStringLiteral("库") + QString::number(id),
                              QStringLiteral("session-") + QString::number(id));
    }

    // This makes the text form that entries in the store have. Cache files are sealed in another
    // way, through putCache or sealCacheFile, so the two are not interchangeable.
    static QString seal(const std::string& text, const std::shared_ptr<VaultKeyService>& vaultKey)
    {
        return await(vaultKey->encryptText(QString::fromStdString(text)));
    }

    // Puts tags in the state through its tags cache, the way an unlock does.
    void holdTags(ItemListState& state, qint64 vaultId, const QList<TagRecord>& tags)
    {
        // The vault with this id must already be open under key A, since loadTagsCache reads the
        // cache of the open vault. As a side effect a tags cache file is left on disk, holding the
        // counts as they were passed in, usually null.
        Json array = Json::array();
        for (const TagRecord& t : tags)
            array.push_back(tagToJson(t));
        putCache(vaultId, kTags, array.dump(), *keyA);
        await(state.loadTagsCache());
        // A fatal assertion in a helper leaves the helper only. The calling test goes on, and its
        // later checks on the tags then fail as well.
        ASSERT_EQ(state.tags().size(), tags.size());
    }

    static std::shared_ptr<VaultKeyService>* keyA;
    static std::shared_ptr<VaultKeyService>* keyB;
    std::shared_ptr<fakes::FakeSecureStore> store = std::make_shared<fakes::FakeSecureStore>();
};

std::shared_ptr<VaultKeyService>* ItemListStateTest::keyA = nullptr;
std::shared_ptr<VaultKeyService>* ItemListStateTest::keyB = nullptr;

// The item is added before the signal is connected, so the one notification counted belongs to the
// refresh. With no vault open the refresh empties the lists without passing through a loading
// state that a listener could see, and it sets no refresh time, because nothing was fetched.
TEST_F(ItemListStateTest, RefreshWithNoVaultEmptiesBothListsAndNotifiesOnce)
{
    ItemListState state(store, std::nullopt);
    state.addItem(item(1, "a", {}));
    int notified = 0;
    bool sawLoading = false;
    QObject::connect(&state, &ItemListState::changed, [&] {
        ++notified;
        sawLoading = sawLoading || state.isLoading();
    });
    await(state.refreshItems());
    EXPECT_TRUE(state.items().isEmpty());
    EXPECT_TRUE(state.tags().isEmpty());
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(sawLoading);
    EXPECT_FALSE(state.lastRefreshAt());
}

// Follows one pair of tags through add, replace and remove. The counts are compared in the order
// of the tags, first 工作, then 旧, and rest on two rules: an item counts once per tag however often
// it carries it, and archived items do not count.
TEST_F(ItemListStateTest, ItemChangesRecountTagsAndRewriteOnlyTheTagsCache)
{
    openVault(7, *keyA);
    ItemListState state(store, std::nullopt);
    const TagRecord work = tag(1, "工作"), old = tag(2, "旧");
    holdTags(state, 7, {work, old});
    // Loading a cache does not recount: the nulls written by holdTags come back as null until an
    // item changes.
    EXPECT_EQ(countsOf(state.tags()), (std::vector<std::optional<qint64>>{std::nullopt, std::nullopt}));

    int notified = 0;
    QObject::connect(&state, &ItemListState::changed, [&] { ++notified; });

    // Carried twice by one item: counted once. Carried only by an archived item: 0.
    state.addItem(item(10, "邮箱", {work, work}));
    // The second argument from the end puts 旧 on an archived item. So 旧 moves from null to 0, not
    // to 1, while 工作 is 1 although item 10 lists it twice.
    state.addItem(item(11, "旧账号", {old}, 1));
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(countsOf(state.tags()), (std::vector<std::optional<qint64>>{1, 0}));

    // Item 10 moves from 工作 to 旧, which gives {0, 1}. The archived item 11 still adds nothing to
    // 旧, so the 1 comes from item 10 alone.
    ItemRecord moved = item(10, "邮箱（新）", {old});
    state.replaceItem(moved);
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(state.items()[0].name, QStringLiteral("邮箱（新）"));
    EXPECT_EQ(countsOf(state.tags()), (std::vector<std::optional<qint64>>{0, 1}));

    // Not held: nothing changes and nobody hears of it.
    state.replaceItem(item(99, "不存在", {work}));
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(state.items().size(), 2);

    // Every item with the id goes.
    state.addItem(item(11, "同 id 的第二个", {work}));
    EXPECT_EQ(countsOf(state.tags()), (std::vector<std::optional<qint64>>{1, 1}));
    // Two items have id 11 here, one archived with 旧 and one active with 工作. Taking both out
    // leaves item 10 and brings 工作 back from 1 to 0.
    state.removeItem(11);
    EXPECT_EQ(state.items().size(), 1);
    EXPECT_EQ(countsOf(state.tags()), (std::vector<std::optional<qint64>>{0, 1}));

    // The tags cache follows the last counts; the data cache is left to refreshes.
    ASSERT_TRUE(cacheWritesEnded());
    const Json cached = openCache(7, kTags, *keyA);
    ASSERT_TRUE(cached.is_array());
    ASSERT_EQ(cached.size(), 2u);
    EXPECT_EQ(cached[0]["item_count"], 0);
    EXPECT_EQ(cached[1]["item_count"], 1);
    EXPECT_FALSE(test::cacheFileExists(7, kData));
}

// An item that carries a tag does not bring the tag into the held list. With no tags held there is
// nothing to count, and writing an empty list could replace a good tags cache. The pending count
// is read right after the changes, so a write that was merely queued would show too.
TEST_F(ItemListStateTest, TagsWithNothingHeldAreNotRecountedOrWritten)
{
    openVault(7, *keyA);
    ItemListState state(store, std::nullopt);
    state.addItem(item(10, "a", {tag(1, "工作")}));
    state.removeItem(10);
    EXPECT_EQ(pendingItemCacheWrites(), 0);
    EXPECT_TRUE(state.tags().isEmpty());
    EXPECT_FALSE(test::cacheFileExists(7, kTags));
}

// A null id is a value to look up like any other: it finds the item that has no id. An unknown id
// gives an empty result and an error line. clearItems sends no signal, unlike the single-item
// changes, so a caller that needs the view to follow must see to that itself.
TEST_F(ItemListStateTest, GetItemByIdAndClearItems)
{
    ItemListState state(store, std::nullopt);
    state.addItem(item(10, "邮箱", {}));
    state.addItem(item(std::nullopt, "未保存", {}));
    ASSERT_TRUE(state.getItemById(10));
    EXPECT_EQ(state.getItemById(10)->name, QStringLiteral("邮箱"));
    EXPECT_EQ(state.getItemById(std::nullopt)->name, QStringLiteral("未保存"));

    LogCapture log;
    EXPECT_FALSE(state.getItemById(42));
    EXPECT_TRUE(log.contains(QStringLiteral("getItemById error: 42")));

    int notified = 0;
    QObject::connect(&state, &ItemListState::changed, [&] { ++notified; });
    state.clearItems();
    EXPECT_TRUE(state.items().isEmpty());
    EXPECT_TRUE(state.tags().isEmpty());
    EXPECT_EQ(notified, 0);
}

TEST_F(ItemListStateTest, DataCacheHasItsFormAndReadsBackIntoAFreshState)
{
    openVault(7, *keyA);
    ItemListState first(store, std::nullopt);
    const TagRecord work = tag(1, "工作");
    holdTags(first, 7, {work, tag(2, "旧")});
    // This stands for a field whose sealed value could not be opened: the value is empty and the
    // flag says that the emptiness is not real. Losing the flag in the cache would make it look
    // like a field the user left blank.
    ItemRecord withUnopened = item(11, "读不开的", {work});
    withUnopened.fields[0].fieldValue.clear();
    withUnopened.fields[0].unopened = true;
    first.addItem(item(10, "中国银行", {work}));
    first.addItem(withUnopened);
    await(first.saveDataCache());
    await(first.saveTagsCache());

    const QByteArray sealed = test::cacheFileBytes(7, kData);
    const QByteArray plain = openCacheFile(sealed, test::cacheKeyOf(*keyA), 7, kData);
    // Compact JSON, "allItems" before "tags".
    EXPECT_TRUE(plain.startsWith("{\"allItems\":[{\"id\":10,\"vault_id\":7,")) << plain.left(80).toStdString();
    const Json cache = Json::parse(plain.toStdString());
    // Parsing and dumping again gives the same bytes only if the text has no extra blanks and the
    // keys keep their order, which ordered_json preserves.
    EXPECT_EQ(cache.dump(), plain.toStdString());
    // Owner-only, with no plain text of the vault inside.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(itemCacheFile(7, kData)) & others, QFile::Permissions());
    EXPECT_EQ(QFile::permissions(itemCacheFolder(7)) & others, QFile::Permissions());
    // Both strings are in the plain text, the first as an item name and the second as a sub name
    // and field value, so finding either in the file would mean that it was not sealed.
    EXPECT_FALSE(sealed.contains("中国银行") || sealed.contains("alice"));
    ASSERT_EQ(cache["allItems"].size(), 2u);
    EXPECT_EQ(cache["tags"][0]["item_count"], 2);
    // Only a field that never opened carries the mark, and only in the cache.
    EXPECT_FALSE(cache["allItems"][0]["fields"][0].contains("unopened"));
    EXPECT_EQ(cache["allItems"][1]["fields"][0]["unopened"], true);
    EXPECT_FALSE(cache["allItems"][1]["fields"][1].contains("unopened"));
    const Json tagsCache = openCache(7, kTags, *keyA);
    // Both files come from the same state with no change between the two saves, so the tags must
    // agree, counts included: 2 for 工作 and 0 for 旧.
    EXPECT_EQ(tagsCache, cache["tags"]);

    // A restart: a fresh state shows the vault from the cache.
    ItemListState second(store, std::nullopt);
    int notified = 0;
    QObject::connect(&second, &ItemListState::changed, [&] { ++notified; });
    await(second.loadDataCache());
    // Items and tags arrive together under a single signal, so a listener does not see the items
    // of the vault beside an empty tag list.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(jsonOfItems(second.items()), jsonOfItems(first.items()));
    EXPECT_EQ(countsOf(second.tags()), (std::vector<std::optional<qint64>>{2, 0}));
    ASSERT_EQ(second.items().size(), 2);
    EXPECT_FALSE(second.items()[0].fields[0].unopened);
    EXPECT_TRUE(second.items()[1].fields[0].unopened);

    // ... and still refuses to send the field that never opened back as "" (before any
    // request is made: no service is configured here).
    LogCapture log;
    const ItemRecord held = second.items()[1];
    EXPECT_FALSE(await(second.updateItem(11, held, held.fields, held.tags)));
    EXPECT_TRUE(log.contains(QStringLiteral("修改密码项目失败: ")));
}

// Three situations in which loading must do nothing. Items already held win over the cache, and
// the store is not even asked. A vault without any cache is normal, so it causes neither a signal
// nor an error line. With no vault open there is no cache to look for.
TEST_F(ItemListStateTest, LoadDataCacheLeavesHeldItemsAndMissingEntriesAlone)
{
    openVault(7, *keyA);
    {
        ItemListState state(store, std::nullopt);
        state.addItem(item(1, "已有", {}));
        await(state.loadDataCache());
        EXPECT_EQ(store->reads(), 0);
        EXPECT_EQ(state.items().size(), 1);
    }
    {
        LogCapture log;
        ItemListState state(store, std::nullopt);
        int notified = 0;
        QObject::connect(&state, &ItemListState::changed, [&] { ++notified; });
        await(state.loadDataCache());
        await(state.loadTagsCache());
        EXPECT_EQ(notified, 0);
        EXPECT_EQ(log.count(LogLevel::Error), 0);
    }
    {
        OpenVault::clear();
        ItemListState state(store, std::nullopt);
        // The count is taken here and not assumed to be 0, because the loads in the block before
        // may have asked the store.
        const int reads = store->reads();
        await(state.loadDataCache());
        EXPECT_EQ(store->reads(), reads);
    }
}

// `sealedUnderOtherKey` has a meaning only together with `sealed`: an entry that is not sealed
// goes into the store as its text stands.
struct BadCache {
    const char* what;
    bool sealedUnderOtherKey;
    const char* text;  // the plaintext, or the stored text itself when not sealed
    bool sealed;
};

TEST_F(ItemListStateTest, UnreadableOldStoreEntryIsLoggedAndLeftInPlace)
{
    const std::string goodItem = itemToJson(item(10, "a", {})).dump();
    // The first text is well formed, so its key alone must make it fail. The others get further
    // step by step: the opening fails, then the parsing, then the check of the outer form, then
    // the reading of a single item.
    const BadCache cases[] = {
        {"another vault key", true, "{\"allItems\":[],\"tags\":[]}", true},
        {"damaged text", false, "bm90IHNlYWxlZA==", false},
        {"not JSON", false, "{allItems", true},
        {"not JSON after some vault data", false, "{\"allItems\":[{\"name\":\"Secret-Value-42\" oops", true},
        {"an array", false, "[]", true},
        {"allItems not an array", false, "{\"allItems\":{},\"tags\":[]}", true},
        {"item without icon", false,
         "{\"allItems\":[{\"id\":1,\"vault_id\":7,\"name\":\"n\",\"sub_name\":\"s\",\"item_type\":\"LOGIN\","
         "\"is_favorite\":0,\"remark\":\"\",\"created_at\":1,\"updated_at\":2}],\"tags\":[]}",
         true},
    };
    openVault(7, *keyA);
    for (const BadCache& c : cases) {
        const QString stored =
            c.sealed ? seal(c.text, c.sealedUnderOtherKey ? *keyB : *keyA) : QString::fromUtf8(c.text);
        store->setEntry(dataCacheKey(7), stored);
        ItemListState state(store, std::nullopt);
        int notified = 0;
        QObject::connect(&state, &ItemListState::changed, [&] { ++notified; });
        // Parse errors of the JSON library can quote the text they last read, which here would be
        // a name out of the vault. The row with Secret-Value-42 breaks off right after such a name
        // to show that the log line leaves the quote out.
        LogCapture log;
        await(state.loadDataCache());
        EXPECT_TRUE(log.contains(QStringLiteral("读取本地缓存失败: "))) << c.what;
        EXPECT_FALSE(log.contains(QStringLiteral("Secret-Value-42"))) << c.what;  // no cache text in a log line
        EXPECT_TRUE(state.items().isEmpty()) << c.what;
        EXPECT_EQ(notified, 0) << c.what;
        // A failed read must not delete or rewrite the entry. The move into files is for entries
        // that were read in full.
        EXPECT_EQ(store->entry(dataCacheKey(7)), stored) << c.what;
    }
}

// The tags in the data cache have an id and nothing else, so they do not read. The item is still
// shown, the tag 工作 from the tags cache stays in place instead of being emptied, and the failure
// is logged beside the one signal.
TEST_F(ItemListStateTest, ItemsThatReadAreShownEvenWhenTheirTagsDoNot)
{
    openVault(7, *keyA);
    ItemListState state(store, std::nullopt);
    holdTags(state, 7, {tag(1, "工作")});
    const std::string text = "{\"allItems\":[" + itemToJson(item(10, "a", {})).dump() + "],\"tags\":[{\"id\":1}]}";
    putCache(7, kData, text, *keyA);
    int notified = 0;
    QObject::connect(&state, &ItemListState::changed, [&] { ++notified; });
    LogCapture log;
    await(state.loadDataCache());
    EXPECT_EQ(state.items().size(), 1);
    ASSERT_EQ(state.tags().size(), 1);
    EXPECT_EQ(state.tags()[0].name, QStringLiteral("工作"));
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("读取本地缓存失败: ")));
}

TEST_F(ItemListStateTest, TagsCacheMustBeAnArray)
{
    openVault(7, *keyA);
    putCache(7, kTags, "{\"tags\":[]}", *keyA);
    ItemListState state(store, std::nullopt);
    LogCapture log;
    await(state.loadTagsCache());
    EXPECT_TRUE(state.tags().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("读取标签缓存失败: ")));

    // The same state is used again: a refused file leaves nothing behind that would stop the next
    // load from reading a good one.
    putCache(7, kTags, "[" + tagToJson(tag(1, "工作")).dump() + "]", *keyA);
    await(state.loadTagsCache());
    ASSERT_EQ(state.tags().size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("读取到标签缓存：1 个")));
}

// Each case starts a load, changes the state or the open vault while the read is waiting, and then
// lets the read finish. The cached item 10 must not appear in any of them.
TEST_F(ItemListStateTest, CacheReadThatFinishesLateChangesNothing)
{
    openVault(7, *keyA);
    // Kept where an earlier version put it, behind a slow store: the read is still on its way
    // when the case acts (the file path checks the same guards once read).
    const QString stored =
        seal("{\"allItems\":[" + itemToJson(item(10, "缓存里的", {})).dump() + "],\"tags\":[]}", *keyA);
    store->setDelay(std::chrono::milliseconds(50));

    struct Meanwhile {
        const char* what;
        std::function<void(ItemListState&)> act;
        int itemsAfter;
    };
    // The first case keeps the vault open but fills the list, so the answer loses to newer items.
    // The other three end the session the read began in. The last is the hardest: the list is
    // empty and vault 7 is open again, so neither of these facts shows that the answer is out of
    // date.
    const Meanwhile cases[] = {
        {"a refresh filled the items", [](ItemListState& s) { s.addItem(item(20, "刷新来的", {})); }, 1},
        {"the vault was locked",
         [](ItemListState& s) {
             OpenVault::clear();
             s.clearItems();
         },
         0},
        {"another vault was opened",
         [](ItemListState& s) {
             s.clearItems();
             openVault(8, *keyB);
         },
         0},
        {"locked and opened again",
         [](ItemListState& s) {
             OpenVault::clear();
             s.clearItems();
             openVault(7, *keyA);
         },
         0},
    };
    for (const Meanwhile& c : cases) {
        ASSERT_TRUE(cacheWritesEnded());
        // Files are looked at before the store, so a file left for vault 7 would answer at once
        // and skip the slow read. The entry is put back in each round for the same reason.
        await(removeItemCaches(7));
        store->setEntry(dataCacheKey(7), stored);
        openVault(7, *keyA);
        ItemListState state(store, std::nullopt);
        bool done = false;
        // The coroutine takes references as parameters and captures nothing. The lambda object is
        // a temporary that is gone after this statement, while parameters are kept in the
        // coroutine frame, so captures would dangle once the load is resumed.
        [](ItemListState& s, bool& finished) -> QCoro::Task<void> {
            co_await s.loadDataCache();
            finished = true;
        }(state, done);
        c.act(state);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; })) << c.what;
        ASSERT_EQ(state.items().size(), c.itemsAfter) << c.what;
        if (c.itemsAfter == 1) {
            EXPECT_EQ(state.items()[0].id, 20) << c.what;
        }
    }
}

// Sealing 3000 items takes longer than sealing one, so writes that ran freely side by side could
// end with the old list on disk. The data file must hold the single item of the second call. The
// tags file is tested the same way, with a null count followed by 1.
TEST_F(ItemListStateTest, CacheWritesForOneKeyFinishInTheOrderTheyStarted)
{
    openVault(7, *keyA);
    ItemListState state(store, std::nullopt);
    const TagRecord work = tag(1, "工作");
    holdTags(state, 7, {work});

    // The first write has more to seal than the second: the second must still land last.
    ASSERT_TRUE(cacheWritesEnded());
    QList<ItemRecord> many;
    for (int i = 0; i < 3000; ++i)
        many.append(item(1000 + i, "很多", {}));
    // The supplier returns a null store: these writes go to files and need no store.
    ItemCaches caches([] { return std::shared_ptr<SecureStore>(); });
    caches.saveData(7, *keyA, many, {});
    caches.saveData(7, *keyA, {item(10, "最后一个", {})}, {});
    state.saveTagsCache();  // counts not yet known (null)
    state.addItem(item(10, "邮箱", {work}));  // recount to 1, tags cache rewritten
    ASSERT_TRUE(cacheWritesEnded());
    EXPECT_EQ(openCache(7, kData, *keyA)["allItems"].size(), 1u);
    const Json cached = openCache(7, kTags, *keyA);
    ASSERT_TRUE(cached.is_array());
    EXPECT_EQ(cached[0]["item_count"], 1);
}

TEST_F(ItemListStateTest, CacheWriteKeepsTheVaultAndKeyItStartedWith)
{
    openVault(7, *keyA);
    ItemListState state(store, std::nullopt);
    holdTags(state, 7, {tag(1, "工作")});
    state.addItem(item(10, "邮箱", {tag(1, "工作")}));
    ASSERT_TRUE(cacheWritesEnded());

    // Started for vault 7, then the vault is locked and vault 8 opened before it seals.
    state.saveDataCache();
    state.saveTagsCache();
    OpenVault::clear();
    openVault(8, *keyB);
    ASSERT_TRUE(cacheWritesEnded());

    EXPECT_FALSE(test::cacheFileExists(8, kData));
    EXPECT_FALSE(test::cacheFileExists(8, kTags));
    const Json data = openCache(7, kData, *keyA);
    ASSERT_TRUE(data.is_object());
    EXPECT_EQ(data["allItems"][0]["name"], "邮箱");
    EXPECT_EQ(openCache(7, kTags, *keyA)[0]["item_count"], 1);
}

// There is no key to seal with and no vault id to file under, so both saves end without effect.
// Even the root folder must not be made.
TEST_F(ItemListStateTest, NothingIsSavedWithoutAnOpenVault)
{
    ItemListState state(store, std::nullopt);
    state.addItem(item(10, "a", {}));
    await(state.saveDataCache());
    await(state.saveTagsCache());
    EXPECT_EQ(store->writes(), 0);
    EXPECT_FALSE(QDir(itemCacheRoot()).exists());
}

TEST_F(ItemListStateTest, FailedCacheWriteIsLoggedAndKeepsTheLists)
{
    openVault(7, *keyA);
    ItemListState state(store, std::nullopt);
    state.addItem(item(10, "a", {}));
    // A plain file where the vault's cache folder would be: the folder cannot be made.
    QDir().mkpath(itemCacheRoot());
    // Opening the file creates it but not its parent folders, hence the mkpath before it. The
    // blocker has the exact path of the vault's folder, so making that folder fails on any
    // platform and needs no change of permissions.
    QFile blocker(itemCacheFolder(7));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogCapture log;
    await(state.saveDataCache());
    EXPECT_TRUE(log.contains(QStringLiteral("保存本地缓存失败: ")));
    EXPECT_EQ(state.items().size(), 1);
}

// `apply` gets the bytes of an intact file and returns what is put on disk in its place. Cases
// that swap in a whole other file ignore the argument.
struct Damage {
    const char* what;
    std::function<QByteArray(const QByteArray& good)> apply;
};

// Flips one bit of the byte at `at` (counted from the end when negative).
QByteArray flipped(QByteArray bytes, qsizetype at)
{
    // At -1 with 100 bytes this gives index 99, the last byte. The length stays the same, so a
    // size check alone cannot find the edit.
    if (at < 0)
        at += bytes.size();
    bytes[at] = char(bytes[at] ^ 0x01);
    return bytes;
}

TEST_F(ItemListStateTest, DamagedCacheFilesAreIgnoredAndRewritten)
{
    openVault(7, *keyA);
    // Three chunks, so that chunks can be dropped and swapped; a copy of the same text for
    // vault 8 and one sealed under the other key.
    QList<ItemRecord> many;
    for (int i = 0; i < 6000; ++i)
        many.append(item(100 + i, "银行卡", {}));
    const QByteArray text = dataCacheBytes(many, {});
    // The shift makes 2 MiB. Text longer than that does not fit into two chunks of 1 MiB, so a
    // third has to follow.
    ASSERT_GT(text.size(), 2 << 20);
    const QByteArray good = sealCacheFile(text, test::cacheKeyOf(*keyA), 7, kData);
    // The next two files hold the same text as the good one and differ in just one thing, the
    // vault id or the key. The tags file shares key and vault but is of the other kind. Each is
    // intact in itself, so it must be refused for not belonging here.
    const QByteArray otherVault = sealCacheFile(text, test::cacheKeyOf(*keyA), 8, kData);
    const QByteArray otherKey = sealCacheFile(text, test::cacheKeyOf(*keyB), 7, kData);
    const QByteArray asTags = sealCacheFile("[]", test::cacheKeyOf(*keyA), 7, kTags);
    // A chunk on disk is 1 MiB of text plus 28 bytes for what surrounds it, 1048604 in all. The
    // chunks therefore start at 32, 1048636 and 2097240, and the edits at offsets 4, 16 and 26
    // fall inside the header.
    constexpr qsizetype kHeader = 32, kChunk = (1 << 20) + 28;

    const Damage cases[] = {
        {"empty", [](const QByteArray&) { return QByteArray(); }},
        {"the header only", [](const QByteArray& g) { return g.first(kHeader); }},
        {"cut inside the header", [](const QByteArray& g) { return g.first(20); }},
        {"cut by one byte", [](const QByteArray& g) { return g.chopped(1); }},
        {"the last chunk cut off", [](const QByteArray& g) { return g.first(kHeader + 2 * kChunk); }},
        {"a byte too many", [](const QByteArray& g) { return g + '\0'; }},
        {"a ciphertext byte edited", [](const QByteArray& g) { return flipped(g, kHeader + kChunk + 500); }},
        {"a tag edited", [](const QByteArray& g) { return flipped(g, -1); }},
        {"a nonce edited", [](const QByteArray& g) { return flipped(g, kHeader); }},
        {"the plain size edited", [](const QByteArray& g) { return flipped(g, 16); }},
        {"the chunk size edited", [](const QByteArray& g) { return flipped(g, 24 + 2); }},
        {"the format version edited", [](const QByteArray& g) { return flipped(g, 4); }},
        {"two chunks swapped",
         [](const QByteArray& g) {
             // Each chunk is moved whole, with its own nonce and tag, and the file keeps its size.
             // Only a check that ties a chunk to its place in the file can refuse this.
             return g.first(kHeader) + g.sliced(kHeader + kChunk, kChunk) + g.sliced(kHeader, kChunk)
                    + g.sliced(kHeader + 2 * kChunk);
         }},
        {"another vault's file", [&](const QByteArray&) { return otherVault; }},
        {"sealed under another key", [&](const QByteArray&) { return otherKey; }},
        {"the tags file in its place", [&](const QByteArray&) { return asTags; }},
        {"random bytes", [](const QByteArray& g) { return QByteArray(g.size(), 'x'); }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        test::putCacheBytes(7, kData, c.apply(good));
        ItemListState state(store, std::nullopt);
        int notified = 0;
        QObject::connect(&state, &ItemListState::changed, [&] { ++notified; });
        LogCapture log;
        await(state.loadDataCache());
        EXPECT_TRUE(log.contains(QStringLiteral("读取本地缓存失败: ")));
        EXPECT_FALSE(log.contains(QStringLiteral("银行卡")));
        EXPECT_TRUE(state.items().isEmpty());
        EXPECT_EQ(notified, 0);

        // The next save writes a whole file again, which opens.
        state.addItem(item(10, "重写", {}));
        // The save must replace the damaged file without needing anything from it. The new content
        // is the one item added after the failed load.
        await(state.saveDataCache());
        const Json rewritten = openCache(7, kData, *keyA);
        ASSERT_TRUE(rewritten.is_object());
        EXPECT_EQ(rewritten["allItems"][0]["name"], "重写");
    }
    // The undamaged file opens, all three chunks of it.
    test::putCacheBytes(7, kData, good);
    ItemListState state(store, std::nullopt);
    // This is the counterpart of the cases above: the same bytes without damage load all 6000
    // items, so the refusals were due to the damage and not to the size or form of the file.
    await(state.loadDataCache());
    ASSERT_EQ(state.items().size(), many.size());
    EXPECT_EQ(jsonOfItems(state.items()), jsonOfItems(many));
}

TEST_F(ItemListStateTest, OldStoreEntriesAreMovedIntoFilesOnce)
{
    openVault(7, *keyA);
    const TagRecord work = tag(1, "工作");
    const std::string tagsText = "[" + tagToJson(work).dump() + "]";
    const std::string dataText =
        "{\"allItems\":[" + itemToJson(item(10, "旧版本的", {work})).dump() + "],\"tags\":" + tagsText + "}";
    // Both entries are sealed as store text and no files exist yet, so the loads below find
    // nothing on disk and fall back to the store.
    store->setEntry(dataCacheKey(7), seal(dataText, *keyA));
    store->setEntry(tagsCacheKey(7), seal(tagsText, *keyA));
    {
        ItemListState state(store, std::nullopt);
        await(state.loadTagsCache());
        await(state.loadDataCache());
        ASSERT_EQ(state.items().size(), 1);
        EXPECT_EQ(state.items()[0].name, QStringLiteral("旧版本的"));
        ASSERT_EQ(state.tags().size(), 1);
    }
    // The state is already destroyed at this point, so the move into files has to finish without
    // it.
    ASSERT_TRUE(cacheWritesEnded());
    // The text must be equal to the character, key order and null tag count included: moving an
    // entry neither recounts the tags nor reshapes the items.
    EXPECT_EQ(openCache(7, kData, *keyA).dump(), dataText);
    EXPECT_EQ(openCache(7, kTags, *keyA).dump(), tagsText);
    EXPECT_FALSE(store->entry(dataCacheKey(7)));
    EXPECT_FALSE(store->entry(tagsCacheKey(7)));

    // The next run reads the files and asks the store for nothing.
    const int reads = store->reads();
    ItemListState state(store, std::nullopt);
    await(state.loadTagsCache());
    await(state.loadDataCache());
    EXPECT_EQ(state.items().size(), 1);
    EXPECT_EQ(state.tags().size(), 1);
    EXPECT_EQ(store->reads(), reads);
}

TEST_F(ItemListStateTest, RemovingCachesDropsWritesStillOnTheirWay)
{
    openVault(7, *keyA);
    ItemListState state(store, std::nullopt);
    holdTags(state, 7, {tag(1, "工作")});
    state.addItem(item(10, "邮箱", {tag(1, "工作")}));
    await(state.saveDataCache());
    // The state is not emptied, so the next save writes the same lists for vault 8 under key B.
    // That gives both vaults a data file.
    openVault(8, *keyB);
    await(state.saveDataCache());
    ASSERT_TRUE(test::cacheFileExists(7, kData) && test::cacheFileExists(8, kData));

    // Vault 7 deleted: its files go, vault 8's stay; a write started before the removal does
    // not bring them back.
    openVault(7, *keyA);
    // Not awaited on purpose: the write is on its way when the removal begins. If it landed
    // afterwards, it would make the folder of a deleted vault again.
    state.saveDataCache();
    await(removeItemCaches(7));
    ASSERT_TRUE(cacheWritesEnded());
    EXPECT_FALSE(QDir(itemCacheFolder(7)).exists());
    EXPECT_TRUE(test::cacheFileExists(8, kData));

    // Sign-out: every vault's files go.
    state.saveDataCache();
    await(removeItemCaches(std::nullopt));
    ASSERT_TRUE(cacheWritesEnded());
    EXPECT_FALSE(QDir(itemCacheRoot()).exists());

    // Later writes land as before.
    await(state.saveDataCache());
    // A removal drops the writes started before it and blocks nothing after it, so the same vault
    // can be cached again.
    EXPECT_TRUE(openCache(7, kData, *keyA).is_object());
}

}  // namespace
