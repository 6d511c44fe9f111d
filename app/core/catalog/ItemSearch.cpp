#include "core/catalog/ItemSearch.h"

namespace tamsora {

namespace {

// Units whose lower case is not one unit of the same position: U+0130 (İ becomes i + U+0307)
// and the halves of characters outside the BMP.
inline bool changesLengthWhenLowered(char16_t u)
{
    return u == 0x0130 || QChar::isSurrogate(u);
}

inline char16_t lowerUnit(char16_t u)
{
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? char16_t(u | 0x20) : u;
    if (u >= 0x3400 && u <= 0x9FFF)  // CJK ideographs have no case
        return u;
    return char16_t(QChar::toLower(u));
}

// Whether text.toLower() contains `lowered`, without making the lower-case copy: this runs
// for every item at every rebuild of a searched list.
bool loweredTextContains(const QString& text, const QString& lowered)
{
    const char16_t* units = QStringView(text).utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i)
        if (changesLengthWhenLowered(units[i]))
            return text.toLower().contains(lowered);

    const char16_t* needle = QStringView(lowered).utf16();
    const qsizetype m = lowered.size();
    if (m == 0)
        return true;
    for (qsizetype start = 0; start + m <= n; ++start) {
        if (lowerUnit(units[start]) != needle[0])
            continue;
        qsizetype j = 1;
        while (j < m && lowerUnit(units[start + j]) == needle[j])
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

constexpr QChar kRowSeparator(0xFFFF);

// Whether `text` holds `needle`, unit for unit. The first unit is looked for with the vector
// scan of a one-character search and the rest compared where it is found: a general substring
// search costs several times more per unit, and a searched list goes over every item's texts.
bool holdsUnits(QStringView text, QStringView needle)
{
    const qsizetype m = needle.size();
    if (m == 0)
        return true;
    const QChar first = needle.front();
    const QStringView rest = needle.sliced(1);
    const qsizetype last = text.size() - m;
    for (qsizetype from = 0; from <= last;) {
        const qsizetype at = text.indexOf(first, from);
        if (at < 0 || at > last)
            return false;
        if (text.sliced(at + 1, m - 1) == rest)
            return true;
        from = at + 1;
    }
    return false;
}

}  // namespace

ItemSearchRow searchRowOf(const ItemRecord& item)
{
    ItemSearchRow row;
    const auto add = [&row](const QString& text) {
        row.lowered += kRowSeparator;
        row.lowered += text.toLower();
    };
    add(item.name);
    add(item.remark);
    for (const FieldRecord& field : item.fields)
        if (field.isEncrypted == 0)
            add(field.fieldValue);
    row.lowered.squeeze();
    row.initials = pinyinLetterSets(item.name);
    row.initials.squeeze();
    return row;
}

ItemSearchQuery::ItemSearchQuery(const QString& text)
    : text_(text), lowered_(text.toLower()), crossesRows_(text.contains(kRowSeparator)),
      initials_(QStringView(text).trimmed())
{
}

bool ItemSearchQuery::matches(const ItemSearchRow& row, const ItemRecord& item) const
{
    if (crossesRows_)
        return matchesSearch(item, *this);
    return holdsUnits(row.lowered, lowered_) || initials_.matches(row.initials);
}

bool searchNarrows(const QString& previous, const QString& next)
{
    if (!next.toLower().contains(previous.toLower()))
        return false;
    const QStringView nextTrimmed = QStringView(next).trimmed();
    if (previous.isEmpty() || !PinyinQuery(nextTrimmed).isUsable())
        return true;
    // `next` may match by initials: so must `previous`, on a part of the same run.
    const QStringView previousTrimmed = QStringView(previous).trimmed();
    return PinyinQuery(previousTrimmed).isUsable()
        && nextTrimmed.contains(previousTrimmed, Qt::CaseInsensitive);
}

bool ItemSearchQuery::matchesText(const QString& text) const
{
    return loweredTextContains(text, lowered_);
}

bool matchesSearchText(const QString& name, const QString& remark, const QList<SearchField>& fields,
                       const ItemSearchQuery& query)
{
    return matchesSearchText(
        name, remark, fields,
        [](const SearchField& field) { return field.isEncrypted == 0 ? &field.value : nullptr; }, query);
}

const ItemSearchQuery& preparedSearchQuery(const QString& text)
{
    // A list rebuild asks with the same text for every item: prepare it once, not per item.
    struct Last {
        QString text;
        ItemSearchQuery query{QString()};
    };
    thread_local Last last;
    const bool same = text.size() == last.text.size() &&
                      (text.constData() == last.text.constData() || text == last.text);
    if (!same) {
        last.query = ItemSearchQuery(text);
        last.text = text;
    }
    return last.query;
}

bool matchesSearchText(const QString& name, const QString& remark, const QList<SearchField>& fields,
                       const QString& query)
{
    return matchesSearchText(name, remark, fields, preparedSearchQuery(query));
}

}  // namespace tamsora
