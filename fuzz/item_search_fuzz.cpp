// Checks the fast search paths against plain definitions on arbitrary names and queries:
// the copy-free lower-case substring test against lower-casing the text, and the one-pass
// initials match against trying every start over the list of initials.

#include "core/catalog/ItemSearch.h"
#include "core/catalog/PinyinInitials.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tamsora;

namespace {

// Bytes below 0x80 pick from units that matter to the search; the others are raw units.
const char16_t kAlphabet[] = {
    u'a',   u'b',   u'g',   u'z',   u'y',   u'x',   u'h',   u'q',   u'A',   u'G',   u'Z',   u'Y',
    u'X',   u'H',   u'Q',   u'i',   u' ',   u'\t',  u'-',   u'1',   u'.',   0x3000, 0xFF3A, 0x4E2D,
    0x56FD, 0x94F6, 0x884C, 0x5355, 0x4F3D, 0x4E50, 0x9F99, 0x9FA6, 0x3402, 0x4DC0, 0x3400, 0x0130,
    0x0307, 0x00DF, 0x03A3, 0x03C3, 0x03C2, 0x212A, 0xD83D, 0xDE00, 0xD801, 0xDC00, 0xDC28,
};

QString decode(const std::uint8_t* data, std::size_t size)
{
    QString text;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        if (b < 0x80) {
            text += QChar(kAlphabet[b % std::size(kAlphabet)]);
        } else if (i + 1 < size) {
            text += QChar(char16_t(((b & 0x7F) << 8) | data[++i]));
        }
    }
    return text;
}

bool initialsByDefinition(const QString& name, const QString& query)
{
    if (query.isEmpty())
        return false;
    for (const QChar c : query)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    const QString q = query.toLower();
    const PinyinInitials list = pinyinInitials(name);
    for (qsizetype k = 0; k + q.size() <= list.size(); ++k) {
        qsizetype j = 0;
        while (j < q.size() && list[k + j].contains(q[j]))
            ++j;
        if (j == q.size())
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::size_t split = 0;
    while (split < size && data[split] != 0xFF)
        ++split;
    const QString name = decode(data, split);
    const QString query = split < size ? decode(data + split + 1, size - split - 1) : QString();

    const ItemSearchQuery prepared(query);
    if (prepared.matchesText(name) != name.toLower().contains(query.toLower()))
        std::abort();
    if (matchesPinyinInitials(name, query.trimmed()) != initialsByDefinition(name, query.trimmed()))
        std::abort();
    if (prepared.matchesInitials(name) != initialsByDefinition(name, query.trimmed()))
        std::abort();
    const bool any = matchesSearchText(name, QString(), {{query, 0}}, query);
    if (!any)  // a plain field holding the query itself always matches
        std::abort();
    return 0;
}
