// The item list state against the service (the local stand-in, or the service named by
// TAMSORA_TEST_CONFIG): items created, updated, replaced and removed with their tag counts
// and both sealed caches, a restart that shows the vault from its caches before the service
// answers, refreshes the service refuses or that fail, and a lock or vault switch during a
// slow refresh.

#include "api/PasswordItemsApi.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/crypto/VaultKeyService.h"
#include "core/items/ItemConversions.h"
#include "core/service/ServiceCalls.h"
#include "core/state/ItemListState.h"
#include "core/state/VaultLock.h"

#include "ItemCacheFiles.h"
#include "ItemSamples.h"
#include "VaultCoreFixture.h"

using namespace tamsora;
using namespace tamsora::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

const QString kMaster = QStringLiteral("Items#Pass7");
const QString kSecret = QStringLiteral("S3cret-银行-pass!");
const char* const kListPath = "/api/v1/password_items/list";
const char* const kTagsPath = "/api/v1/tags/list";
const char* const kDetailPath = "/api/v1/password_items/{x}/detail";

std::optional<qint64> countOf(const QList<TagRecord>& tags, const char* name)
{
    for (const TagRecord& t : tags)
        if (t.name == QString::fromUtf8(name))
            return t.itemCount;
    ADD_FAILURE() << "no tag " << name;
    return std::nullopt;
}

class ItemListStateServiceTest : public UnlockedVaultTest {
protected:
    void SetUp() override
    {
        UnlockedVaultTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(openNewVault(QStringLiteral("个人"), kMaster));
        remember(kSecret);
    }

    void attachItemState()
    {
        items = std::make_unique<ItemListState>(platform->secureStore, std::nullopt);
        app->context.setItemListState(items.get());
    }

    // A new run of the program with a new item list state; the vault is closed.
    void restartWithItems()
    {
        items.reset();
        restart();
        attachItemState();
    }

    bool unlock(const VaultRecord& v)
    {
        const bool ok = unlockVault(v, kMaster);
        if (ok)
            key = currentVaultKey();
        return ok;
    }

    // A login item with a plain user name, a password sealed under the vault key and tags.
    ItemRecord newItem(const QString& name)
    {
        const QString sealed = await(key->encryptText(kSecret));
        ItemRecord item =
            sampleLogin(vault.id, name,
                        {sampleField(QStringLiteral("USERNAME"), QStringLiteral("username"),
                                     QStringLiteral("alice@example.com"), 0, 0, vault.id),
                         sampleField(QStringLiteral("PASSWORD"), QStringLiteral("password"), sealed, 1, 1, vault.id)},
                        {sampleTag(QStringLiteral("工作")), sampleTag(QStringLiteral("银行"))});
        item.remark = QStringLiteral("工资卡");
        return item;
    }

    qint64 create(const QString& name) { return createOnService(*items, newItem(name)); }

    // The JSON inside a cache file of the vault, opened under its key; discarded when absent.
    Json openCache(ItemCacheKind kind) const { return test::openCache(vault.id, kind, key); }
    Json dataCache() const { return openCache(ItemCacheKind::data); }
    Json tagsCache() const { return openCache(ItemCacheKind::tags); }

    // Waits until the file opens to JSON for which `holds` is true.
    bool cacheBecomes(ItemCacheKind kind, const std::function<bool(const Json&)>& holds)
    {
        return waitFor([&] {
            const Json json = openCache(kind);
            return !json.is_discarded() && holds(json);
        });
    }

    static QStringList namesIn(const Json& cache)
    {
        QStringList names;
        for (const Json& i : cache["allItems"])
            names << QString::fromStdString(i["name"].get<std::string>());
        return names;
    }
};

