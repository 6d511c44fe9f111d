#include "core/state/ItemListViews.h"

#include "core/catalog/ItemSearch.h"

#include <algorithm>
#include <vector>

namespace tamsora {

namespace {

bool carriesTag(const ItemRecord& item, qint64 tagId)
{
    for (const TagRecord& tag : item.tags)
        if (tag.id == tagId)
            return true;
    return false;
}

bool hasTagWithId(const QList<TagRecord>& tags, qint64 id)
{
    for (const TagRecord& tag : tags)
        if (tag.id == id)
            return true;
    return false;
}

template <typename Keep>
QList<ItemRecord> keepItems(const QList<ItemRecord>& items, Keep&& keep)
{
    QList<ItemRecord> out;
    for (const ItemRecord& item : items)
        if (keep(item))
            out.append(item);
    return out;
}

}  // namespace

bool titleLess(const QString& a, const QString& b)
{
    const char16_t* pa = QStringView(a).utf16();
    const char16_t* pb = QStringView(b).utf16();
    return std::lexicographical_compare(pa, pa + a.size(), pb, pb + b.size());
}

QList<ItemRecord> nonArchivedItems(const QList<ItemRecord>& items)
{
    return keepItems(items, [](const ItemRecord& i) { return i.archived == 0; });
}

QList<ItemRecord> favouriteItems(const QList<ItemRecord>& items)
{
    return keepItems(items, [](const ItemRecord& i) { return i.isFavorite == 1 && i.archived == 0; });
}

QList<ItemRecord> archivedItems(const QList<ItemRecord>& items)
{
    return keepItems(items, [](const ItemRecord& i) { return i.archived == 1; });
}

QHash<qint64, QList<ItemRecord>> itemsByTag(const QList<ItemRecord>& items, const QList<TagRecord>& tags)
{
    QHash<qint64, QList<ItemRecord>> byTag;
    for (const TagRecord& tag : tags)
        if (tag.id)
            byTag.insert(*tag.id, {});
    if (byTag.isEmpty())
        return byTag;

    // One pass over the items; the ids already listed for the current item keep an item
    // that carries a tag twice from being listed twice.
    std::vector<qint64> seen;
    for (const ItemRecord& item : items) {
        if (item.archived != 0)
            continue;
        seen.clear();
        for (const TagRecord& tag : item.tags) {
            if (!tag.id || std::find(seen.begin(), seen.end(), *tag.id) != seen.end())
                continue;
            seen.push_back(*tag.id);
            const auto entry = byTag.find(*tag.id);
            if (entry != byTag.end())
                entry->append(item);
        }
    }
    return byTag;
}

namespace {

bool matchesCategory(const ItemRecord& item, const QString& category)
{
    return category == allCategoriesText() || item.itemType == category;
}

bool inListFilter(const ItemRecord& item, int listFilter, const std::optional<qint64>& tagId)
{
    switch (listFilter) {
    case kListFavourites:
        return item.isFavorite == 1 && item.archived == 0;
    case kListArchived:
        return item.archived == 1;
    case kListTag:
        return tagId && item.archived == 0 && carriesTag(item, *tagId);
    default:
        return item.archived == 0;
    }
}

// The sort order as a strict order on positions: ties keep the held order, so that sorting
// with it gives what a stable sort gives, and a single position can be put in its place.
bool sortsBefore(const QList<ItemRecord>& items, const QString& sortOrder, qsizetype a, qsizetype b)
{
    const ItemRecord& x = items[a];
    const ItemRecord& y = items[b];
    if (sortOrder == sortByTitleText()) {
        if (titleLess(x.name, y.name))
            return true;
        if (titleLess(y.name, x.name))
            return false;
    } else if (sortOrder == sortByCreatedText()) {
        if (x.createdAt != y.createdAt)
            return x.createdAt > y.createdAt;
    } else if (x.updatedAt != y.updatedAt) {
        return x.updatedAt > y.updatedAt;
    }
    return a < b;
}

// The positions of the items that the list filter and category keep, sorted.
QList<qsizetype> filteredAndSorted(const QList<ItemRecord>& items, int listFilter, const std::optional<qint64>& tagId,
                                   const QString& category, const QString& sortOrder)
{
    QList<qsizetype> shown;
    shown.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        if (inListFilter(items[i], listFilter, tagId) && matchesCategory(items[i], category))
            shown.append(i);
    // One comparison kind for the whole sort, rather than a text compare per step.
    if (sortOrder == sortByTitleText())
        std::sort(shown.begin(), shown.end(),
                  [&](qsizetype a, qsizetype b) { return sortsBefore(items, sortByTitleText(), a, b); });
    else if (sortOrder == sortByCreatedText())
        std::sort(shown.begin(), shown.end(), [&](qsizetype a, qsizetype b) {
            const qint64 x = items[a].createdAt, y = items[b].createdAt;
            return x != y ? x > y : a < b;
        });
    else
        std::sort(shown.begin(), shown.end(), [&](qsizetype a, qsizetype b) {
            const qint64 x = items[a].updatedAt, y = items[b].updatedAt;
            return x != y ? x > y : a < b;
        });
    shown.squeeze();
    return shown;
}

bool tagIsShown(const QList<TagRecord>& tags, const ItemListView& view)
{
    return view.listFilter != kListTag || (view.selectedTagId && hasTagWithId(tags, *view.selectedTagId));
}

}  // namespace

QList<qsizetype> visibleItemPositions(const QList<ItemRecord>& items, const QList<TagRecord>& tags,
                                      const ItemListView& view)
{
    // No tag chosen, or one that no held tag has: nothing to show.
    if (!tagIsShown(tags, view))
        return {};
    QList<qsizetype> shown =
        filteredAndSorted(items, view.listFilter, view.selectedTagId, view.categoryFilter, view.sortOrder);
    if (!view.searchText.isEmpty()) {
        const ItemSearchQuery query(view.searchText);
        shown.removeIf([&](qsizetype i) { return !matchesSearch(items[i], query); });
    }
    return shown;
}

QList<ItemRecord> visibleItems(const QList<ItemRecord>& items, const QList<TagRecord>& tags, const ItemListView& view)
{
    QList<ItemRecord> out;
    const QList<qsizetype> shown = visibleItemPositions(items, tags, view);
    out.reserve(shown.size());
    for (const qsizetype i : shown)
        out.append(items[i]);
    return out;
}

HeldItems& HeldItems::operator=(QList<ItemRecord> items)
{
    items_ = std::move(items);
    ids_.clear();
    ids_.reserve(std::size_t(items_.size()));
    for (const ItemRecord& item : std::as_const(items_))
        ids_.push_back(item.id);
    wholeListAt_ = ++revision_;
    journal_.clear();
    return *this;
}

void HeldItems::replaceAt(qsizetype position, ItemRecord item)
{
    ids_[std::size_t(position)] = item.id;
    items_[position] = std::move(item);
    record({HeldItemChange::replaced, position});
}

void HeldItems::append(ItemRecord item)
{
    ids_.push_back(item.id);
    items_.append(std::move(item));
    record({HeldItemChange::appended, items_.size() - 1});
}

qsizetype HeldItems::positionOf(const std::optional<qint64>& id) const
{
    const auto at = std::find(ids_.begin(), ids_.end(), id);
    return at == ids_.end() ? -1 : qsizetype(at - ids_.begin());
}

void HeldItems::record(HeldItemChange change)
{
    journal_.emplace_back(++revision_, change);
    if (qsizetype(journal_.size()) > kJournalSize)
        journal_.pop_front();
}

std::optional<std::vector<HeldItemChange>> HeldItems::changesSince(quint64 revision) const
{
    if (revision < wholeListAt_ || revision > revision_)
        return std::nullopt;
    if (revision < revision_ && (journal_.empty() || journal_.front().first > revision + 1))
        return std::nullopt;
    std::vector<HeldItemChange> changes;
    for (const auto& [at, change] : journal_)
        if (at > revision)
            changes.push_back(change);
    return changes;
}

VisibleItemsCache::Key VisibleItemsCache::keyOf(const ItemListView& view)
{
    return {view.listFilter, view.selectedTagId, view.categoryFilter, view.sortOrder};
}

bool VisibleItemsCache::passesFilters(const ItemRecord& item) const
{
    return inListFilter(item, key_.listFilter, key_.selectedTagId) && matchesCategory(item, key_.categoryFilter);
}

bool VisibleItemsCache::before(const HeldItems& items, qsizetype a, qsizetype b) const
{
    return sortsBefore(items.list(), key_.sortOrder, a, b);
}

namespace {

qint64 keyAt(const HeldItems& items, qsizetype position)
{
    return items.ids()[std::size_t(position)].value_or(-1 - position);
}

}  // namespace

void VisibleItemsCache::insertSorted(Rows& rows, const HeldItems& items, qsizetype position) const
{
    const auto at = std::lower_bound(rows.positions.begin(), rows.positions.end(), position,
                                     [&](qsizetype a, qsizetype b) { return before(items, a, b); });
    const qsizetype index = at - rows.positions.begin();
    rows.positions.insert(index, position);
    rows.keys.insert(index, keyAt(items, position));
}

void VisibleItemsCache::rebuildBase(const HeldItems& items)
{
    base_.positions =
        filteredAndSorted(items.list(), key_.listFilter, key_.selectedTagId, key_.categoryFilter, key_.sortOrder);
    base_.keys.clear();
    base_.keys.reserve(base_.positions.size());
    for (const qsizetype p : std::as_const(base_.positions))
        base_.keys.append(keyAt(items, p));
}

void VisibleItemsCache::applyChanges(const HeldItems& items, const std::vector<HeldItemChange>& changes,
                                     bool followList)
{
    // A change names the position its item had at that moment, but the records can only be
    // read as they are now, after every change: an item replaced and then moved up by the
    // removal of an item before it lies one place higher. So the removals are applied in
    // order, moving on the positions of the items replaced or appended before them, and those
    // items are read and put in their places at the end.
    const bool searching = followList && !searchedFor_.isEmpty();
    const auto drop = [](Rows& rows, qsizetype p) {
        const qsizetype index = rows.positions.indexOf(p);
        if (index >= 0) {
            rows.positions.removeAt(index);
            rows.keys.removeAt(index);
        }
    };
    const auto shiftDown = [](Rows& rows, qsizetype p) {
        for (qsizetype& i : rows.positions)
            if (i > p)
                --i;
    };
    std::vector<qsizetype> touched;
    bool removed = false;
    for (const HeldItemChange& change : changes) {
        const qsizetype p = change.position;
        switch (change.kind) {
        case HeldItemChange::replaced:
            if (followList) {
                drop(base_, p);
                if (searching)
                    drop(result_, p);
            }
            touched.push_back(p);
            break;
        case HeldItemChange::appended:
            rows_.appendEmpty();
            touched.push_back(p);
            break;
        case HeldItemChange::removed:
            rows_.remove(p);
            if (followList) {
                drop(base_, p);
                shiftDown(base_, p);
                if (searching) {
                    drop(result_, p);
                    shiftDown(result_, p);
                }
            }
            std::erase(touched, p);
            for (qsizetype& t : touched)
                if (t > p)
                    --t;
            removed = true;
            break;
        }
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const qsizetype t : touched) {
        rows_.replace(t, items[t]);
        if (!followList || !passesFilters(items[t]))
            continue;
        insertSorted(base_, items, t);
        if (searching && query_.matches(rows_.at(t), items[t]))
            insertSorted(result_, items, t);
    }
    if (removed && followList) {
        // The key of an item without an id is its position, which the removals moved.
        for (Rows* rows : {&base_, &result_})
            for (qsizetype k = 0; k < rows->keys.size(); ++k)
                if (rows->keys[k] < 0)
                    rows->keys[k] = keyAt(items, rows->positions[k]);
    }
}

VisibleItemsCache::Rows VisibleItemsCache::searched(const HeldItems& items, const Rows& from,
                                                    const ItemSearchQuery& query)
{
    // The rows are tested in held order, not in the order shown: the search rows and their
    // texts then lie one after the other in memory, where the sorted order would jump to a
    // far place for every item.
    std::vector<char> wanted(size_t(items.size()), 0);
    for (const qsizetype i : from.positions)
        wanted[size_t(i)] = 1;
    for (size_t p = 0; p < wanted.size(); ++p)
        if (wanted[p] && !query.matches(rows_.at(qsizetype(p)), items[qsizetype(p)]))
            wanted[p] = 0;
    Rows kept;
    for (qsizetype k = 0; k < from.positions.size(); ++k) {
        if (wanted[size_t(from.positions[k])]) {
            kept.positions.append(from.positions[k]);
            kept.keys.append(from.keys[k]);
        }
    }
    kept.positions.squeeze();
    kept.keys.squeeze();
    return kept;
}

const QList<qsizetype>& VisibleItemsCache::positions(const HeldItems& items, const QList<TagRecord>& tags,
                                                     const ItemListView& view)
{
    static const QList<qsizetype> none;
    const Key key = keyOf(view);
    const std::optional<std::vector<HeldItemChange>> changes = valid_ ? items.changesSince(revision_) : std::nullopt;
    if (!changes) {
        // A whole new list, or more changes than the journal keeps: its search rows are made
        // now, with the list, so that no keystroke waits for them.
        rows_.assign(items.list());
    }
    if (!changes || key != key_) {
        if (changes)
            applyChanges(items, *changes, false);
        key_ = key;
        rebuildBase(items);
        searchedFor_.clear();
        result_.clear();
    } else {
        applyChanges(items, *changes, true);
    }
    valid_ = true;
    revision_ = items.revision();

    if (view.searchText != searchedFor_) {
        if (view.searchText.isEmpty()) {
            result_.clear();
        } else {
            const bool narrows = !searchedFor_.isEmpty() && searchNarrows(searchedFor_, view.searchText);
            query_ = ItemSearchQuery(view.searchText);
            result_ = searched(items, narrows ? result_ : base_, query_);
        }
        searchedFor_ = view.searchText;
    }
    servedNone_ = !tagIsShown(tags, view);
    if (servedNone_)
        return none;
    return searchedFor_.isEmpty() ? base_.positions : result_.positions;
}

const QList<qint64>& VisibleItemsCache::keys() const
{
    static const QList<qint64> none;
    if (servedNone_)
        return none;
    return searchedFor_.isEmpty() ? base_.keys : result_.keys;
}

}  // namespace tamsora
