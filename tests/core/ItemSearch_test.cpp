#include "core/catalog/ItemSearch.h"
#include "core/catalog/PinyinInitials.h"
#include "core/catalog/PinyinTables.h"

#include <gtest/gtest.h>

#include <set>

using namespace tamsora;
using namespace Qt::StringLiterals;

namespace {

struct SearchCase {
    const char* what;
    QString name;
    QString remark;
    QList<SearchField> fields;
    QString query;
    bool expected;
};

}  // namespace

TEST(ItemSearch, MatchesNameRemarkPlainValuesAndPinyinInitials)
{
    const QList<SearchField> login = {{u"alice@example.com"_s, 0}, {u"Tr0ub4dor&3"_s, 1}};
    const SearchCase cases[] = {
        {"name substring", u"招商银行"_s, {}, {}, u"银行"_s, true},
        {"name ignores case", u"GitHub 工作"_s, {}, {}, u"gITHUB"_s, true},
        {"remark", u"邮箱"_s, u"工作用 Outlook"_s, {}, u"OUTLOOK"_s, true},
        {"plain field", u"网站"_s, {}, login, u"ALICE@"_s, true},
        {"sealed field is not searched", u"网站"_s, {}, login, u"tr0ub"_s, false},
        {"only is_encrypted 0 is plain", u"网站"_s, {}, {{u"secret"_s, 2}}, u"secret"_s, false},
        {"a later plain field after a sealed one", u"x"_s, {}, {{u"zz"_s, 1}, {u"zz top"_s, 0}}, u"zz"_s, true},
        {"nothing matches", u"招商银行"_s, u"备注"_s, login, u"paypal"_s, false},
        {"initials", u"中国"_s, {}, {}, u"zg"_s, true},
        {"initials ignore case", u"中国"_s, {}, {}, u"ZG"_s, true},
        {"initials keep order", u"中国"_s, {}, {}, u"gz"_s, false},
        {"initials of the name only", u"x"_s, u"中国"_s, {{u"中国"_s, 0}}, u"zg"_s, false},
        {"polyphone, one reading", u"银行"_s, {}, {}, u"yh"_s, true},
        {"polyphone, other reading", u"银行"_s, {}, {}, u"yx"_s, true},
        {"polyphone of three", u"单位邮箱"_s, {}, {}, u"swyx"_s, true},
        {"run inside the name", u"我的单位邮箱"_s, {}, {}, u"wyx"_s, true},
        {"mixed Latin and Chinese", u"QQ邮箱"_s, {}, {}, u"qyx"_s, true},
        {"ASCII word counts once", u"iPhone 账号"_s, {}, {}, u"izh"_s, true},
        {"mixed query is no initials query", u"中国银行"_s, {}, {}, u"zg银"_s, false},
        {"Chinese substring", u"中国银行"_s, {}, {}, u"国银"_s, true},
        {"blanks trimmed for initials", u"中国"_s, {}, {}, u"  zg \t"_s, true},
        {"but kept for substrings", u"zg"_s, {}, {}, u"zg "_s, false},
        {"inner blank is no initials query", u"中国"_s, {}, {}, u"z g"_s, false},
        {"one space finds a space in the name", u"My Bank"_s, {}, {}, u" "_s, true},
        {"one space finds a space in the remark", u"银行"_s, u"a b"_s, {}, u" "_s, true},
        {"one space finds a space in a plain value", u"银行"_s, {}, {{u"a b"_s, 0}}, u" "_s, true},
        {"one space and no space anywhere", u"中国"_s, u"备注"_s, {{u"ab"_s, 0}}, u" "_s, false},
        {"empty query keeps every item", u"中国"_s, {}, {}, u""_s, true},
        {"no match across the name and the remark", u"ab"_s, u"cd"_s, {}, u"bc"_s, false},
        {"a run found after a false start", u"aaab"_s, {}, {}, u"AAB"_s, true},
        {"a run at the very end", u"x"_s, {}, {{u"gogogo"_s, 0}}, u"ogo"_s, true},
        {"longer than every text", u"ab"_s, u"ab"_s, {}, u"abab"_s, false},
        {"a U+FFFF in the query spans no two texts", u"a"_s, u"b"_s, {}, u"a\uFFFFb"_s, false},
        {"a U+FFFF of the text itself", u"a\uFFFFb"_s, {}, {}, u"A\uFFFFB"_s, true},
        {"İ lowers to two units", u"İstanbul"_s, {}, {}, u"i̇s"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(matchesSearchText(c.name, c.remark, c.fields, c.query), c.expected);
        const ItemSearchQuery prepared(c.query);
        EXPECT_EQ(matchesSearchText(c.name, c.remark, c.fields, prepared), c.expected);
        // The same from the search row the item list keeps for the item.
        ItemRecord item;
        item.name = c.name;
        item.remark = c.remark;
        for (const SearchField& field : c.fields) {
            FieldRecord record;
            record.fieldValue = field.value;
            record.isEncrypted = field.isEncrypted;
            item.fields.append(record);
        }
        EXPECT_EQ(prepared.matches(searchRowOf(item), item), c.expected);
    }
}

// The rows of a list kept in shared buffers hold, after any run of edits, what each item's
// row on its own holds: rows written over in place, rows that grew and went to the end,
// removed rows, and the buffers given back once most of them went unused.
TEST(ItemSearch, ListRowsFollowEditsOfSingleItems)
{
    const auto itemOf = [](int n, int grow) {
        ItemRecord item;
        item.name = (n % 2 ? u"中国"_s : u"GitHub"_s) + QString::number(n);
        item.remark = QString(grow, u'x');
        FieldRecord plain;
        plain.fieldValue = u"Value-"_s + QString::number(n);
        FieldRecord sealed;
        sealed.fieldValue = u"sealed"_s;
        sealed.isEncrypted = 1;
        item.fields = {plain, sealed};
        return item;
    };
    QList<ItemRecord> items;
    for (int n = 0; n < 50; ++n)
        items.append(itemOf(n, n % 3));
    ItemSearchRows rows;
    rows.assign(items);
    const auto expectSame = [&](const char* after) {
        SCOPED_TRACE(after);
        ASSERT_EQ(rows.size(), items.size());
        for (qsizetype p = 0; p < items.size(); ++p) {
            const ItemSearchRow alone = searchRowOf(items[p]);
            const ItemSearchRowView kept = rows.at(p);
            EXPECT_EQ(kept.narrow, std::string_view(alone.narrow)) << p;
            EXPECT_TRUE(kept.wide == std::u16string_view(alone.wide)) << p;
            EXPECT_EQ(kept.initials, std::string_view(alone.initials)) << p;
        }
    };
    expectSame("assign");
    items[4] = itemOf(104, 0);  // shorter: in place
    rows.replace(4, items[4]);
    items[7] = itemOf(7, 40);  // longer: to the end
    rows.replace(7, items[7]);
    items.removeAt(0);
    rows.remove(0);
    items.append(itemOf(200, 5));
    rows.append(items.last());
    items[9] = itemOf(9, 70000);  // longer than a block of the buffers
    rows.replace(9, items[9]);
    expectSame("single edits");
    // Enough growth that the unused part outgrows the used one, several times over.
    for (int round = 1; round <= 40; ++round)
        for (qsizetype p = 0; p < items.size(); p += 5) {
            items[p] = itemOf(int(p), round * 100);
            rows.replace(p, items[p]);
        }
    expectSame("many grown rows");
    const ItemSearchQuery query(u"value-12"_s);
    EXPECT_TRUE(query.matches(rows.at(11), items[11]));  // item 12 after the first went
    EXPECT_FALSE(query.matches(rows.at(12), items[12]));
}

// A list searched for the first text can be narrowed to the second only when every item
// the second finds, by substring or by initials, the first finds too.
TEST(ItemSearch, NarrowingOnlyWhereTheLongerQueryFindsNoMore)
{
    const struct {
        QString previous;
        QString next;
        bool narrows;
    } cases[] = {
        {u""_s, u"g"_s, true},  // from the unsearched list
        {u"g"_s, u"gi"_s, true},  // typed on
        {u"GI"_s, u"git"_s, true},  // case does not matter
        {u"it"_s, u"git"_s, true},  // a key typed in front
        {u"git"_s, u"gi"_s, false},  // a key taken back
        {u"gi"_s, u"ga"_s, false},  // another text
        {u"zg"_s, u"zg "_s, true},  // a blank: initials trim it, the substring keeps it
        {u" "_s, u" zg"_s, false},  // " zg" finds 中国 by initials, " " does not
        {u"z"_s, u" zg"_s, true},   {u"中"_s, u"中国"_s, true},  // no initials query either way
        {u"zg"_s, u"zg银"_s, true},  // the longer one is no initials query
        {u"g1"_s, u"zg1"_s, true},  // neither is an initials query
    };
    for (const auto& c : cases)
        EXPECT_EQ(searchNarrows(c.previous, c.next), c.narrows)
            << c.previous.toStdString() << " -> " << c.next.toStdString();
}

TEST(ItemSearch, TheGenericFormReadsOnlyWhatTheAdapterCallsPlain)
{
    struct Field {
        QString value;
        bool sealed;
    };
    const QList<Field> fields = {{u"findme"_s, true}, {u"other"_s, false}};
    const auto plain = [](const Field& f) { return f.sealed ? nullptr : &f.value; };
    EXPECT_FALSE(matchesSearchText(u"n"_s, u""_s, fields, plain, ItemSearchQuery(u"findme"_s)));
    EXPECT_TRUE(matchesSearchText(u"n"_s, u""_s, fields, plain, ItemSearchQuery(u"OTHER"_s)));
}

// The substring steps lower-case without copying; every BMP unit, in either case and on
// either side, must give what lower-casing the whole text gives.
TEST(ItemSearch, SubstringStepsAgreeWithLowerCasingTheText)
{
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        const QChar c{char16_t(u)};
        const QChar upper = c.isSurrogate() ? c : QChar(char16_t(QChar::toUpper(u)));
        for (const QString& text : {u"Ab"_s + c + u"Cd"_s, u"Ab"_s + upper})
            for (const QString& query : {QString(c), u"b"_s + upper, QString(upper) + u"c"_s}) {
                const bool expected = text.toLower().contains(query.toLower());
                if (ItemSearchQuery(query).matchesText(text) != expected)
                    FAIL() << "U+" << std::hex << quint32(u) << " expected " << expected;
            }
    }
    // İ lowers to two units; ß has no one-unit upper case.
    EXPECT_TRUE(ItemSearchQuery(u"i̇"_s).matchesText(u"İstanbul"_s));
    EXPECT_TRUE(ItemSearchQuery(u"STRASSE"_s).matchesText(u"strasse"_s));
    EXPECT_TRUE(ItemSearchQuery(u"𐐀"_s).matchesText(u"x𐐨"_s) == u"x𐐨"_s.toLower().contains(u"𐐀"_s.toLower()));
}