TEST_F(ItemListStateServiceTest, CreateUpdateReplaceAndRemoveKeepCountsAndCaches)
{
    // A created item is added as the service reads it back.
    const qint64 id = create(QStringLiteral("招商银行"));
    ASSERT_EQ(items->items().size(), 1);
    const ItemRecord created = items->items()[0];
    EXPECT_EQ(created.id, id);
    EXPECT_EQ(created.subName, QStringLiteral("alice@example.com"));
    ASSERT_EQ(created.fields.size(), 2);
    EXPECT_EQ(created.fields[0].fieldValue, QStringLiteral("alice@example.com"));
    EXPECT_EQ(created.fields[1].isEncrypted, 1);
    EXPECT_EQ(await(key->decryptText(created.fields[1].fieldValue)), kSecret);
    EXPECT_FALSE(created.fields[0].unopened || created.fields[1].unopened);

    // A refresh brings the service's tags, counted, and writes both caches.
    const qint64 second = create(QStringLiteral("工作邮箱"));
    await(items->refreshItems());
    EXPECT_FALSE(items->isLoading());
    ASSERT_TRUE(items->lastRefreshAt());
    ASSERT_EQ(items->items().size(), 2);
    ASSERT_EQ(items->tags().size(), 2);
    EXPECT_EQ(countOf(items->tags(), "工作"), 2);
    EXPECT_EQ(countOf(items->tags(), "银行"), 2);
    EXPECT_EQ(items->tags()[0].vaultId, vault.id);
    ASSERT_TRUE(cacheBecomes(ItemCacheKind::data, [](const Json& c) { return c["allItems"].size() == 2; }));
    ASSERT_TRUE(cacheBecomes(ItemCacheKind::tags, [](const Json& t) { return t.size() == 2; }));
    const Json data = dataCache();
    EXPECT_EQ(data["tags"], tagsCache());
    EXPECT_EQ(data["tags"][0]["item_count"], 2);
    // The sealed value stays sealed inside the sealed cache.
    EXPECT_EQ(data["allItems"][0]["fields"][1]["field_value"].get<std::string>(),
              created.fields[1].fieldValue.toStdString());

    // An update drops one tag: replaced as read back, recounted, the tags cache rewritten,
    // the data cache left to the next refresh.
    ItemRecord changed = *items->getItemById(second);
    changed.name = QStringLiteral("工作邮箱（新）");
    changed.tags = {sampleTag(QStringLiteral("工作"))};
    ASSERT_TRUE(await(items->updateItem(second, changed, changed.fields, changed.tags)));
    EXPECT_EQ(items->getItemById(second)->name, QStringLiteral("工作邮箱（新）"));
    EXPECT_EQ(countOf(items->tags(), "银行"), 1);
    EXPECT_EQ(countOf(items->tags(), "工作"), 2);
    ASSERT_TRUE(cacheBecomes(ItemCacheKind::tags, [](const Json& t) {
        for (const Json& tag : t)
            if (tag["name"] == "银行")
                return tag["item_count"] == 1;
        return false;
    }));
    EXPECT_TRUE(namesIn(dataCache()).contains(QStringLiteral("工作邮箱")));

    // Archiving on the service, then the item read back and replaced: archived items count
    // for no tag.
    const auto archived = await(ApiClient::instance().passwordItemsApi().postPasswordItemArchive(
        id, PasswordItemFavoriteIn::fromUpdates([](PasswordItemFavoriteInBuilder& b) { b.setFavorite(true); }),
        currentVaultSessionId().value_or(QString())));
    ASSERT_TRUE(archived && archived->data && archived->data->data());
    const std::optional<OpenedItem> readBack = await(requestItemDetail(id));
    ASSERT_TRUE(readBack);
    items->replaceItem(toItemRecord(*readBack));
    EXPECT_EQ(items->getItemById(id)->archived, 1);
    EXPECT_EQ(countOf(items->tags(), "银行"), 0);
    EXPECT_EQ(countOf(items->tags(), "工作"), 1);

    // Deleted on the service, removed here.
    const auto deleted = await(ApiClient::instance().passwordItemsApi().deletePasswordItem(
        second, currentVaultSessionId().value_or(QString())));
    ASSERT_TRUE(deleted && deleted->data && deleted->data->data());
    items->removeItem(second);
    EXPECT_FALSE(items->getItemById(second));
    EXPECT_EQ(countOf(items->tags(), "工作"), 0);
    ASSERT_TRUE(cacheBecomes(ItemCacheKind::tags, [](const Json& t) {
        return t.size() == 2 && t[0]["item_count"] == 0 && t[1]["item_count"] == 0;
    }));

    // The next refresh agrees with what was done here, and rewrites the data cache.
    await(items->refreshItems(true));
    ASSERT_EQ(items->items().size(), 1);
    EXPECT_EQ(items->items()[0].archived, 1);
    ASSERT_TRUE(cacheBecomes(ItemCacheKind::data, [](const Json& c) { return c["allItems"].size() == 1; }));
}

