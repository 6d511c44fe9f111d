// What the item list shows: list filter, category, search and sort over one small vault,
// the derived lists, and the view setters of the item list state.

#include "core/state/ItemListState.h"
#include "core/state/ItemListViews.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tamsora;

namespace {

// The id is optional so that a tag without one can be built. The count stays null because the view
// functions work from the items and not from stored counts.
TagRecord tag(std::optional<qint64> id, const char* name)
{
    return TagRecord{.id = id,
                     .vaultId = 1,
                     .name = QString::fromUtf8(name),
                     .color = QStringLiteral("#336699"),
                     .itemCount = std::nullopt,
                     .createdAt = 0,
                     .updatedAt = 0};
}

// With isEncrypted = 1 the value is still the readable text given here. That lets the "hiddenword"
// row show that the search goes by the flag and not by whether the value happens to be readable.
FieldRecord plainField(const char* value, qint64 isEncrypted = 0)
{
    return FieldRecord{.id = 1,
                       .vaultId = 1,
                       .itemId = 0,
                       .fieldName = QStringLiteral("f"),
                       .fieldType = QStringLiteral("STRING"),
                       .fieldValue = QString::fromUtf8(value),
                       .isEncrypted = isEncrypted,
                       .sortOrder = 0,
                       .createdAt = 0,
                       .updatedAt = 0};
}

// Rows fill this by position, so the order of the members matters: the two flags come before the
// two times. The last two members have defaults and can be left out.
struct Spec {
    qint64 id;
    const char* name;
    const char* type;
    qint64 favourite;
    qint64 archived;
    qint64 created;
    qint64 updated;
    QList<TagRecord> tags;
    const char* remark = "";
    QList<FieldRecord> fields = {};
};

// The sub name is the same "--" for each item, so no search in this file can match through it. The
// type is read as Latin-1 and must stay ASCII, while name and remark are UTF-8.
ItemRecord item(const Spec& s)
{
    return ItemRecord{.id = s.id,
                      .vaultId = 1,
                      .name = QString::fromUtf8(s.name),
                      .subName = QStringLiteral("--"),
                      .itemType = QString::fromLatin1(s.type),
                      .icon = {},
                      .isFavorite = s.favourite,
                      .archived = s.archived,
                      .remark = QString::fromUtf8(s.remark),
                      .createdAt = s.created,
                      .updatedAt = s.updated,
                      .fields = s.fields,
                      .tags = s.tags};
}

// Tag 1 "工作" is carried by items 1 and 2 (item 2 twice); tag 2 "旧" only by the archived
// item 3; tag 9 is carried by item 4 but is not a held tag.
QList<TagRecord> heldTags() { return {tag(1, "工作"), tag(2, "旧")}; }

// Creation and change times put the items in different orders: by change, newest first, it is 5,
// 1, 2, 3, 4, 6, 7, and by creation 7, 6, 4, 3, 2, 1, 5. A sort on the wrong time therefore shows.
// Item 3 is both favourite and archived, to test which of the two wins.
QList<ItemRecord> heldItems()
{
    const TagRecord work = tag(1, "工作"), old = tag(2, "旧"), stray = tag(9, "不在列表");
    return {
        item({1, "中国银行", "LOGIN", 0, 0, 100, 500, {work}}),
        item({2, "银行卡", "CREDIT_CARD", 1, 0, 200, 400, {work, work}}),
        item({3, "Apple", "LOGIN", 1, 1, 300, 300, {old}}),
        item({4, "apple", "LOGIN", 0, 0, 400, 200, {stray}, "家里的平板"}),
        item({5, "App", "MEMO", 0, 0, 50, 600, {}, "", {plainField("user@example.com"), plainField("hiddenword", 1)}}),
        item({6, "中国", "WIFI_ROUTER", 1, 0, 600, 100, {}}),
        item({7, "Apple ID", "LOGIN", 0, 0, 700, 50, {}}),
    };
}

// An item without an id is shown as -1, which no item in these lists has as its id.
std::vector<qint64> idsOf(const QList<ItemRecord>& items)
{
    std::vector<qint64> ids;
    for (const ItemRecord& i : items)
        ids.push_back(i.id.value_or(-1));
    return ids;
}

// The list filter is given as a number: in the rows, 0 shows all, 1 favourites, 2 archived and 3
// the items of a tag. `tagId` counts only with filter 3.
struct ViewCase {
    const char* what;
    int listFilter;
    std::optional<qint64> tagId;
    const char* category;
    const char* sort;
    const char* search;
    std::vector<qint64> expected;
};

// Category and sort order are chosen by the text of their label. This first label switches the
// category filter off; other texts are compared with the item type exactly.
const char* const kAll = "所有类别";
const char* const kTitle = "标题";
const char* const kCreated = "创建日期";
const char* const kUpdated = "修改日期";

// The title row shows the order by code units: "App" before "Apple ID" since a prefix comes first,
// both before "apple" since A is 65 and a is 97, then 中国 before 中国银行, and 银行卡 last. For initials,
// 中国银行 can be read as zgyh or zgyx, so "zg", "yh" and "yx" each find it, but "gz" does not.
const ViewCase kViewCases[] = {
    {"all, newest change first; archived left out", 0, {}, kAll, kUpdated, "", {5, 1, 2, 4, 6, 7}},
    {"unknown list filter acts as all", 7, {}, kAll, kUpdated, "", {5, 1, 2, 4, 6, 7}},
    {"unknown sort order sorts by change", 0, {}, kAll, "随便", "", {5, 1, 2, 4, 6, 7}},
    {"newest creation first", 0, {}, kAll, kCreated, "", {7, 6, 4, 2, 1, 5}},
    {"title by code units: upper before lower, prefix first", 0, {}, kAll, kTitle, "", {5, 7, 4, 6, 1, 2}},
    {"favourites leave out the archived favourite", 1, {}, kAll, kUpdated, "", {2, 6}},
    {"archived lists the archived favourite", 2, {}, kAll, kUpdated, "", {3}},
    {"tag filter without a tag shows nothing", 3, {}, kAll, kUpdated, "", {}},
    {"tag filter with an id no held tag has shows nothing", 3, 9, kAll, kUpdated, "", {}},
    {"tag filter lists an item carrying the tag twice once", 3, 1, kAll, kUpdated, "", {1, 2}},
    {"tag carried only by an archived item", 3, 2, kAll, kUpdated, "", {}},
    {"category keeps its exact type", 0, {}, "LOGIN", kUpdated, "", {1, 4, 7}},
    {"category matches exactly, not by case", 0, {}, "login", kUpdated, "", {}},
    {"category and search: non-archived matches, newest change first", 0, {}, "LOGIN", kUpdated, "app", {4, 7}},
    {"search ignores case", 0, {}, kAll, kTitle, "APPLE", {7, 4}},
    {"search in the remark", 0, {}, kAll, kUpdated, "平板", {4}},
    {"search in a plain field value", 0, {}, kAll, kUpdated, "example.com", {5}},
    {"sealed field values are not searched", 0, {}, kAll, kUpdated, "hiddenword", {}},
    {"pinyin initials zg", 0, {}, kAll, kUpdated, "zg", {1, 6}},
    {"pinyin initials yh (行 read hang)", 0, {}, kAll, kUpdated, "yh", {1, 2}},
    {"pinyin initials yx (行 read xing)", 0, {}, kAll, kUpdated, "yx", {1, 2}},
    {"pinyin initials with blanks around", 0, {}, kAll, kUpdated, " zg ", {1, 6}},
    {"initials do not match in reverse", 0, {}, kAll, kUpdated, "gz", {}},
    {"search within favourites", 1, {}, kAll, kUpdated, "yh", {2}},
    {"search within archived", 2, {}, kAll, kUpdated, "apple", {3}},
    {"search within a tag", 3, 1, kAll, kCreated, "银行", {2, 1}},
};

// A case is named by its description in letters, digits and underscores, so that its name
// (in the test list too) is the same in every run.
std::string caseName(const ViewCase& c)
{
    // Each run of other characters becomes one underscore, and none is left at either end: "pinyin
    // initials yh (行 read hang)" becomes "pinyin_initials_yh_read_hang". Bytes of Chinese
    // characters fall outside the three ranges whether char is signed or not.
    std::string name;
    for (const char* p = c.what; *p; ++p) {
        const char ch = *p;
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
            name += ch;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}
// gtest finds this function by argument type, so it must stay in the namespace of ViewCase.
// Without it the raw bytes of the struct would be printed, pointers included, and those can change
// from run to run.
void PrintTo(const ViewCase& c, std::ostream* os) { *os << caseName(c); }

class ItemListViewTable : public ::testing::TestWithParam<ViewCase> {};

// Runs one row: the view is built from the row, and the ids are compared in order, so a wrong sort
// fails just as a wrong filter does.
TEST_P(ItemListViewTable, VisibleItems)
{
    const ViewCase& c = GetParam();
    ItemListView view;
    view.listFilter = c.listFilter;
    view.selectedTagId = c.tagId;
    view.categoryFilter = QString::fromUtf8(c.category);
    view.sortOrder = QString::fromUtf8(c.sort);
    view.searchText = QString::fromUtf8(c.search);

    const QList<ItemRecord> items = heldItems();
    EXPECT_EQ(idsOf(visibleItems(items, heldTags(), view)), c.expected) << c.what;
    // The held list is never reordered.
    EXPECT_EQ(idsOf(items), (std::vector<qint64>{1, 2, 3, 4, 5, 6, 7}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemListViewTable, ::testing::ValuesIn(kViewCases));

// The comparison is strict: equal titles give false both ways, which sorting algorithms require.
// In the last check the first code unit of U+1F600 is D83D, which is below FF21, although 1F600 as
// a number is larger.
TEST(ItemListViews, TitleOrderIsByCodeUnits)
{
    EXPECT_TRUE(titleLess(QStringLiteral("Apple"), QStringLiteral("apple")));
    EXPECT_TRUE(titleLess(QStringLiteral("App"), QStringLiteral("Apple")));
    EXPECT_FALSE(titleLess(QStringLiteral("Apple"), QStringLiteral("App")));
    EXPECT_FALSE(titleLess(QStringLiteral("a"), QStringLiteral("a")));
    // A character outside the BMP (surrogates from U+D800) sorts before U+FF21 by code units,
    // though its code point is larger.
    EXPECT_TRUE(titleLess(QString::fromUtf8("\U0001F600"), QString::fromUtf8("\uFF21")));
}

TEST(ItemListViews, DerivedLists)
{
    const QList<ItemRecord> items = heldItems();
    // The derived lists keep the order of the held list; sorting belongs to the visible list
    // alone. Item 3 is missing from the favourites although its flag is set, because archived
    // wins.
    EXPECT_EQ(idsOf(nonArchivedItems(items)), (std::vector<qint64>{1, 2, 4, 5, 6, 7}));
    EXPECT_EQ(idsOf(favouriteItems(items)), (std::vector<qint64>{2, 6}));
    EXPECT_EQ(idsOf(archivedItems(items)), (std::vector<qint64>{3}));

    QList<TagRecord> tags = heldTags();
    tags.append(tag(std::nullopt, "没有 id"));
    // The keys are the held tags that have an id. Tag 2 keeps an entry with an empty list, as its
    // one item is archived, and tag 9 gets none although item 4 carries it. Item 2 carries tag 1
    // twice and is listed once.
    const auto byTag = itemsByTag(items, tags);
    ASSERT_EQ(byTag.size(), 2);  // the tag without an id has no entry, and stops nothing
    EXPECT_EQ(idsOf(byTag.value(1)), (std::vector<qint64>{1, 2}));
    EXPECT_TRUE(byTag.contains(2));
    EXPECT_TRUE(byTag.value(2).isEmpty());
    EXPECT_FALSE(byTag.contains(9));
}

// A setter sends the signal even when the value stays the same, so "zg" set twice counts as 2.
// Four more setters make 6 and clearing the tag 7. The null store is enough here because nothing
// is loaded or saved.
TEST(ItemListViews, SettersNotifyEveryTimeAndKeepTheirValues)
{
    ItemListState state(nullptr, std::nullopt);
    EXPECT_EQ(state.listFilter(), 0);
    EXPECT_FALSE(state.selectedTagId());
    EXPECT_EQ(state.categoryFilter(), QStringLiteral("所有类别"));
    EXPECT_EQ(state.sortOrder(), QStringLiteral("修改日期"));
    EXPECT_EQ(state.searchText(), QString());

    int notified = 0;
    QObject::connect(&state, &ItemListState::changed, [&] { ++notified; });
    state.setSearchText(QStringLiteral("zg"));
    state.setSearchText(QStringLiteral("zg"));
    EXPECT_EQ(notified, 2);
    state.setListFilter(3);
    // Tag 8 is not in the held list, which is empty. The choice is kept all the same, and it is
    // for the view to show nothing for it.
    state.selectTag(8);
    state.setCategoryFilter(QStringLiteral("LOGIN"));
    state.setSortOrder(QStringLiteral("标题"));
    EXPECT_EQ(notified, 6);
    EXPECT_EQ(state.listFilter(), 3);
    EXPECT_EQ(state.selectedTagId(), 8);
    EXPECT_EQ(state.categoryFilter(), QStringLiteral("LOGIN"));
    EXPECT_EQ(state.sortOrder(), QStringLiteral("标题"));
    state.clearSelectedTag();
    EXPECT_EQ(notified, 7);
    EXPECT_FALSE(state.selectedTagId());

    // Emptying the lists (a lock) leaves the view settings as they are.
    state.clearItems();
    EXPECT_EQ(state.searchText(), QStringLiteral("zg"));
    EXPECT_EQ(state.listFilter(), 3);
}

// The same items as in the table, now added one by one, must give the same results through the
// state's own methods. That shows that they pass the state's lists and view on correctly.
TEST(ItemListViews, StateDerivesFromItsOwnLists)
{
    ItemListState state(nullptr, std::nullopt);
    for (const ItemRecord& i : heldItems())
        state.addItem(i);
    state.setSearchText(QStringLiteral("yh"));
    EXPECT_EQ(idsOf(state.visibleItems()), (std::vector<qint64>{1, 2}));
    EXPECT_EQ(idsOf(state.archivedItems()), (std::vector<qint64>{3}));
    EXPECT_EQ(idsOf(state.favouriteItems()), (std::vector<qint64>{2, 6}));
    EXPECT_EQ(idsOf(state.nonArchivedItems()).size(), 6u);
}

// The state keeps its visible list between calls and follows single-item changes and
// narrowing searches; after every step of a mixed run it must be the list worked out anew.
TEST(ItemListViews, TheKeptVisibleListFollowsEveryChange)
{
    ItemListState state(nullptr, std::nullopt);
    for (const ItemRecord& i : heldItems())
        state.addItem(i);
    // The remainders spread the properties over 60 items: odd ids carry tag 1, multiples of 5 are
    // favourites, multiples of 7 are archived. Times run only from 0 to 3 and from 0 to 5, so many
    // items tie in each sort order, and the kept list has to settle ties just as a fresh one does.
    for (qint64 id = 100; id < 160; ++id) {
        Spec spec{id,
                  id % 2 ? "工作邮箱" : "Github 账号",
                  id % 3 ? "LOGIN" : "EMAIL",
                  id % 5 == 0,
                  id % 7 == 0,
                  id % 4,
                  id % 6,
                  id % 2 ? QList<TagRecord>{tag(1, "工作")} : QList<TagRecord>{}};
        spec.remark = id % 4 ? "常用" : "git remote";
        state.addItem(item(spec));
    }
    // Works on a copy of the held item and changes nothing by itself. The id must still be held
    // when the step runs, because the lookup result is used unchecked.
    const auto renamed = [&](qint64 id, const char* name, qint64 updated) {
        ItemRecord r = *state.getItemById(id);
        r.name = QString::fromUtf8(name);
        r.updatedAt = updated;
        return r;
    };
    // The steps share one state and build on each other, so their order is part of the test: a
    // step moved or dropped changes what the later ones see. "gz" does not extend the search "gi"
    // before it, so items such as 工作邮箱, absent from the list kept until then, have to come in
    // again.
    const struct {
        const char* what;
        std::function<void()> step;
    } steps[] = {
        {"first look", [] {}},
        {"search", [&] { state.setSearchText(QStringLiteral("g")); }},
        {"narrowed", [&] { state.setSearchText(QStringLiteral("gi")); }},
        {"a match renamed away", [&] { state.replaceItem(renamed(102, "无关", 3)); }},
        {"a non-match renamed into the search", [&] { state.replaceItem(renamed(101, "gitlab", 2)); }},
        {"a match added",
         [&] {
             state.addItem(item({500, "Gitee", "LOGIN", 0, 0, 9, 9, {}}));
         }},
        {"a match removed", [&] { state.removeItem(104); }},
        {"a non-match removed", [&] { state.removeItem(1); }},
        // Several changes before the list is asked again, as in one turn of the event loop.
        {"a match made, then an item before it removed",
         [&] {
             // Item 103 stands before 107 in the list. Its removal moves 107 down by one after the
             // first change was noted, so the position in that note is out of date by the time the
             // list is asked.
             state.replaceItem(renamed(107, "gitea", 4));
             state.removeItem(103);
         }},
        {"a match added and removed again",
         [&] {
             // The addition was noted with a position that no longer exists when the list is
             // asked, so the state must not look the item up there.
             state.addItem(item({600, "Gitee 2", "LOGIN", 0, 0, 9, 9, {}}));
             state.removeItem(600);
         }},
        {"a match added, then an item before it removed",
         [&] {
             state.addItem(item({601, "gitx", "LOGIN", 0, 0, 8, 8, {}}));
             state.removeItem(2);
         }},
        {"an item without an id added, then an item before it removed",
         [&] {
             // Without an id, the item can be followed by its position alone. Removing item 3
             // before it shifts that position by one, and with it the key that stands in for the
             // id.
             ItemRecord r = item({602, "git 无 id", "LOGIN", 0, 0, 7, 7, {}});
             r.id.reset();
             state.addItem(r);
             state.removeItem(3);
         }},
        {"narrowed by initials", [&] { state.setSearchText(QStringLiteral("gz")); }},
        {"widened", [&] { state.setSearchText(QStringLiteral("g")); }},
        {"a blank typed", [&] { state.setSearchText(QStringLiteral("g ")); }},
        {"favourites", [&] { state.setListFilter(kListFavourites); }},
        {"a favourite flag set",
         [&] {
             // The favourites filter is on and item 106 is not in the list yet. Setting the flag
             // must bring it in at its sorted place, not just refresh a row already shown.
             ItemRecord r = *state.getItemById(106);
             r.isFavorite = 1;
             state.replaceItem(r);
         }},
        {"search cleared", [&] { state.setSearchText(QString()); }},
        {"by title", [&] { state.setSortOrder(sortByTitleText()); }},
        {"a tie in the title order", [&] { state.replaceItem(renamed(110, "Github 账号", 0)); }},
        {"all items, by creation",
         [&] {
             state.setListFilter(kListAll);
             state.setSortOrder(sortByCreatedText());
         }},
        {"a category", [&] { state.setCategoryFilter(QStringLiteral("EMAIL")); }},
        {"a tag",
         [&] {
             // Three settings change before the list is asked again. A kept list for any of the
             // views in between must not be used.
             state.setCategoryFilter(allCategoriesText());
             state.setListFilter(kListTag);
             state.selectTag(1);
         }},
        {"an item archived under the tag",
         [&] {
             // Item 111 carries tag 1 and was visible. Archiving it must take it out, although the
             // tag itself did not change.
             ItemRecord r = *state.getItemById(111);
             r.archived = 1;
             state.replaceItem(r);
         }},
        {"more changes than the journal keeps",
         [&] {
             // Thirty rounds of one removal and one addition make 60 single changes with no look
             // at the list between them. The kept list cannot be brought up to date from single
             // changes then and has to be worked out anew.
             state.setListFilter(kListAll);
             state.setSearchText(QStringLiteral("工作"));
             for (qint64 id = 120; id < 150; ++id) {
                 state.removeItem(id);
                 state.addItem(item({id + 1000, "工作新", "LOGIN", 0, 0, id, id, {}}));
             }
         }},
        {"by change date", [&] { state.setSortOrder(sortByUpdatedText()); }},
        {"emptied", [&] { state.clearItems(); }},
        {"filled again",
         [&] {
             for (const ItemRecord& i : heldItems())
                 state.addItem(i);
         }},
    };
    // Compared as vectors: QList's == hands memcmp a null pointer for two empty lists,
    // which UBSan reports.
    const auto asVector = [](const auto& list) { return std::vector(list.begin(), list.end()); };
    for (const auto& s : steps) {
        s.step();
        // These are indexes into the held list and not ids, so they hold only until the next
        // change. The expected list comes from the free function, which gets the lists and the
        // view and knows nothing of what the state has kept.
        const QList<qsizetype> kept = state.visibleItemPositions();
        EXPECT_EQ(asVector(kept), asVector(visibleItemPositions(state.items(), state.tags(), state.view()))) << s.what;
        // The key of an item is its id, or -1 minus its position if it has none: position 40 gives
        // -41. Such keys are negative and so cannot meet the ids used here.
        QList<qint64> keys;
        for (const qsizetype p : kept)
            keys.append(state.items()[p].id.value_or(-1 - p));
        EXPECT_EQ(asVector(state.visibleItemKeys()), asVector(keys)) << s.what;
        // Asking twice with no change between must give the same list, also after the keys were
        // asked for.
        EXPECT_EQ(asVector(state.visibleItemPositions()), asVector(kept)) << s.what << " (asked again)";
    }
}

// The held list counts its changes and tells which single items changed since a revision.
TEST(ItemListViews, HeldItemsJournalOfSingleChanges)
{
    HeldItems held;
    held = QList<ItemRecord>{item({1, "a", "LOGIN", 0, 0, 1, 1, {}}), item({2, "b", "LOGIN", 0, 0, 1, 1, {}})};
    const quint64 start = held.revision();
    // No change since a revision gives an empty list, while a revision that the journal does not
    // reach gives no value at all. Callers must keep the two apart: the first means up to date,
    // the second means start over.
    EXPECT_EQ(held.changesSince(start)->size(), 0u);
    held.replaceAt(0, item({1, "A", "LOGIN", 0, 0, 1, 1, {}}));
    held.append(item({3, "c", "LOGIN", 0, 0, 1, 1, {}}));
    // The list is 1, 2, 3 here, so the items at positions 0 and 2 go. The call counts 2 and adds
    // one journal entry for each, which makes four with the replacement and the addition.
    EXPECT_EQ(held.removeIf([](const ItemRecord& i) { return i.id != 2; }), 2);
    const auto changes = held.changesSince(start);
    ASSERT_TRUE(changes);
    ASSERT_EQ(changes->size(), 4u);
    EXPECT_EQ((*changes)[0].kind, HeldItemChange::replaced);
    EXPECT_EQ((*changes)[1].kind, HeldItemChange::appended);
    // Removed from the back, so that each position holds when it is applied in order.
    EXPECT_EQ((*changes)[2].position, 2);
    // Taken from the front instead, the removal at 0 would have moved item 3 from position 2 to 1,
    // and the second entry would have to name another place.
    EXPECT_EQ((*changes)[3].position, 0);
    EXPECT_EQ(held.size(), 1);
    // A whole new list, or more single changes than are kept, has no journal back to `start`.
    held = QList<ItemRecord>{};
    EXPECT_FALSE(held.changesSince(start));
    const quint64 emptied = held.revision();
    // The loop runs kJournalSize + 1 times, one change more than is kept. The step back to
    // `emptied` is therefore lost, while the newest change can still be told.
    for (int i = 0; i <= HeldItems::kJournalSize; ++i)
        held.append(item({i, "x", "LOGIN", 0, 0, 1, 1, {}}));
    EXPECT_FALSE(held.changesSince(emptied));
    EXPECT_TRUE(held.changesSince(held.revision() - 1));
}

}  // namespace
