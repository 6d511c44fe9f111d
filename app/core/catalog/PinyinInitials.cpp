#include "core/catalog/PinyinInitials.h"

#include "core/catalog/PinyinTables.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <list>
#include <string_view>
#include <utility>

namespace tamsora {

namespace {

using LetterSet = std::uint32_t;  // bit n stands for the letter 'a' + n

constexpr LetterSet letterBit(char c) { return LetterSet{1} << (c - 'a'); }

constexpr LetterSet lettersOf(const char* text)
{
    LetterSet set = 0;
    for (; *text; ++text)
        set |= letterBit(*text);
    return set;
}

constexpr std::size_t kWords = (pinyin::kTableSize + 63) / 64;

// Marks the code points that have an entry in the polyphone map, so that the common case
// (one reading) costs one bit test besides the table byte.
constexpr std::array<std::uint64_t, kWords> kPolyphoneBits = [] {
    std::array<std::uint64_t, kWords> bits{};
    for (const auto& entry : pinyin::kPolyphones) {
        const std::size_t index = entry.codePoint - pinyin::kTableFirst;
        bits[index / 64] |= std::uint64_t{1} << (index % 64);
    }
    return bits;
}();

constexpr std::array<LetterSet, pinyin::kPolyphoneCount> kPolyphoneSets = [] {
    std::array<LetterSet, pinyin::kPolyphoneCount> sets{};
    for (std::size_t i = 0; i < pinyin::kPolyphoneCount; ++i)
        sets[i] = lettersOf(pinyin::kPolyphones[i].letters);
    return sets;
}();

// How many polyphones lie before each word of kPolyphoneBits: with it, the rank of a marked
// code point (its index in kPolyphones) is one count of bits, no search.
constexpr std::array<std::uint16_t, kWords> kPolyphonesBefore = [] {
    std::array<std::uint16_t, kWords> before{};
    std::uint16_t count = 0;
    for (std::size_t w = 0; w < kWords; ++w) {
        before[w] = count;
        count = std::uint16_t(count + std::popcount(kPolyphoneBits[w]));
    }
    return before;
}();

static_assert(std::is_sorted(std::begin(pinyin::kPolyphones), std::end(pinyin::kPolyphones),
                             [](const auto& a, const auto& b) { return a.codePoint < b.codePoint; }),
              "the rank of a polyphone is its index only when the map is sorted");

inline bool isAsciiLetter(char16_t u) { return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'); }
inline char asciiLower(char16_t u) { return char(u | 0x20); }

// Walks the elements of the name that have initials, in order: onLetter(n) for an element
// of the one letter 'a' + n, onSet(set) for a polyphone. Either returns false to stop.
// The units of a surrogate pair lie outside both ranges, so a character outside the BMP
// adds nothing and ends an ASCII word, as any other character without initials.
template <typename OnLetter, typename OnSet>
void walkInitials(QStringView name, OnLetter&& onLetter, OnSet&& onSet)
{
    bool inWord = false;
    for (const char16_t u : std::u16string_view(name.utf16(), std::size_t(name.size()))) {
        if (isAsciiLetter(u)) {
            if (!inWord && !onLetter(asciiLower(u) - 'a'))
                return;
            inWord = true;
            continue;
        }
        inWord = false;
        if (u < pinyin::kTableFirst || u > pinyin::kTableLast)
            continue;
        const std::size_t index = u - pinyin::kTableFirst;
        const std::uint64_t word = kPolyphoneBits[index / 64];
        const std::uint64_t bit = std::uint64_t{1} << (index % 64);
        if (word & bit) {
            const std::size_t rank = kPolyphonesBefore[index / 64] + std::size_t(std::popcount(word & (bit - 1)));
            if (!onSet(kPolyphoneSets[rank]))
                return;
            continue;
        }
        const char letter = pinyin::kInitialsTable[index];
        if (letter >= 'a' && letter <= 'z' && !onLetter(letter - 'a'))
            return;
    }
}

// The same walk with every element as a set of letters.
template <typename OnSet>
void walkInitialSets(QStringView name, OnSet&& onSet)
{
    walkInitials(
        name, [&](int letter) { return onSet(LetterSet{1} << letter); }, onSet);
}

QString lettersText(LetterSet set)
{
    QString text;
    for (int n = 0; n < 26; ++n)
        if (set & letterBit(char('a' + n)))
            text += QLatin1Char(char('a' + n));
    return text;
}

class InitialsCache {
public:
    static constexpr qsizetype kCapacity = 500;

    PinyinInitials lookUp(const QString& name)
    {
        QMutexLocker lock(&mutex_);
        if (const auto found = index_.constFind(name); found != index_.constEnd()) {
            order_.splice(order_.end(), order_, found.value());  // now the most recently used
            return found.value()->second;
        }
        PinyinInitials initials;
        walkInitialSets(name, [&](LetterSet set) {
            initials.append(lettersText(set));
            return true;
        });
        if (index_.size() >= kCapacity) {
            index_.remove(order_.front().first);
            order_.pop_front();
        }
        order_.emplace_back(name, initials);
        index_.insert(name, std::prev(order_.end()));
        return initials;
    }

private:
    QMutex mutex_;
    std::list<std::pair<QString, PinyinInitials>> order_;  // least recently used first
    QHash<QString, std::list<std::pair<QString, PinyinInitials>>::iterator> index_;
};

InitialsCache& initialsCache()
{
    static InitialsCache cache;
    return cache;
}

}  // namespace

QString pinyinLettersOf(char32_t codePoint)
{
    if (codePoint < pinyin::kTableFirst || codePoint > pinyin::kTableLast)
        return {};
    QString letters;
    const char16_t unit = char16_t(codePoint);
    walkInitialSets(QStringView(&unit, 1), [&](LetterSet set) {
        letters = lettersText(set);
        return false;
    });
    return letters;
}

PinyinQuery::PinyinQuery(QStringView query)
{
    letters_.reserve(std::size_t(query.size()));
    for (const QChar c : query) {
        if (!isAsciiLetter(c.unicode())) {
            letters_.clear();
            return;
        }
        letters_.push_back(letterBit(asciiLower(c.unicode())));
    }
    if (letters_.size() <= 64)
        for (std::size_t j = 0; j < letters_.size(); ++j)
            positions_[std::size_t(std::countr_zero(letters_[j]))] |= std::uint64_t{1} << j;
}

bool PinyinQuery::matches(QStringView name) const
{
    const qsizetype m = qsizetype(letters_.size());
    if (m == 0)
        return false;
    // Initials are worked out on the spot rather than through the cache: for the short names
    // of a list the walk costs less than a hash lookup, and a list longer than the cache
    // would miss on every name anyway.
    if (m <= 64) {
        const std::uint64_t done = std::uint64_t{1} << (m - 1);
        std::uint64_t state = 0;
        bool found = false;
        const auto step = [&](std::uint64_t accepted) {
            found = advance(state, accepted, done);
            return !found;
        };
        walkInitials(
            name, [&](int letter) { return step(positions_[std::size_t(letter)]); },
            [&](LetterSet set) { return step(acceptedBy(set)); });
        return found;
    }
    QVarLengthArray<LetterSet, 128> sets;
    walkInitialSets(name, [&](LetterSet set) {
        sets.append(set);
        return true;
    });
    return matchesRun(sets.constData(), sets.size());
}

bool PinyinQuery::matchesPacked(std::string_view packed) const
{
    const qsizetype m = qsizetype(letters_.size());
    // Every element takes at least one byte.
    if (m == 0 || qsizetype(packed.size()) < m)
        return false;
    const auto setAt = [&](std::size_t& at) {
        const auto byte = static_cast<unsigned char>(packed[at++]);
        if (byte < 26)
            return LetterSet{1} << byte;
        LetterSet set = 0;
        std::memcpy(&set, packed.data() + at, sizeof set);
        at += sizeof set;
        return set;
    };
    if (m <= 64) {
        const std::uint64_t done = std::uint64_t{1} << (m - 1);
        std::uint64_t state = 0;
        for (std::size_t at = 0; at < packed.size();) {
            const auto byte = static_cast<unsigned char>(packed[at]);
            std::uint64_t accepted = 0;
            if (byte < 26) {
                accepted = positions_[byte];
                ++at;
            } else {
                accepted = acceptedBy(setAt(at));
            }
            if (advance(state, accepted, done))
                return true;
        }
        return false;
    }
    QVarLengthArray<LetterSet, 128> sets;
    for (std::size_t at = 0; at < packed.size();)
        sets.append(setAt(at));
    return matchesRun(sets.constData(), sets.size());
}

bool PinyinQuery::advance(std::uint64_t& state, std::uint64_t accepted, std::uint64_t done)
{
    state = ((state << 1) | 1) & accepted;
    return (state & done) != 0;
}

std::uint64_t PinyinQuery::acceptedBy(LetterSet set) const
{
    std::uint64_t accepted = 0;
    for (LetterSet rest = set; rest; rest &= rest - 1)
        accepted |= positions_[std::size_t(std::countr_zero(rest))];
    return accepted;
}

bool PinyinQuery::matchesRun(const std::uint32_t* sets, qsizetype count) const
{
    const qsizetype m = qsizetype(letters_.size());
    for (qsizetype k = 0; k + m <= count; ++k) {
        qsizetype j = 0;
        while (j < m && (sets[k + j] & letters_[std::size_t(j)]))
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

void packLetterSets(QStringView name, std::string& out)
{
    walkInitials(
        name,
        [&](int letter) {
            out.push_back(char(letter));
            return true;
        },
        [&](LetterSet set) {
            if (std::has_single_bit(set)) {
                out.push_back(char(std::countr_zero(set)));
                return true;
            }
            char bytes[sizeof set];
            std::memcpy(bytes, &set, sizeof set);
            out.push_back(kPackedSetMark);
            out.append(bytes, sizeof bytes);
            return true;
        });
}

bool matchesPinyinInitials(QStringView name, QStringView query) { return PinyinQuery(query).matches(name); }

PinyinInitials pinyinInitials(const QString& name) { return initialsCache().lookUp(name); }

}  // namespace tamsora