TEST_F(ItemListStateServiceTest, ARestartShowsTheCachedVaultBeforeTheServiceAnswers)
{
    TAMSORA_NEEDS_STANDIN();
    create(QStringLiteral("中国银行"));
    create(QStringLiteral("QQ邮箱"));
    await(items->refreshItems());
    ASSERT_TRUE(cacheBecomes(ItemCacheKind::data, [](const Json& c) { return c["allItems"].size() == 2; }));
    ASSERT_TRUE(cacheBecomes(ItemCacheKind::tags, [](const Json& t) { return t.size() == 2; }));
    const Json before = dataCache();

    restartWithItems();
    EXPECT_TRUE(items->items().isEmpty());
    ASSERT_TRUE(unlock(vault));

    // The service is slow; the list page reads the caches, then refreshes silently.
    ASSERT_TRUE(standin()->fail({{"path", kListPath}, {"delay_ms", 1500}, {"times", 1}}));
    bool refreshed = false;
    await(items->loadTagsCache());
    await(items->loadDataCache());
    [](ItemListState& s, bool& done) -> QCoro::Task<void> {
        co_await s.refreshItems(true);
        done = true;
    }(*items, refreshed);
    EXPECT_FALSE(refreshed);
    ASSERT_EQ(items->items().size(), 2);
    EXPECT_FALSE(items->lastRefreshAt());
    Json shown = Json::array();
    for (const ItemRecord& i : items->items())
        shown.push_back(itemToJson(i));
    EXPECT_EQ(shown, before["allItems"]);
    EXPECT_EQ(countOf(items->tags(), "银行"), 2);
    // The pinyin search works on the cached items at once.
    items->setSearchText(QStringLiteral("yh"));
    ASSERT_EQ(items->visibleItems().size(), 1);
    EXPECT_EQ(items->visibleItems()[0].name, QStringLiteral("中国银行"));

    ASSERT_TRUE(waitFor([&] { return refreshed; }));
    EXPECT_TRUE(items->lastRefreshAt());
    EXPECT_EQ(items->items().size(), 2);
}

struct RefreshFailure {
    const char* what;
    Json itemsRule;  // null: answered normally
    Json tagsRule;
    bool tagsReplaced;
};