TEST(PinyinInitials, WorkedExamples)
{
    struct Example {
        QString name;
        QStringList initials;
        QStringList matching;
        QStringList failing;
    };
    const Example examples[] = {
        {u"中国"_s, {u"z"_s, u"g"_s}, {u"zg"_s, u"ZG"_s, u"g"_s}, {u"gz"_s}},
        {u"乐高"_s, {u"ly"_s, u"g"_s}, {u"lg"_s, u"yg"_s}, {u"lgg"_s}},
        {u"QQ邮箱"_s, {u"q"_s, u"y"_s, u"x"_s}, {u"qyx"_s, u"yx"_s}, {u"qq"_s}},
        {u"iPhone 账号"_s, {u"i"_s, u"z"_s, u"h"_s}, {u"zh"_s, u"izh"_s}, {u"ip"_s}},
        {u"单位邮箱"_s, {u"cds"_s, u"w"_s, u"y"_s, u"x"_s}, {u"dwyx"_s, u"swyx"_s, u"cw"_s}, {u"dy"_s}},
        {u"A1B"_s, {u"a"_s, u"b"_s}, {u"ab"_s}, {u"a1b"_s}},
        {u"AbcDef"_s, {u"a"_s}, {u"a"_s}, {u"ad"_s}},
        {u"abc-def"_s, {u"a"_s, u"d"_s}, {u"ad"_s}, {u"ab"_s}},
        // A character outside the BMP has no initials and ends an ASCII word.
        {u"ab\U0001F600cd"_s, {u"a"_s, u"c"_s}, {u"ac"_s}, {u"ab"_s}},
        {u"\U00020000中"_s, {u"z"_s}, {u"z"_s}, {}},
        // A lone surrogate is one unit without initials.
        {u"a"_s + QChar(0xD800) + u"b"_s, {u"a"_s, u"b"_s}, {u"ab"_s}, {}},
        // Only digits, or characters without a reading (龦, a hexagram): nothing matches.
        {u"123456"_s, {}, {}, {u"a"_s}},
        {u"龦\u4DC0"_s, {}, {}, {u"l"_s, u"y"_s}},
        {u""_s, {}, {}, {u"a"_s}},
        {u"银行"_s, {u"y"_s, u"hx"_s}, {u"yh"_s, u"yx"_s}, {u"yy"_s}},
        {u"密码账号"_s, {u"m"_s, u"m"_s, u"z"_s, u"h"_s}, {u"mmzh"_s, u"mzh"_s}, {u"mh"_s, u"mmh"_s}},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_EQ(pinyinInitials(e.name), e.initials);
        for (const QString& q : e.matching)
            EXPECT_TRUE(matchesPinyinInitials(e.name, q)) << q.toStdString();
        for (const QString& q : e.failing)
            EXPECT_FALSE(matchesPinyinInitials(e.name, q)) << q.toStdString();
        // Only ASCII letters form an initials query.
        for (const QString& q : {u""_s, u" "_s, u"1"_s, u"z g"_s, u"中"_s, u"ｚ"_s})
            EXPECT_FALSE(matchesPinyinInitials(e.name, q)) << q.toStdString();
    }
}

