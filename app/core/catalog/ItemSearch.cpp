#include "core/catalog/ItemSearch.h"

namespace tamsora {

namespace {

// Units whose lower case is not one unit of the same position: U+0130 (İ becomes i + U+0307)
// and the halves of characters outside the BMP.
inline bool changesLengthWhenLowered(char16_t u) { return u == 0x0130 || QChar::isSurrogate(u); }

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

namespace {

// Whether every unit fits one byte of a narrow row; 0 parts the narrow texts.
bool fitsNarrow(QStringView text)
{
    for (const char16_t u : std::u16string_view(text.utf16(), std::size_t(text.size())))
        if (u == 0 || u > 0xFF)
            return false;
    return true;
}

void addLowered(const QString& text, ItemSearchRow& row)
{
    if (text.isEmpty())
        return;
    // A text without capitals comes back shared, not copied.
    const QString lowered = text.toLower();
    const std::u16string_view units(QStringView(lowered).utf16(), std::size_t(lowered.size()));
    if (fitsNarrow(lowered)) {
        row.narrow.push_back('\0');
        for (const char16_t u : units)
            row.narrow.push_back(char(u));
    } else {
        row.wide.push_back(kRowSeparator.unicode());
        row.wide.append(units);
    }
}

}  // namespace

void fillSearchRow(const ItemRecord& item, ItemSearchRow& row)
{
    row.narrow.clear();
    row.wide.clear();
    row.initials.clear();
    addLowered(item.name, row);
    addLowered(item.remark, row);
    for (const FieldRecord& field : item.fields)
        if (field.isEncrypted == 0)
            addLowered(field.fieldValue, row);
    packLetterSets(item.name, row.initials);
}

ItemSearchRow searchRowOf(const ItemRecord& item)
{
    ItemSearchRow row;
    fillSearchRow(item, row);
    return row;
}

void ItemSearchRows::clear()
{
    bytes_ = {};
    wide_ = {};
    spans_ = {};
    usedBytes_ = usedWide_ = 0;
}

void ItemSearchRows::assign(const QList<ItemRecord>& items)
{
    clear();
    spans_.reserve(std::size_t(items.size()));
    for (const ItemRecord& item : items) {
        fillSearchRow(item, scratch_);
        spans_.push_back(addRow(bytes_, wide_, scratch_.view()));
    }
}

ItemSearchRows::Span ItemSearchRows::addRow(UnitBlocks<char>& bytes, UnitBlocks<char16_t>& wide,
                                            const ItemSearchRowView& row)
{
    Span span;
    span.narrowSize = std::uint32_t(row.narrow.size());
    span.initialsSize = std::uint32_t(row.initials.size());
    span.wideSize = std::uint32_t(row.wide.size());
    // The narrow texts and the initials of a row lie together, in one block.
    thread_local std::string joined;
    joined.assign(row.narrow);
    joined.append(row.initials);
    span.bytesAt = bytes.add(joined.data(), joined.size());
    span.wideAt = wide.add(row.wide.data(), row.wide.size());
    usedBytes_ += joined.size();
    usedWide_ += row.wide.size();
    return span;
}

void ItemSearchRows::append(const ItemRecord& item)
{
    fillSearchRow(item, scratch_);
    spans_.push_back(addRow(bytes_, wide_, scratch_.view()));
}

void ItemSearchRows::replace(qsizetype position, const ItemRecord& item)
{
    fillSearchRow(item, scratch_);
    Span& span = spans_[std::size_t(position)];
    const std::size_t oldBytes = span.narrowSize + span.initialsSize;
    const std::size_t bytes = scratch_.narrow.size() + scratch_.initials.size();
    usedBytes_ -= oldBytes;
    usedWide_ -= span.wideSize;
    if (bytes <= oldBytes && scratch_.wide.size() <= span.wideSize) {
        // Written over the old row: the usual edit keeps a row's size or shrinks it.
        if (bytes) {
            char* out = bytes_.at(span.bytesAt);
            out = std::copy(scratch_.narrow.begin(), scratch_.narrow.end(), out);
            std::copy(scratch_.initials.begin(), scratch_.initials.end(), out);
        }
        if (!scratch_.wide.empty())
            std::copy(scratch_.wide.begin(), scratch_.wide.end(), wide_.at(span.wideAt));
        span.narrowSize = std::uint32_t(scratch_.narrow.size());
        span.initialsSize = std::uint32_t(scratch_.initials.size());
        span.wideSize = std::uint32_t(scratch_.wide.size());
        usedBytes_ += bytes;
        usedWide_ += scratch_.wide.size();
        return;
    }
    span = addRow(bytes_, wide_, scratch_.view());
    compactIfWasteful();
}

void ItemSearchRows::remove(qsizetype position)
{
    const Span& span = spans_[std::size_t(position)];
    usedBytes_ -= span.narrowSize + span.initialsSize;
    usedWide_ -= span.wideSize;
    spans_.erase(spans_.begin() + position);
    compactIfWasteful();
}

void ItemSearchRows::compactIfWasteful()
{
    // Given back when the unused part outgrows the used one, so that the copy is paid for by
    // as many edits as it reclaims bytes. A few blocks are always allowed to stand unused.
    constexpr std::size_t kSlack = 4 * UnitBlocks<char>::kBlockUnits;
    const std::size_t unusedBytes = bytes_.capacity() - usedBytes_;
    const std::size_t unusedWide = wide_.capacity() - usedWide_;
    if (!(unusedBytes > kSlack && unusedBytes > usedBytes_) && !(unusedWide > kSlack && unusedWide > usedWide_))
        return;
    UnitBlocks<char> bytes;
    UnitBlocks<char16_t> wide;
    usedBytes_ = usedWide_ = 0;
    for (Span& span : spans_) {
        const ItemSearchRowView row = at(qsizetype(&span - spans_.data()));
        span = addRow(bytes, wide, row);
    }
    bytes_ = std::move(bytes);
    wide_ = std::move(wide);
}

ItemSearchQuery::ItemSearchQuery(const QString& text)
    : lowered_(text.toLower()), crossesRows_(text.contains(kRowSeparator)), initials_(QStringView(text).trimmed())
{
    narrowFits_ = fitsNarrow(lowered_);
    if (narrowFits_)
        for (const QChar c : std::as_const(lowered_))
            narrowLowered_.push_back(char(c.unicode()));
}

bool ItemSearchQuery::matches(const ItemSearchRowView& row, const ItemRecord& item) const
{
    if (crossesRows_)
        return matchesSearch(item, *this);
    if (lowered_.isEmpty())
        return true;
    // A text with a unit beyond U+00FF lies in the wide part only; a narrow query may lie in
    // either part.
    if (narrowFits_ && row.narrow.find(narrowLowered_) != std::string_view::npos)
        return true;
    return holdsUnits(QStringView(row.wide.data(), qsizetype(row.wide.size())), lowered_)
           || initials_.matchesPacked(row.initials);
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
    return PinyinQuery(previousTrimmed).isUsable() && nextTrimmed.contains(previousTrimmed, Qt::CaseInsensitive);
}

bool ItemSearchQuery::matchesText(const QString& text) const { return loweredTextContains(text, lowered_); }

bool matchesSearchText(const QString& name, const QString& remark, const QList<SearchField>& fields,
                       const ItemSearchQuery& query)
{
    return matchesSearchText(
        name, remark, fields, [](const SearchField& field) { return field.isEncrypted == 0 ? &field.value : nullptr; },
        query);
}

const ItemSearchQuery& preparedSearchQuery(const QString& text)
{
    // A list rebuild asks with the same text for every item: prepare it once, not per item.
    struct Last {
        QString text;
        ItemSearchQuery query{QString()};
    };
    thread_local Last last;
    const bool same =
        text.size() == last.text.size() && (text.constData() == last.text.constData() || text == last.text);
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
