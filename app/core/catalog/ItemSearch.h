#pragma once
// The text match of the item list's search box: an item is kept when the search text occurs
// in its name, its note or one of its plain (unsealed) field values, ignoring case, or when
// the trimmed text, made of Latin letters only, matches pinyin initials of its name.
// The sub-name, the type, the tags and sealed values are never searched.

#include "core/catalog/PinyinInitials.h"
#include "core/items/ItemRecord.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tamsora {

// What the search reads of one item, worked out once when the item changes rather than at
// every keystroke: its name, remark and plain field values in lower case, and the initials of
// its name. A list keeps one per item, so the parts are kept small: the texts whose lower case
// is all in U+0001..U+00FF as one byte a unit, each after a 0 byte, the other texts in UTF-16,
// each after a U+FFFF (so that no match runs from one text into the next), and the initials
// packed by packLetterSets. Empty texts are left out: only the empty query finds them.
struct ItemSearchRowView {
    std::string_view narrow;
    std::u16string_view wide;
    std::string_view initials;
};

// One item's row on its own.
struct ItemSearchRow {
    std::string narrow;
    std::u16string wide;
    std::string initials;
    ItemSearchRowView view() const { return {narrow, wide, initials}; }
};
ItemSearchRow searchRowOf(const ItemRecord& item);
// The same into `row`, whose buffers are reused.
void fillSearchRow(const ItemRecord& item, ItemSearchRow& row);

// Units kept in blocks of one size, so that adding to them never moves what they hold (one
// vector would copy all of it each time it grew, a stall of milliseconds at 100,000 items).
// A run never spans two blocks; a run longer than a block gets a block of its own. A place
// is a block's number and an offset in it, in 32 bits.
template <typename Unit>
class UnitBlocks {
public:
    static constexpr int kOffsetBits = 16;
    static constexpr std::size_t kBlockUnits = std::size_t{1} << kOffsetBits;

    // Where the copy of the run lies; 0 for an empty run.
    std::uint32_t add(const Unit* units, std::size_t count)
    {
        if (count == 0)
            return 0;
        std::size_t block;
        std::size_t offset = 0;
        if (count > kBlockUnits) {
            block = addBlock(count);
        } else {
            if (!hasTail_ || tailUsed_ + count > kBlockUnits) {
                tail_ = addBlock(kBlockUnits);
                tailUsed_ = 0;
                hasTail_ = true;
            }
            block = tail_;
            offset = tailUsed_;
            tailUsed_ += count;
        }
        std::copy(units, units + count, blocks_[block].get() + offset);
        return std::uint32_t((block << kOffsetBits) | offset);
    }
    Unit* at(std::uint32_t place) { return blocks_[place >> kOffsetBits].get() + (place & (kBlockUnits - 1)); }
    const Unit* at(std::uint32_t place) const
    {
        return blocks_[place >> kOffsetBits].get() + (place & (kBlockUnits - 1));
    }
    // The units of every block, used or not.
    std::size_t capacity() const { return capacity_; }

private:
    std::size_t addBlock(std::size_t units)
    {
        blocks_.emplace_back(new Unit[units]);
        capacity_ += units;
        return blocks_.size() - 1;
    }

    std::vector<std::unique_ptr<Unit[]>> blocks_;
    std::size_t tail_ = 0;  // the block small runs are added to
    std::size_t tailUsed_ = 0;
    bool hasTail_ = false;
    std::size_t capacity_ = 0;
};

// The rows of a whole list, one per position, in blocks shared by all rows rather than three
// allocations per item. A row that grows is written anew; the space that rows no longer use is
// given back once it outgrows what they use.
class ItemSearchRows {
public:
    void assign(const QList<ItemRecord>& items);
    void clear();
    void append(const ItemRecord& item);
    // An empty row at the end, to be replaced.
    void appendEmpty() { spans_.emplace_back(); }
    void replace(qsizetype position, const ItemRecord& item);
    void remove(qsizetype position);