TEST_F(ItemListStateServiceTest, ARefusedOrFailedRefreshKeepsWhatIsHeld)
{
    TAMSORA_NEEDS_STANDIN();
    create(QStringLiteral("中国银行"));
    await(items->refreshItems());
    ASSERT_EQ(items->items().size(), 1);
    ASSERT_TRUE(cacheBecomes(ItemCacheKind::data, [](const Json& c) { return c["allItems"].size() == 1; }));
    ASSERT_TRUE(cacheBecomes(ItemCacheKind::tags, [](const Json& t) { return t.size() == 2; }));

    // A second item exists on the service only, so a refresh that took the items would show it.
    const ItemRecord other = newItem(QStringLiteral("只在服务端"));
    ASSERT_TRUE(await(requestItemCreate(other, other.fields, {sampleTag(QStringLiteral("新标签"))})));

    const RefreshFailure cases[] = {
        {"both refused with a non-zero code",
         {{"path", kListPath}, {"code", 500}},
         {{"path", kTagsPath}, {"code", 500}},
         false},
        {"both fail with status 500",
         {{"path", kListPath}, {"status", 500}},
         {{"path", kTagsPath}, {"status", 500}},
         false},
        {"items dropped, tags refused",
         {{"path", kListPath}, {"drop", true}},
         {{"path", kTagsPath}, {"code", 7}},
         false},
        {"items refused, tags answered", {{"path", kListPath}, {"code", 500}}, nullptr, true},
    };
    for (const RefreshFailure& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(standin()->resetFailures());
        ASSERT_TRUE(standin()->fail(c.itemsRule));
        if (!c.tagsRule.is_null()) {
            ASSERT_TRUE(standin()->fail(c.tagsRule));
        }
        ASSERT_TRUE(test::cacheWritesEnded());
        const QByteArray dataBefore = test::cacheFileBytes(vault.id, ItemCacheKind::data);
        const QByteArray tagsBefore = test::cacheFileBytes(vault.id, ItemCacheKind::tags);
        const QDateTime refreshedBefore = *items->lastRefreshAt();
        const Json itemsBefore = itemToJson(items->items()[0]);
        QTest::qWait(20);  // so that a new refresh time would differ

        await(items->refreshItems());
        ASSERT_TRUE(test::cacheWritesEnded());
        EXPECT_FALSE(items->isLoading());
        ASSERT_EQ(items->items().size(), 1);
        EXPECT_EQ(itemToJson(items->items()[0]), itemsBefore);
        EXPECT_EQ(test::cacheFileBytes(vault.id, ItemCacheKind::data), dataBefore);
        if (c.tagsReplaced) {
            // The tags are the service's (with the new one) counted against the held items;
            // only the tags cache is written, and the refresh counts as done.
            EXPECT_EQ(items->tags().size(), 3);
            EXPECT_EQ(countOf(items->tags(), "新标签"), 0);
            EXPECT_EQ(countOf(items->tags(), "银行"), 1);
            EXPECT_GT(*items->lastRefreshAt(), refreshedBefore);
            EXPECT_TRUE(cacheBecomes(ItemCacheKind::tags, [](const Json& t) { return t.size() == 3; }));
        } else {
            EXPECT_EQ(items->tags().size(), 2);
            EXPECT_EQ(*items->lastRefreshAt(), refreshedBefore);
            EXPECT_EQ(test::cacheFileBytes(vault.id, ItemCacheKind::tags), tagsBefore);
        }
    }
}

TEST_F(ItemListStateServiceTest, ALockOrAVaultSwitchDuringASlowRefreshChangesNothing)
{
    TAMSORA_NEEDS_STANDIN();
    const VaultRecord otherVault = createVault(QStringLiteral("工作库"), kMaster);
    ASSERT_GT(otherVault.id, 0);
    create(QStringLiteral("中国银行"));
    items->clearItems();

    for (const bool switchVault : {false, true}) {
        SCOPED_TRACE(switchVault ? "another vault opened meanwhile" : "locked meanwhile");
        if (!OpenVault::isOpen() || currentVault()->id != vault.id) {
            lockVault(&app->context);
            ASSERT_TRUE(unlock(vault));
        }
        ASSERT_TRUE(standin()->resetFailures());
        ASSERT_TRUE(standin()->fail({{"path", kListPath}, {"delay_ms", 1000}, {"times", 1}}));
        ASSERT_TRUE(standin()->fail({{"path", kTagsPath}, {"delay_ms", 1000}, {"times", 1}}));
        for (const qint64 v : {vault.id, otherVault.id})
            await(removeItemCaches(v));
        bool done = false;
        [](ItemListState& s, bool& finished) -> QCoro::Task<void> {
            co_await s.refreshItems();
            finished = true;
        }(*items, done);
        EXPECT_TRUE(items->isLoading());

        QTest::qWait(100);
        lockVault(&app->context);
        if (switchVault) {
            ASSERT_TRUE(unlock(otherVault));
        }
        ASSERT_TRUE(waitFor([&] { return done; }));
        ASSERT_TRUE(test::cacheWritesEnded());
        EXPECT_FALSE(items->isLoading());
        EXPECT_TRUE(items->items().isEmpty());
        EXPECT_TRUE(items->tags().isEmpty());
        EXPECT_FALSE(items->lastRefreshAt());
        EXPECT_FALSE(test::cacheFileExists(vault.id, ItemCacheKind::data));
        EXPECT_FALSE(test::cacheFileExists(otherVault.id, ItemCacheKind::data));
        EXPECT_FALSE(test::cacheFileExists(otherVault.id, ItemCacheKind::tags));
    }
}