TEST(PinyinInitials, LongNamesAndQueries)
{
    QString name;  // 中国中国... of 80 characters: initials g z g z ...
    for (int i = 0; i < 80; ++i)
        name += i % 2 ? u"中"_s : u"国"_s;
    EXPECT_EQ(pinyinInitials(name).size(), 80);
    for (int length : {1, 2, 63, 64, 65, 80}) {
        SCOPED_TRACE(length);
        QString query;
        for (int j = 0; j < length; ++j)
            query += j % 2 ? u"z"_s : u"g"_s;
        EXPECT_TRUE(matchesPinyinInitials(name, query));
        EXPECT_TRUE(matchesPinyinInitials(u"前缀"_s + name, query));
        // Each length replaces the prepared query of the last one (leaks show under ASan).
        EXPECT_TRUE(matchesSearchText(name, QString(), {}, query));
        EXPECT_FALSE(matchesPinyinInitials(name.left(length - 1), query));
        query[length - 1] = u'x';
        EXPECT_FALSE(matchesPinyinInitials(name, query));
    }
    EXPECT_FALSE(matchesPinyinInitials(name, QString(81, u'g')));
}

// The packed initials a list keeps answer as the name itself does, polyphones (several
// letters, kept in five bytes) included, on both sides of the 64-letter query limit.
TEST(PinyinInitials, PackedInitialsMatchAsTheName)
{
    QString name;  // 单行中单行中...: {c,d,s} {h,x} z ...
    for (int i = 0; i < 90; ++i)
        name += QChar(u"单行中"[i % 3]);
    std::string packed;
    packLetterSets(name, packed);
    for (int length : {1, 3, 64, 65, 90}) {
        SCOPED_TRACE(length);
        QString query;
        for (int j = 0; j < length; ++j)
            query += QChar(u"dxz"[j % 3]);
        for (const QString& q : {query, u"a"_s + query.mid(1), query.left(length - 1) + u"c"_s}) {
            const PinyinQuery prepared(q);
            EXPECT_EQ(prepared.matchesPacked(packed), prepared.matches(name)) << q.toStdString();
        }
        EXPECT_TRUE(PinyinQuery(query).matchesPacked(packed));
    }
}

