#pragma once
// What the item list shows of the held items: the sidebar's list filter (all, favourites,
// archived, one tag), the category and sort order chosen above the list, and the search
// text. Pure functions over the held lists, so that one rebuild of the list is one pass, and
// the held list and a cache of the visible list that follow single-item changes without a
// pass over every item.
//
// Archived items appear only under the archived filter; a tag's entry holds the same items
// that the tag counts of ItemListState count.

#include "core/catalog/ItemSearch.h"
#include "core/items/ItemRecord.h"

#include <QHash>
#include <QList>
#include <QString>

#include <deque>
#include <initializer_list>
#include <optional>
#include <vector>

namespace tamsora {

// The category filter that filters nothing.
inline QString allCategoriesText() { return QStringLiteral("所有类别"); }

// The sort orders, in the order the list offers them; any other text sorts as the last.
inline QString sortByTitleText() { return QStringLiteral("标题"); }
inline QString sortByCreatedText() { return QStringLiteral("创建日期"); }
inline QString sortByUpdatedText() { return QStringLiteral("修改日期"); }

// The list filter values; any other value acts as `all`.
enum ListFilter : int {
    kListAll = 0,
    kListFavourites = 1,
    kListArchived = 2,
    kListTag = 3,
};

// The view settings. They live with the item list state for the life of the program.
struct ItemListView {
    int listFilter = kListAll;
    std::optional<qint64> selectedTagId;
    QString categoryFilter = allCategoriesText();
    QString sortOrder = sortByUpdatedText();
    QString searchText;
};

// Items whose archived is 0, in held order.
QList<ItemRecord> nonArchivedItems(const QList<ItemRecord>& items);
// Items whose is_favorite is 1 and archived is 0.
QList<ItemRecord> favouriteItems(const QList<ItemRecord>& items);
// Items whose archived is 1.
QList<ItemRecord> archivedItems(const QList<ItemRecord>& items);

// For each held tag with an id: the non-archived items, in held order, that carry a tag of
// that id (an item carrying it twice is listed once). A held tag without an id has no entry
// (only a cache the program did not write can hold one).
QHash<qint64, QList<ItemRecord>> itemsByTag(const QList<ItemRecord>& items, const QList<TagRecord>& tags);

// The list the item list shows: the base list of the list filter, then the category, then
// the search (matchesSearch), sorted by the sort order (title: by UTF-16 code units,
// ascending; creation and change dates: newest first). A new list; `items` is not reordered.
QList<ItemRecord> visibleItems(const QList<ItemRecord>& items, const QList<TagRecord>& tags, const ItemListView& view);

// The same as positions into `items`, in the order shown.
QList<qsizetype> visibleItemPositions(const QList<ItemRecord>& items, const QList<TagRecord>& tags,
                                      const ItemListView& view);

// A change of one held item, at its position at the moment of the change.
struct HeldItemChange {
    enum Kind { replaced, appended, removed };
    Kind kind;
    qsizetype position;
};

// The held items: a list that counts its changes and remembers the last few changes of
// single items, so that what is derived from it (the visible list, the search rows) can
// follow such a change without going over every item. Only const access to the records:
// every change goes through one of the setters.
class HeldItems {
public:
    static constexpr qsizetype kJournalSize = 64;

    explicit HeldItems() = default;
    HeldItems(const HeldItems&) = delete;
    HeldItems& operator=(const HeldItems&) = delete;

    // A whole new list.
    HeldItems& operator=(QList<ItemRecord> items);
    HeldItems& operator=(std::initializer_list<ItemRecord> items) { return *this = QList<ItemRecord>(items); }
    // A whole new list; hands back the one it replaces (to be released off the loop).
    QList<ItemRecord> exchange(QList<ItemRecord> items)
    {
        QList<ItemRecord> old = items_;  // shared, not copied: the assignment drops the other reference
        *this = std::move(items);
        return old;
    }