TEST_F(ItemListStateServiceTest, ACreateOrUpdateThatFinishesAfterALockLeavesTheListsAlone)
{
    TAMSORA_NEEDS_STANDIN();
    const qint64 existing = create(QStringLiteral("已有"));
    for (const bool update : {false, true}) {
        SCOPED_TRACE(update ? "update" : "create");
        if (!OpenVault::isOpen()) {
            ASSERT_TRUE(unlock(vault));
        }
        ASSERT_TRUE(standin()->fail({{"path", kDetailPath}, {"delay_ms", 800}, {"times", 1}}));
        const ItemRecord item = newItem(QStringLiteral("锁定之后才读回"));
        bool done = false;
        bool succeeded = false;
        [](ItemListState& s, ItemRecord i, qint64 id, bool isUpdate, bool& ok, bool& finished) -> QCoro::Task<void> {
            if (isUpdate)
                ok = co_await s.updateItem(id, i, i.fields, i.tags);
            else
                ok = (co_await s.createItem(i, i.fields, i.tags)).has_value();
            finished = true;
        }(*items, item, existing, update, succeeded, done);
        QTest::qWait(200);
        lockVault(&app->context);
        ASSERT_TRUE(waitFor([&] { return done; }));
        // The service did it; the emptied lists of the locked vault stay empty.
        EXPECT_TRUE(succeeded);
        EXPECT_TRUE(items->items().isEmpty());
        EXPECT_TRUE(items->tags().isEmpty());
    }
}

TEST_F(ItemListStateServiceTest, ACreatedItemThatCannotBeReadBackIsFetchedBySilentRefresh)
{
    TAMSORA_NEEDS_STANDIN();
    ASSERT_TRUE(standin()->fail({{"path", kDetailPath}, {"status", 500}, {"times", 1}}));
    bool sawLoading = false;
    // The watching ends with the test body: the fixture's list state outlives `sawLoading`.
    QObject watching;
    QObject::connect(items.get(), &ItemListState::changed, &watching,
                     [&] { sawLoading = sawLoading || items->isLoading(); });
    const qint64 id = create(QStringLiteral("读不回来"));
    EXPECT_GT(id, 0);
    ASSERT_EQ(items->items().size(), 1);
    EXPECT_EQ(items->items()[0].id, id);
    EXPECT_TRUE(items->lastRefreshAt());
    EXPECT_FALSE(sawLoading);
    EXPECT_TRUE(log.contains(QStringLiteral("新建的项目读不回来，改为静默刷新: ")));
}

// The list that was on its way while an item was made here lacks it: taking that list would
// drop the new item until the next refresh.
TEST_F(ItemListStateServiceTest, AnItemMadeWhileARefreshIsOutIsStillHeldAfterIt)
{
    TAMSORA_NEEDS_STANDIN();
    const qint64 first = create(QStringLiteral("先有的"));
    // The list is made before the item, and arrives after it.
    ASSERT_TRUE(standin()->fail({{"path", kListPath}, {"hold_answer", true}, {"times", 1}}));
    QCoro::Task<QString> refreshing = items->refreshItems(true);
    ASSERT_TRUE(standin()->waitForHeldCalls(1));
    const qint64 made = create(QStringLiteral("刷新时新建"));
    ASSERT_TRUE(items->getItemById(made));
    ASSERT_TRUE(standin()->releaseHeldCalls());
    EXPECT_EQ(await(std::move(refreshing)), QString());
    EXPECT_TRUE(items->getItemById(first));
    EXPECT_TRUE(items->getItemById(made)) << "the refresh took a list from before the item was made";
    EXPECT_EQ(items->items().size(), 2);
}

