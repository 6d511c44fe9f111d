#pragma once
// Pinyin initials of item names, so that "zg" finds 中国: each Chinese character of a name
// stands for the first letters of its readings (several for a character with readings of
// different initials) and each run of ASCII letters for its first letter.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamsora {

// The initials of a name: one text per element that has initials (a Chinese character with
// a reading, or a run of ASCII letters), each holding the letters that element accepts in
// alphabetical order ("z", or "cds" for 单).
using PinyinInitials = QStringList;

// The letters one code point of U+3400..U+9FFF accepts: its polyphone letters when it has
// several initials, else its one table letter; "" outside the range or without a reading.
QString pinyinLettersOf(char32_t codePoint);

// The initials of a name as letter sets (bit n standing for the letter 'a' + n) packed into
// bytes, appended to `out`: the form a list keeps for each of its names, so that matching a
// query needs no walk of the name. A set of one letter is kept as the letter's number (0 for
// 'a' .. 25 for 'z'), any other set as kPackedSetMark and its four bytes. Most elements have
// one initial, so a name's initials take a byte each in a long list.
constexpr char kPackedSetMark = char(0x80);
void packLetterSets(QStringView name, std::string& out);

// A query for matchesPinyinInitials, checked and lower-cased once so that a whole list can
// be matched against it.
class PinyinQuery {
public:
    PinyinQuery() = default;
    explicit PinyinQuery(QStringView query);

    // False for an empty query or one with anything but ASCII letters; such a query never
    // matches by initials.
    bool isUsable() const { return !letters_.empty(); }

    // True when the query's letters match the initials of consecutive elements of the name,
    // one letter per element, anywhere in it.
    bool matches(QStringView name) const;
    // The same for initials packed by packLetterSets.
    bool matchesPacked(std::string_view packed) const;

private:
    // One element of the match of a query of up to 64 letters, `accepted` holding the query
    // positions whose letter the element accepts: bit j of `state` is set when the last j + 1
    // elements match the first j + 1 letters. True once the bit `done` of the last letter is.
    static bool advance(std::uint64_t& state, std::uint64_t accepted, std::uint64_t done);
    // The query positions whose letter is in `set`.
    std::uint64_t acceptedBy(std::uint32_t set) const;
    // The letters against every run of `count` sets, one start after the other.
    bool matchesRun(const std::uint32_t* sets, qsizetype count) const;

    std::vector<std::uint32_t> letters_;  // one letter bit (1 << (c - 'a')) per letter
    // For queries of up to 64 letters: per letter a..z, the positions of the query that hold
    // it, so that a name is matched in one pass over its elements.
    std::array<std::uint64_t, 26> positions_{};
};

bool matchesPinyinInitials(QStringView name, QStringView query);

// The initials of a name, served from a process-wide cache of the 500 most recently used
// names. The result shares its data with the cache.
PinyinInitials pinyinInitials(const QString& name);

}  // namespace tamsora