    operator const QList<ItemRecord>&() const { return items_; }
    const QList<ItemRecord>& list() const { return items_; }
    qsizetype size() const { return items_.size(); }
    bool isEmpty() const { return items_.isEmpty(); }
    QList<ItemRecord>::const_iterator begin() const { return items_.cbegin(); }
    QList<ItemRecord>::const_iterator end() const { return items_.cend(); }
    const ItemRecord& operator[](qsizetype position) const { return items_[position]; }

    // The ids of the items by position, kept apart from the records: finding an item by id
    // and listing the ids of the shown rows then read one small array, not every record.
    const std::vector<std::optional<qint64>>& ids() const { return ids_; }
    // The first position that holds `id`, or -1.
    qsizetype positionOf(const std::optional<qint64>& id) const;

    void replaceAt(qsizetype position, ItemRecord item);
    void append(ItemRecord item);
    // Removes every item for which `remove` is true; how many went.
    template <typename Remove>
    qsizetype removeIf(Remove&& remove)
    {
        qsizetype removed = 0;
        for (qsizetype i = items_.size() - 1; i >= 0; --i) {
            if (remove(std::as_const(items_)[i])) {
                items_.removeAt(i);
                ids_.erase(ids_.begin() + i);
                record({HeldItemChange::removed, i});
                ++removed;
            }
        }
        return removed;
    }

    // Moves on with every change.
    quint64 revision() const { return revision_; }
    // The single-item changes made after `revision`, oldest first; none when the whole list
    // was set since, or when they are more than the journal keeps.
    std::optional<std::vector<HeldItemChange>> changesSince(quint64 revision) const;

private:
    void record(HeldItemChange change);

    QList<ItemRecord> items_;
    std::vector<std::optional<qint64>> ids_;  // items_[i].id at i
    quint64 revision_ = 0;
    quint64 wholeListAt_ = 0;
    std::deque<std::pair<quint64, HeldItemChange>> journal_;
};

// The visible list as positions into the held items, kept between calls: a call with nothing
// changed, a change of one item and a search text that narrows the last one cost no pass over
// every item; the search rows of the items are made with the list whenever a whole new list
// comes, and then follow the changes of single items.
class VisibleItemsCache {
public:
    const QList<qsizetype>& positions(const HeldItems& items, const QList<TagRecord>& tags, const ItemListView& view);
    // The key of each row the last call of positions() gave, in the same order: the item's id,
    // or -1 - position for an item without one. Kept along with the rows, so that a view
    // keyed by id learns the keys of 100,000 rows without reading them item by item.
    const QList<qint64>& keys() const;

private:
    struct Key {
        int listFilter = kListAll;
        std::optional<qint64> selectedTagId;
        QString categoryFilter;
        QString sortOrder;
        bool operator==(const Key&) const = default;
    };
    // Positions in the order shown and the key of each.
    struct Rows {
        QList<qsizetype> positions;
        QList<qint64> keys;
        void clear()
        {
            positions.clear();
            keys.clear();
        }
    };
    static Key keyOf(const ItemListView& view);
    bool passesFilters(const ItemRecord& item) const;
    bool before(const HeldItems& items, qsizetype a, qsizetype b) const;
    void insertSorted(Rows& rows, const HeldItems& items, qsizetype position) const;
    void rebuildBase(const HeldItems& items);
    // Follows the changes with the search rows, and with the list too when `followList`.
    void applyChanges(const HeldItems& items, const std::vector<HeldItemChange>& changes, bool followList);
    Rows searched(const HeldItems& items, const Rows& from, const ItemSearchQuery& query);

    bool valid_ = false;
    quint64 revision_ = 0;
    Key key_;
    Rows base_;  // filters and sort, no search
    ItemSearchRows rows_;  // one per held item
    QString searchedFor_;  // the search text of result_
    ItemSearchQuery query_{QString()};
    Rows result_;  // base_ searched for searchedFor_ (empty when that is "")
    bool servedNone_ = false;  // the last call gave no rows (a tag that is not held)
};

// The first text sorts before the second by UTF-16 code units (no locale, no case folding;
// a prefix comes first).
bool titleLess(const QString& a, const QString& b);

}  // namespace tamsora