TEST_F(ItemListStateServiceTest, ACreateWithoutAUsableIdIsAFailure)
{
    TAMSORA_NEEDS_STANDIN();
    const ItemRecord item = newItem(QStringLiteral("没有 id"));
    for (const Json& rule : {Json{{"path", "/api/v1/password_items/add"}, {"code", 0}, {"data", 0}, {"times", 1}},
                             Json{{"path", "/api/v1/password_items/add"}, {"code", 0}, {"data", -3}, {"times", 1}},
                             Json{{"path", "/api/v1/password_items/add"}, {"code", 400}, {"data", 12}, {"times", 1}}}) {
        ASSERT_TRUE(standin()->fail(rule));
        EXPECT_FALSE(await(items->createItem(item, item.fields, item.tags))) << rule.dump();
        EXPECT_TRUE(items->items().isEmpty());
    }
}

TEST_F(ItemListStateServiceTest, AFieldThatNeverOpenedIsNeverSentBackEvenFromTheCache)
{
    TAMSORA_NEEDS_STANDIN();
    const qint64 id = create(QStringLiteral("坏字段"));
    // The service sends the item with its user name wrapped for another key.
    const auto clientKey = configuredClientPrivateKey();
    ASSERT_TRUE(clientKey);
    const Json field = {{"field_name", "username"},
                        {"field_type", "USERNAME"},
                        {"field_value", "bm90.YW4gZW52ZWxvcGU="},
                        {"id", 1},
                        {"item_id", id},
                        {"is_encrypted", false},
                        {"sort_order", 0}};
    const Json item = serviceItemJson(id, vault.id, "坏字段", Json::array({field}));
    ASSERT_TRUE(standin()->fail({{"path", kListPath}, {"code", 0}, {"data", Json::array({item})}, {"times", 1}}));
    await(items->refreshItems());
    ASSERT_EQ(items->items().size(), 1);
    ASSERT_TRUE(items->items()[0].fields[0].unopened);
    ASSERT_TRUE(cacheBecomes(ItemCacheKind::data, [](const Json& c) {
        return c["allItems"].size() == 1 && c["allItems"][0]["name"] == "坏字段";
    }));

    // Restarted and shown from the cache: still marked, and an update is refused before
    // anything is sent (a rule on the update path stays unused).
    restartWithItems();
    ASSERT_TRUE(unlock(vault));
    await(items->loadDataCache());
    ASSERT_EQ(items->items().size(), 1);
    const ItemRecord held = items->items()[0];
    ASSERT_TRUE(held.fields[0].unopened);
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/password_items/{x}/update"}, {"status", 500}, {"times", 1}}));
    EXPECT_FALSE(await(items->updateItem(id, held, held.fields, held.tags)));
    // The rule is still there: a real update now fails with it.
    ItemRecord plain = newItem(QStringLiteral("坏字段"));
    EXPECT_FALSE(await(items->updateItem(id, plain, plain.fields, plain.tags)));
    EXPECT_TRUE(await(items->updateItem(id, plain, plain.fields, plain.tags)));
}

// A list reply item with its values wrapped for the client (a value given as "!" is wrapped
// for no one: it does not open).
Json listItem(qint64 id, qint64 vaultId, qint64 updatedAt, const std::vector<std::pair<qint64, QString>>& values)
{
    const std::optional<RsaKey> clientKey = configuredClientPrivateKey();
    Json fields = Json::array();
    for (const auto& [fieldId, value] : values)
        fields.push_back({{"field_name", "password"},
                          {"field_type", "PASSWORD"},
                          {"field_value", value == QStringLiteral("!") ? std::string("bm90.YW4gZW52ZWxvcGU=")
                                                                       : sealEnvelope(value, *clientKey).toStdString()},
                          {"id", fieldId},
                          {"item_id", id},
                          {"is_encrypted", true},
                          {"sort_order", fieldId}});
    return serviceItemJson(id, vaultId, "项目" + std::to_string(id), std::move(fields), updatedAt);
}

