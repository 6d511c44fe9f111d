#pragma once
// The text match of the item list's search box: an item is kept when the search text occurs
// in its name, its note or one of its plain (unsealed) field values, ignoring case, or when
// the trimmed text, made of Latin letters only, matches pinyin initials of its name.
// The sub-name, the type, the tags and sealed values are never searched.

#include "core/catalog/PinyinInitials.h"
#include "core/items/ItemRecord.h"

#include <QList>
#include <QString>

namespace tamsora {

// What the search reads of one item, worked out once when the item changes rather than at
// every keystroke: its name, remark and plain field values in lower case, each after a
// U+FFFF (so that no match runs from one into the next), and the initials of its name.
struct ItemSearchRow {
    QString lowered;
    PinyinLetterSets initials;
};
ItemSearchRow searchRowOf(const ItemRecord& item);

// A search text prepared once for a whole list.
class ItemSearchQuery {
public:
    explicit ItemSearchQuery(const QString& text);

    // The text in lower case contains the search text in lower case, blanks as typed.
    bool matchesText(const QString& text) const;

    // The pinyin initials of the name match the search text with surrounding blanks removed.
    bool matchesInitials(const QString& name) const { return initials_.matches(name); }

    // matchesSearch of the item, read from its search row.
    bool matches(const ItemSearchRow& row, const ItemRecord& item) const;

    const QString& text() const { return text_; }

private:
    QString text_;
    QString lowered_;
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
bool matchesSearchText(const QString& name, const QString& remark, const Fields& fields,
                       PlainValueOf&& plainValueOf, const ItemSearchQuery& query)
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
    return matchesSearchText(item.name, item.remark, item.fields,
                             [](const FieldRecord& f) { return f.isEncrypted == 0 ? &f.fieldValue : nullptr; }, query);
}
inline bool matchesSearch(const ItemRecord& item, const QString& query)
{
    return matchesSearchText(item.name, item.remark, item.fields,
                             [](const FieldRecord& f) { return f.isEncrypted == 0 ? &f.fieldValue : nullptr; },
                             preparedSearchQuery(query));
}

}  // namespace tamsora
