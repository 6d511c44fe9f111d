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

TagRecord tagNamed(const char* name)
{
    return TagRecord{.id = std::nullopt, .vaultId = 0, .name = QString::fromUtf8(name), .color = {},
                     .itemCount = std::nullopt, .createdAt = 0, .updatedAt = 0};
}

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
        const auto f = [&](const char* type, QString value, qint64 encrypted, qint64 order) {
            return FieldRecord{.id = std::nullopt, .vaultId = vault.id, .itemId = 0,
                               .fieldName = QString::fromUtf8(type).toLower(), .fieldType = QString::fromUtf8(type),
                               .fieldValue = std::move(value), .isEncrypted = encrypted, .sortOrder = order,
                               .createdAt = 0, .updatedAt = 0};
        };
        return ItemRecord{.id = std::nullopt, .vaultId = vault.id, .name = name, .subName = {},
                          .itemType = QStringLiteral("LOGIN"), .icon = {}, .isFavorite = 0, .archived = 0,
                          .remark = QStringLiteral("工资卡"),
                          .createdAt = 0, .updatedAt = 0,
                          .fields = {f("USERNAME", QStringLiteral("alice@example.com"), 0, 0), f("PASSWORD", sealed, 1, 1)},
                          .tags = {tagNamed("工作"), tagNamed("银行")}};
    }

    qint64 create(const QString& name)
    {
        const ItemRecord item = newItem(name);
        const std::optional<qint64> id = await(items->createItem(item, item.fields, item.tags));
        EXPECT_TRUE(id && *id > 0);
        return id.value_or(0);
    }

    // The JSON inside a cache entry, opened under the vault key; discarded when absent.
    Json openCache(const QString& entry) const
    {
        const std::optional<QString> sealed = platform->secureStore->entry(entry);
        if (!sealed)
            return Json(Json::value_t::discarded);
        return Json::parse(await(key->decryptText(*sealed)).toStdString());
    }
    Json dataCache() const { return openCache(dataCacheKey(vault.id)); }
    Json tagsCache() const { return openCache(tagsCacheKey(vault.id)); }

    // Waits until the entry opens to JSON for which `holds` is true.
    bool cacheBecomes(const QString& entry, const std::function<bool(const Json&)>& holds)
    {
        return waitFor([&] {
            const Json json = openCache(entry);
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
    ASSERT_TRUE(cacheBecomes(dataCacheKey(vault.id), [](const Json& c) { return c["allItems"].size() == 2; }));
    ASSERT_TRUE(cacheBecomes(tagsCacheKey(vault.id), [](const Json& t) { return t.size() == 2; }));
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
    changed.tags = {tagNamed("工作")};
    ASSERT_TRUE(await(items->updateItem(second, changed, changed.fields, changed.tags)));
    EXPECT_EQ(items->getItemById(second)->name, QStringLiteral("工作邮箱（新）"));
    EXPECT_EQ(countOf(items->tags(), "银行"), 1);
    EXPECT_EQ(countOf(items->tags(), "工作"), 2);
    ASSERT_TRUE(cacheBecomes(tagsCacheKey(vault.id), [](const Json& t) {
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
    ASSERT_TRUE(cacheBecomes(tagsCacheKey(vault.id), [](const Json& t) {
        return t.size() == 2 && t[0]["item_count"] == 0 && t[1]["item_count"] == 0;
    }));

    // The next refresh agrees with what was done here, and rewrites the data cache.
    await(items->refreshItems(true));
    ASSERT_EQ(items->items().size(), 1);
    EXPECT_EQ(items->items()[0].archived, 1);
    ASSERT_TRUE(cacheBecomes(dataCacheKey(vault.id), [](const Json& c) { return c["allItems"].size() == 1; }));
}

TEST_F(ItemListStateServiceTest, ARestartShowsTheCachedVaultBeforeTheServiceAnswers)
{
    TAMSORA_NEEDS_STANDIN();
    create(QStringLiteral("中国银行"));
    create(QStringLiteral("QQ邮箱"));
    await(items->refreshItems());
    ASSERT_TRUE(cacheBecomes(dataCacheKey(vault.id), [](const Json& c) { return c["allItems"].size() == 2; }));
    ASSERT_TRUE(cacheBecomes(tagsCacheKey(vault.id), [](const Json& t) { return t.size() == 2; }));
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
    ASSERT_TRUE(cacheBecomes(dataCacheKey(vault.id), [](const Json& c) { return c["allItems"].size() == 1; }));
    ASSERT_TRUE(cacheBecomes(tagsCacheKey(vault.id), [](const Json& t) { return t.size() == 2; }));

    // A second item exists on the service only, so a refresh that took the items would show it.
    const ItemRecord other = newItem(QStringLiteral("只在服务端"));
    ASSERT_TRUE(await(requestItemCreate(other, other.fields, {tagNamed("新标签")})));

    const RefreshFailure cases[] = {
        {"both refused with a non-zero code", {{"path", kListPath}, {"code", 500}}, {{"path", kTagsPath}, {"code", 500}}, false},
        {"both fail with status 500", {{"path", kListPath}, {"status", 500}}, {{"path", kTagsPath}, {"status", 500}}, false},
        {"items dropped, tags refused", {{"path", kListPath}, {"drop", true}}, {{"path", kTagsPath}, {"code", 7}}, false},
        {"items refused, tags answered", {{"path", kListPath}, {"code", 500}}, nullptr, true},
    };
    for (const RefreshFailure& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(standin()->resetFailures());
        ASSERT_TRUE(standin()->fail(c.itemsRule));
        if (!c.tagsRule.is_null()) {
            ASSERT_TRUE(standin()->fail(c.tagsRule));
        }
        const QString dataBefore = *platform->secureStore->entry(dataCacheKey(vault.id));
        const QString tagsBefore = *platform->secureStore->entry(tagsCacheKey(vault.id));
        const QDateTime refreshedBefore = *items->lastRefreshAt();
        const Json itemsBefore = itemToJson(items->items()[0]);
        const int writesBefore = platform->secureStore->writes();
        QTest::qWait(20);  // so that a new refresh time would differ

        await(items->refreshItems());
        QTest::qWait(100);  // room for cache writes that must not come
        EXPECT_FALSE(items->isLoading());
        ASSERT_EQ(items->items().size(), 1);
        EXPECT_EQ(itemToJson(items->items()[0]), itemsBefore);
        EXPECT_EQ(platform->secureStore->entry(dataCacheKey(vault.id)), dataBefore);
        if (c.tagsReplaced) {
            // The tags are the service's (with the new one) counted against the held items;
            // only the tags cache is written, and the refresh counts as done.
            EXPECT_EQ(items->tags().size(), 3);
            EXPECT_EQ(countOf(items->tags(), "新标签"), 0);
            EXPECT_EQ(countOf(items->tags(), "银行"), 1);
            EXPECT_GT(*items->lastRefreshAt(), refreshedBefore);
            EXPECT_TRUE(cacheBecomes(tagsCacheKey(vault.id), [](const Json& t) { return t.size() == 3; }));
        } else {
            EXPECT_EQ(items->tags().size(), 2);
            EXPECT_EQ(*items->lastRefreshAt(), refreshedBefore);
            EXPECT_EQ(platform->secureStore->entry(tagsCacheKey(vault.id)), tagsBefore);
            EXPECT_EQ(platform->secureStore->writes(), writesBefore);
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
        for (const qint64 v : {vault.id, otherVault.id}) {
            ASSERT_TRUE(await(platform->secureStore->remove(dataCacheKey(v))));
            ASSERT_TRUE(await(platform->secureStore->remove(tagsCacheKey(v))));
        }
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
        QTest::qWait(100);
        EXPECT_FALSE(items->isLoading());
        EXPECT_TRUE(items->items().isEmpty());
        EXPECT_TRUE(items->tags().isEmpty());
        EXPECT_FALSE(items->lastRefreshAt());
        EXPECT_FALSE(platform->secureStore->entry(dataCacheKey(vault.id)));
        EXPECT_FALSE(platform->secureStore->entry(dataCacheKey(otherVault.id)));
        EXPECT_FALSE(platform->secureStore->entry(tagsCacheKey(otherVault.id)));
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
    QObject::connect(items.get(), &ItemListState::changed, [&] { sawLoading = sawLoading || items->isLoading(); });
    const qint64 id = create(QStringLiteral("读不回来"));
    EXPECT_GT(id, 0);
    ASSERT_EQ(items->items().size(), 1);
    EXPECT_EQ(items->items()[0].id, id);
    EXPECT_TRUE(items->lastRefreshAt());
    EXPECT_FALSE(sawLoading);
    EXPECT_TRUE(log.contains(QStringLiteral("新建的项目读不回来，改为静默刷新: ")));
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
    const auto clientKey = clientOpeningKey();
    ASSERT_TRUE(clientKey);
    const Json field = {{"field_name", "username"}, {"field_type", "USERNAME"},
                        {"field_value", "bm90.YW4gZW52ZWxvcGU="}, {"id", 1}, {"item_id", id},
                        {"is_encrypted", false}, {"sort_order", 0}};
    const Json item = {{"id", id}, {"vault_id", vault.id}, {"name", "坏字段"}, {"item_type", "LOGIN"},
                       {"icon", ""}, {"favorite", false}, {"archive", false}, {"remark", ""},
                       {"fields", Json::array({field})}, {"tags", Json::array()}, {"created_at", 1}, {"updated_at", 2}};
    ASSERT_TRUE(standin()->fail({{"path", kListPath}, {"code", 0}, {"data", Json::array({item})}, {"times", 1}}));
    await(items->refreshItems());
    ASSERT_EQ(items->items().size(), 1);
    ASSERT_TRUE(items->items()[0].fields[0].unopened);
    ASSERT_TRUE(cacheBecomes(dataCacheKey(vault.id), [](const Json& c) {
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

}  // namespace