TEST_F(ItemListStateServiceTest, ARefreshOpensOnlyWhatChangedAndEqualsAFullOpening)
{
    TAMSORA_NEEDS_STANDIN();
    ASSERT_TRUE(configuredClientPrivateKey());
    const qint64 v = vault.id;
    const Json first = Json::array({listItem(1, v, 100, {{11, QStringLiteral("一")}, {12, QStringLiteral("二")}}),
                                    listItem(2, v, 100, {{21, QStringLiteral("三")}}),
                                    listItem(3, v, 100, {{31, QStringLiteral("四")}}),
                                    listItem(4, v, 100, {{41, QStringLiteral("!")}})});
    // Item 1 edited (a later updated_at), item 2 sent again unchanged (wrapped afresh), item 3
    // gone, item 4 unchanged but its value never opened, item 5 new, item 6 unchanged in
    // time but with a field the held copy lacks.
    const Json second = Json::array(
        {listItem(1, v, 200, {{11, QStringLiteral("一改")}, {13, QStringLiteral("新字段")}}),
         listItem(2, v, 100, {{21, QStringLiteral("三")}}), listItem(4, v, 100, {{41, QStringLiteral("!")}}),
         listItem(5, v, 300, {{51, QStringLiteral("五")}}), listItem(6, v, 100, {{61, QStringLiteral("六")}})});
    const auto serve = [&](const Json& list) {
        return standin()->fail({{"path", kListPath}, {"code", 0}, {"data", list}, {"times", 1}});
    };
    // What a state holding nothing makes of a reply: every value opened.
    const auto fullOpening = [&](const Json& list) {
        EXPECT_TRUE(serve(list));
        ItemListState fresh(platform->secureStore, std::nullopt);
        Json out = Json::array();
        for (const ItemRecord& i : await(fresh.fetchItems()).value_or(QList<ItemRecord>()))
            out.push_back(itemToJson(i));
        return out;
    };
    const auto held = [&] {
        Json out = Json::array();
        for (const ItemRecord& i : items->items())
            out.push_back(itemToJson(i));
        return out;
    };

    ASSERT_TRUE(serve(first));
    await(items->refreshItems());
    ASSERT_EQ(items->items().size(), 4);
    EXPECT_EQ(held(), fullOpening(first));
    EXPECT_TRUE(items->getItemById(4)->fields[0].unopened);

    // Nothing changed.
    ASSERT_TRUE(serve(first));
    await(items->refreshItems());
    EXPECT_EQ(held(), fullOpening(first));

    // Changes.
    ASSERT_TRUE(serve(second));
    await(items->refreshItems());
    const Json opened = fullOpening(second);
    EXPECT_EQ(held(), opened);
    ASSERT_EQ(opened.size(), 5u);
    EXPECT_EQ(opened[0]["fields"][0]["field_value"], "一改");
    EXPECT_EQ(opened[0]["fields"][1]["field_value"], "新字段");
    EXPECT_TRUE(items->getItemById(4)->fields[0].unopened);

    // An unchanged item keeps its held values without being opened again: sent once more
    // with a value that would not open, it still shows the held one.
    Json third = second;
    third[1] = listItem(2, v, 100, {{21, QStringLiteral("!")}});
    ASSERT_TRUE(serve(third));
    await(items->refreshItems());
    ASSERT_FALSE(items->getItemById(2)->fields[0].unopened);
    EXPECT_EQ(items->getItemById(2)->fields[0].fieldValue, QStringLiteral("三"));
}

}  // namespace
