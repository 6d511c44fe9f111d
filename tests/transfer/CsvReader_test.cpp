// The CSV readers: the strict reader (with and without backslash escapes), the line
// splitter and the lenient reader built on it, and cells by column name.

#include "transfer/import/CsvReader.h"

#include <gtest/gtest.h>

using namespace tamsora;
using namespace Qt::StringLiterals;

// Feeds small literal texts to the four CSV entry points and compares complete results, so an
// extra row or a lost empty cell fails as well as a wrong value. The strict reader throws CsvError
// on misplaced or unclosed quotes, while the line splitter accepts a quote in mid-cell and drops
// it. Cells by name work in two steps: column positions are resolved from the header first, then a
// record is read through them. The tests share no state.
TEST(CsvReader, ReadsRfc4180Rows)
{
    struct Case {
        QString text;
        CsvRows rows;
    };
    // A row ends at \n, \r\n or a lone \r, and a line break at the very end adds no further row.
    // An empty line between rows gives a row without cells, whereas a line holding just a pair of
    // quotes gives one empty cell.
    const std::vector<Case> cases = {
        {u"a,b\nc,d"_s, {{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}}},
        {u"a,b\r\nc,d\r\n"_s, {{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}}},
        {u"a\rb"_s, {{u"a"_s}, {u"b"_s}}},
        {u"\"x, y\",\"say \"\"hi\"\"\"\n"_s, {{u"x, y"_s, u"say \"hi\""_s}}},
        {u"\"line one\r\nline two\",z"_s, {{u"line one\r\nline two"_s, u"z"_s}}},
        {u"a,,\n"_s, {{u"a"_s, u""_s, u""_s}}},
        {u"a\n\nb\n"_s, {{u"a"_s}, {}, {u"b"_s}}},
        {u"\"\"\n"_s, {{u""_s}}},
        // Decoded cells between plain ones, and a closing doubled quote that stays one run.
        {u"\"a\"\"b\",c,\"d\"\"e\"\n\"f\"\"\",g,\"\"\"\"\"h\"\"\"\"\""_s,
         {{u"a\"b"_s, u"c"_s, u"d\"e"_s}, {u"f\""_s, u"g"_s, u"\"\"h\"\""_s}}},
        {u"back\\slash,\"c:\\dir\""_s, {{u"back\\slash"_s, u"c:\\dir"_s}}},  // no escapes by default
        {QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readCsvRows(c.text), c.rows) << c.text.toStdString();
}

TEST(CsvReader, DecodesBackslashEscapesWhenAsked)
{
    const CsvOptions escapes{.backslashEscapes = true};
    EXPECT_EQ(readCsvRows(u"\"pa\\\"ss\\\\word\",\"C:\\\\keys\"\r\n"_s, escapes),
              (CsvRows{{u"pa\"ss\\word"_s, u"C:\\keys"_s}}));
    EXPECT_EQ(readCsvRows(u"\"two\r\nlines \\\"q\\\"\",x"_s, escapes), (CsvRows{{u"two\r\nlines \"q\""_s, u"x"_s}}));
    // The escape also works outside quotes: the comma in a\,b does not split, so the row has two
    // cells, not three.
    EXPECT_EQ(readCsvRows(u"a\\,b,c"_s, escapes), (CsvRows{{u"a,b"_s, u"c"_s}}));
}

TEST(CsvReader, RefusesBrokenQuotingNamingTheLine)
{
    struct Case {
        QString text;
        CsvOptions options;
        bool unbalanced;
        QString message;
    };
    const std::vector<Case> cases = {
        {u"a,b\n\"open,c\nd,e\n"_s, {}, true, u"CSV 格式错误：第 2 行的引号没有闭合"_s},
        {u"a,b\nx\"y,z\n"_s, {}, false, u"CSV 格式错误：第 2 行的引号位置不正确"_s},
        {u"\"a\"b,c"_s, {}, false, u"CSV 格式错误：第 1 行的引号位置不正确"_s},
        // An escaped closing quote leaves the cell open.
        {u"\"a\\\",b\n"_s, {.backslashEscapes = true}, true, u"CSV 格式错误：第 1 行的引号没有闭合"_s},
        {u"\"a\\"_s, {.backslashEscapes = true}, true, u"CSV 格式错误：第 1 行的引号没有闭合"_s},
    };
    for (const Case& c : cases) {
        try {
            readCsvRows(c.text, c.options);
            // Without this line an input that is wrongly accepted would pass silently.
            ADD_FAILURE() << "accepted " << c.text.toStdString();
        } catch (const CsvError& e) {
            EXPECT_EQ(e.unbalancedQuote(), c.unbalanced) << c.text.toStdString();
            EXPECT_EQ(e.text(), c.message) << c.text.toStdString();
        }
    }
}

TEST(CsvLineSplitter, SplitsOneLine)
{
    struct Case {
        QString line;
        QStringList cells;
    };
    // Quotes toggle in mid-cell, so a"b,c"d,e gives ab,cd and e. A lone backslash at the end is
    // dropped, blanks are kept, and an empty line gives one empty cell.
    const std::vector<Case> cases = {
        {u"a\"b,c\"d,e"_s, {u"ab,cd"_s, u"e"_s}},
        {u"\"say \"\"hi\"\"\",x"_s, {u"say \"hi\""_s, u"x"_s}},
        {u"a\\,b,c"_s, {u"a,b"_s, u"c"_s}},
        {u"a,"_s, {u"a"_s, u""_s}},
        {u"end\\"_s, {u"end"_s}},
        {u" pad , x "_s, {u" pad "_s, u" x "_s}},
        {u""_s, {u""_s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitCsvLine(c.line), c.cells) << c.line.toStdString();
}

TEST(CsvLineSplitter, LenientReaderSkipsBlankLinesAndTrims)
{
    EXPECT_EQ(parseCsvLinesLeniently(u"h1,h2\r\n\n  \n\"a\"b,c\r\n"_s),
              (CsvRows{{u"h1"_s, u"h2"_s}, {u"ab"_s, u"c"_s}}));
}

TEST(CsvRecordView, PairsCellsByHeaderAndTakesTheLaterRepeat)
{
    const std::vector<QStringView> header = {u"name", u"url", u"name", u"extra"};
    const std::vector<QStringView> record = {u"first", u"u", u"second"};
    // The index into the view follows the list of wanted names, not the header: name sits in
    // columns 0 and 2, the later one wins, so cells[0] reads column 2.
    const auto positions = CsvRecordView::positions(header, {u"name"_s, u"url"_s, u"extra"_s, u"Name"_s});
    const CsvRecordView cells(positions, record);
    EXPECT_EQ(cells[0], u"second"_s);
    EXPECT_EQ(cells[1], u"u"_s);
    EXPECT_EQ(cells[2], QString()) << "past the record's end";
    EXPECT_EQ(cells[3], QString()) << "names are case-sensitive";
}