TEST(PinyinInitials, CacheKeepsTheLastFiveHundredNames)
{
    const QString first = u"缓存测试首个"_s;
    const PinyinInitials kept = pinyinInitials(first);
    EXPECT_EQ(pinyinInitials(first).constData(), kept.constData()) << "served from the cache";

    for (int i = 0; i < 499; ++i)
        pinyinInitials(u"缓存测试甲%1"_s.arg(i));
    EXPECT_EQ(pinyinInitials(first).constData(), kept.constData()) << "still among the last 500";

    for (int i = 0; i < 500; ++i)
        pinyinInitials(u"缓存测试乙%1"_s.arg(i));
    const PinyinInitials again = pinyinInitials(first);
    EXPECT_NE(again.constData(), kept.constData()) << "computed anew after 500 other names";
    EXPECT_EQ(again, kept);
}

TEST(PinyinTables, SampleRows)
{
    const std::pair<char32_t, char> rows[] = {
        {0x3400, 'q'}, {0x3401, 't'}, {0x3402, '.'}, {0x4E00, 'y'}, {0x4E2D, 'z'}, {0x56FD, 'g'},
        {0x5BC6, 'm'}, {0x7801, 'm'}, {0x8D26, 'z'}, {0x53F7, 'h'}, {0x94F6, 'y'}, {0x9FA6, '.'},
    };
    for (const auto& [cp, entry] : rows)
        EXPECT_EQ(pinyin::kInitialsTable[cp - 0x3400], entry) << std::hex << quint32(cp);

    const std::pair<char32_t, const char*> polyphones[] = {
        {0x4E01, "dz"},  {0x4E07, "mw"},  {0x4E50, "ly"},  {0x4E58, "cs"},
        {0x4F3D, "gjq"}, {0x5355, "cds"}, {0x5475, "ahk"}, {0x54AF, "gkl"},
    };
    for (const auto& [cp, letters] : polyphones)
        EXPECT_EQ(pinyinLettersOf(cp), QLatin1String(letters)) << std::hex << quint32(cp);
    for (char32_t cp : {0x884C, 0x91CD, 0x957F, 0x671D, 0x8C03, 0x4F20})
        EXPECT_GE(pinyinLettersOf(cp).size(), 2) << std::hex << quint32(cp);
    EXPECT_EQ(pinyinLettersOf(0x4E2D), u"z"_s);
    EXPECT_EQ(pinyinLettersOf(0x9FA6), u""_s);
    EXPECT_EQ(pinyinLettersOf(0x33FF), u""_s);
    EXPECT_EQ(pinyinLettersOf(0xA000), u""_s);
}