    qsizetype size() const { return qsizetype(spans_.size()); }
    ItemSearchRowView at(qsizetype position) const
    {
        const Span& s = spans_[std::size_t(position)];
        ItemSearchRowView view;
        if (s.narrowSize + s.initialsSize) {
            const char* bytes = bytes_.at(s.bytesAt);
            view.narrow = std::string_view(bytes, s.narrowSize);
            view.initials = std::string_view(bytes + s.narrowSize, s.initialsSize);
        }
        if (s.wideSize)
            view.wide = std::u16string_view(wide_.at(s.wideAt), s.wideSize);
        return view;
    }

private:
    struct Span {
        std::uint32_t bytesAt = 0;  // the narrow texts, then the initials
        std::uint32_t narrowSize = 0;
        std::uint32_t initialsSize = 0;
        std::uint32_t wideAt = 0;
        std::uint32_t wideSize = 0;
    };
    Span addRow(UnitBlocks<char>& bytes, UnitBlocks<char16_t>& wide, const ItemSearchRowView& row);
    void compactIfWasteful();

    UnitBlocks<char> bytes_;
    UnitBlocks<char16_t> wide_;
    std::vector<Span> spans_;
    std::size_t usedBytes_ = 0;
    std::size_t usedWide_ = 0;
    ItemSearchRow scratch_;
};

// A search text prepared once for a whole list.
class ItemSearchQuery {
public:
    explicit ItemSearchQuery(const QString& text);

    // The text in lower case contains the search text in lower case, blanks as typed.
    bool matchesText(const QString& text) const;

    // The pinyin initials of the name match the search text with surrounding blanks removed.
    bool matchesInitials(const QString& name) const { return initials_.matches(name); }

    // matchesSearch of the item, read from its search row.
    bool matches(const ItemSearchRowView& row, const ItemRecord& item) const;
    bool matches(const ItemSearchRow& row, const ItemRecord& item) const { return matches(row.view(), item); }

private:
    QString lowered_;
    std::string narrowLowered_;  // lowered_ one byte a unit, when it fits (narrowFits_)
    bool narrowFits_ = false;
    bool crossesRows_ = false;  // holds the U+FFFF that parts a search row's texts
    PinyinQuery initials_;
};

// Every item that matches `next` also matches `previous` (an empty `previous` stands for the
// unsearched list): a list searched for `previous` can be narrowed to `next` instead of
// searching the whole list again.
bool searchNarrows(const QString& previous, const QString& next);

// The prepared form of a search text, kept per thread for the last text asked for.
const ItemSearchQuery& preparedSearchQuery(const QString& text);

// Steps in order: name, note, initials of the name, then each field whose plainValueOf(field)
// gives a value (a pointer to the plain text, or nullptr for a sealed field); the first hit
// ends the search.
template <typename Fields, typename PlainValueOf>
bool matchesSearchText(const QString& name, const QString& remark, const Fields& fields, PlainValueOf&& plainValueOf,
                       const ItemSearchQuery& query)
{
    if (query.matchesText(name) || query.matchesText(remark) || query.matchesInitials(name))
        return true;
    for (const auto& field : fields) {
        const QString* value = plainValueOf(field);
        if (value && query.matchesText(*value))
            return true;
    }
    return false;
}

// A field as the search sees it: its value and its is_encrypted flag (only 0 is plain).
struct SearchField {
    QString value;
    int isEncrypted = 0;
};

bool matchesSearchText(const QString& name, const QString& remark, const QList<SearchField>& fields,
                       const ItemSearchQuery& query);
bool matchesSearchText(const QString& name, const QString& remark, const QList<SearchField>& fields,
                       const QString& query);

// An item of the list: its name, remark and the values of its fields with is_encrypted 0.
inline bool matchesSearch(const ItemRecord& item, const ItemSearchQuery& query)
{
    return matchesSearchText(
        item.name, item.remark, item.fields,
        [](const FieldRecord& f) { return f.isEncrypted == 0 ? &f.fieldValue : nullptr; }, query);
}
inline bool matchesSearch(const ItemRecord& item, const QString& query)
{
    return matchesSearchText(
        item.name, item.remark, item.fields,
        [](const FieldRecord& f) { return f.isEncrypted == 0 ? &f.fieldValue : nullptr; }, preparedSearchQuery(query));
}

}  // namespace tamsora