TEST(PinyinTables, HoldOnlyWellFormedEntries)
{
    ASSERT_EQ(pinyin::kTableSize, 27648u);
    ASSERT_EQ(pinyin::kInitialsTable[pinyin::kTableSize], '\0');
    for (std::size_t i = 0; i < pinyin::kTableSize; ++i) {
        const char c = pinyin::kInitialsTable[i];
        ASSERT_TRUE(c == '.' || (c >= 'a' && c <= 'z' && c != 'i' && c != 'u' && c != 'v'))
            << std::hex << (0x3400 + i) << " " << c;
    }
    for (char32_t cp = 0x4DC0; cp <= 0x4DFF; ++cp)  // the Yijing hexagram symbols
        EXPECT_EQ(pinyin::kInitialsTable[cp - 0x3400], '.');

    std::set<char32_t> belowUnified;
    char32_t previous = 0;
    for (const auto& entry : pinyin::kPolyphones) {
        const std::string letters = entry.letters;
        EXPECT_GT(entry.codePoint, previous);
        previous = entry.codePoint;
        EXPECT_TRUE(letters.size() == 2 || letters.size() == 3) << std::hex << quint32(entry.codePoint);
        EXPECT_TRUE(std::is_sorted(letters.begin(), letters.end())
                    && std::adjacent_find(letters.begin(), letters.end()) == letters.end())
            << std::hex << quint32(entry.codePoint);
        EXPECT_NE(letters.find(pinyin::kInitialsTable[entry.codePoint - 0x3400]), std::string::npos)
            << std::hex << quint32(entry.codePoint);
        if (entry.codePoint < 0x4E00)
            belowUnified.insert(entry.codePoint);
    }
    EXPECT_EQ(belowUnified, (std::set<char32_t>{0x41F2, 0x4A44}));
    EXPECT_EQ(pinyin::kPolyphones[0].codePoint, char32_t(0x41F2));
    EXPECT_EQ(pinyin::kPolyphones[pinyin::kPolyphoneCount - 1].codePoint, char32_t(0x9F9F));
}
