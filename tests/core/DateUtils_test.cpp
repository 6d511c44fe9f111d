/*
 * Runs date texts through parseDateTime, formatDate and formatDateTime and compares the local
 * wall-clock result with fixed strings. Those strings hold only in the zone a test sets, so a
 * ScopedTimeZone is made before the first parse. Relative words take their day from a date passed
 * in, which keeps the results independent of the clock, save in one test that leaves the date out.
 * The table of parse cases serves twice: once for its results, and once as input for the check
 * that no text reaches the log.
 */
#include "ScopedTimeZone.h"
#include "TestSupport.h"
#include "core/util/DateUtils.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <ctime>

using namespace tamsora;
using namespace Qt::Literals::StringLiterals;

namespace {

using tamsora::test::ScopedTimeZone;

// In a POSIX zone string the offset is what must be added to local time to reach UTC, so a zone
// east of Greenwich has a minus sign.
constexpr const char* kShanghai = "CST-8";  // UTC+8, no daylight saving
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";  // 2:00 -> 3:00 on 2024-03-10
// M9.1.6/24 means 24:00 on the first Saturday of September. In 2024 that is the end of the 7th, so
// the clock jumps from 0:00 to 1:00 on the 8th.
constexpr const char* kSantiago = "<-04>4<-03>,M9.1.6/24,M4.1.6/24";  // 2024-09-08 starts at 1:00

const QDate kWednesday(2024, 5, 15);
// A Sunday closes its week here instead of opening a new one. The expected week start is the day
// minus QDate::dayOfWeek(), where Sunday is 7: 19 - 7 = 12 May, the same start as for Wednesday,
// 15 - 3 = 12.
const QDate kSunday(2024, 5, 19);

// Milliseconds are dropped, so 1700000000123 and 1700000000 show the same text. The exact instant
// is compared in a test of its own.
QString shown(const std::optional<QDateTime>& d)
{
    return d ? d->toString(u"yyyy-MM-dd HH:mm:ss") : QStringLiteral("null");
}

struct ParseCase {
    const char16_t* text;
    // Null in the rows whose text does not depend on the current day.
    QDate today;
    const char* expected;  // local "yyyy-MM-dd HH:mm:ss", or "null"
};

// For bare numbers the length picks the reading: 10 or 13 characters are an epoch value, 6, 8, 12
// or 14 digits a calendar date, and 5 or 7 give nothing. Parts out of range carry over instead of
// being refused: 20240231 is two days past 29 February, so 2 March; day 0 of March is 29 February;
// 24:60 is 25 hours, so 01:00 the next day.
const ParseCase kParseCases[] = {
    // epoch milliseconds and seconds
    {u"1700000000123", {}, "2023-11-15 06:13:20"},
    {u"1700000000", {}, "2023-11-15 06:13:20"},
    {u"-000000001", {}, "1970-01-01 07:59:59"},
    {u"  1700000000\t", {}, "2023-11-15 06:13:20"},
    // compact digits, with parts rolling over
    {u"202405", {}, "2024-05-01 00:00:00"},
    {u"202413", {}, "2025-01-01 00:00:00"},
    {u"20240507", {}, "2024-05-07 00:00:00"},
    {u"20240231", {}, "2024-03-02 00:00:00"},
    {u"20230231", {}, "2023-03-03 00:00:00"},
    {u"20240300", {}, "2024-02-29 00:00:00"},
    {u"202405071230", {}, "2024-05-07 12:30:00"},
    {u"202401012460", {}, "2024-01-02 01:00:00"},
    {u"20240507123045", {}, "2024-05-07 12:30:45"},
    {u"20241231235960", {}, "2025-01-01 00:00:00"},
    // patterns
    {u"2024-5-7", {}, "2024-05-07 00:00:00"},
    {u"2024-05-07", {}, "2024-05-07 00:00:00"},
    {u"24-5-7", {}, "2024-05-07 00:00:00"},
    {u"2024-5-7 9:05", {}, "2024-05-07 09:05:00"},
    {u"2024-5-7 9:5:3", {}, "2024-05-07 09:05:03"},
    {u"7/5/2024", {}, "2024-05-07 00:00:00"},
    {u"31/2/2023", {}, "2023-03-03 00:00:00"},
    {u"2024-13-1", {}, "2025-01-01 00:00:00"},
    {u"2024-3-1 24:00", {}, "2024-03-02 00:00:00"},
    {u" 2024-5-7 ", {}, "2024-05-07 00:00:00"},
    // words on a Wednesday
    {u"today", kWednesday, "2024-05-15 00:00:00"},
    {u"今天", kWednesday, "2024-05-15 00:00:00"},
    {u"yesterday", kWednesday, "2024-05-14 00:00:00"},
    {u"明天", kWednesday, "2024-05-16 00:00:00"},
    {u"this week", kWednesday, "2024-05-12 00:00:00"},
    {u"last week", kWednesday, "2024-05-05 00:00:00"},
    {u"本月", kWednesday, "2024-05-01 00:00:00"},
    {u"上月", kWednesday, "2024-04-01 00:00:00"},
    // ... on a Sunday, and across month and year ends
    {u"本周", kSunday, "2024-05-12 00:00:00"},
    {u"上周", kSunday, "2024-05-05 00:00:00"},
    {u"yesterday", QDate(2024, 3, 1), "2024-02-29 00:00:00"},
    {u"this week", QDate(2024, 3, 1), "2024-02-25 00:00:00"},
    {u"tomorrow", QDate(2023, 12, 31), "2024-01-01 00:00:00"},
    {u"last month", QDate(2024, 1, 10), "2023-12-01 00:00:00"},
    // mixed case
    {u"TODAY", kWednesday, "2024-05-15 00:00:00"},
    {u"This Week", kWednesday, "2024-05-12 00:00:00"},
    {u"LaSt MoNtH", kWednesday, "2024-04-01 00:00:00"},
    // nothing
    {u"", kWednesday, "null"},
    {u"null", kWednesday, "null"},
    {u"   ", kWednesday, "null"},
    {u"today.", kWednesday, "null"},
    {u"今天。", kWednesday, "null"},
    {u"this  week", kWednesday, "null"},
    {u"2024-05-07T10:00:00", {}, "null"},
    {u"2024-05-07T10:00:00Z", {}, "null"},
    {u"2024-05-07 10:00+08:00", {}, "null"},
    {u"2024/5/7", {}, "null"},
    {u"2024-5-7  9:05", {}, "null"},
    {u"2024-123-1", {}, "null"},
    {u"12345", {}, "null"},
    {u"1234567", {}, "null"},
    {u"+20240", {}, "null"},
    {u"١٧٠٠٠٠٠٠٠٠", {}, "null"},  // non-ASCII digits
    {u"hunter2-secret", {}, "null"},
};

}  // namespace

TEST(DateUtils, ParseTable)
{
    ScopedTimeZone tz(kShanghai);
    for (const auto& c : kParseCases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(shown(parseDateTime(text, c.today)), QString::fromLatin1(c.expected))
            << "text: " << text.toStdString();
    }
}

TEST(DateUtils, EpochMillisecondsAndSecondsAreTheSameInstant)
{
    ScopedTimeZone tz(kShanghai);
    const auto ms = parseDateTime(u"1700000000000"_s);
    const auto s = parseDateTime(u"1700000000"_s);
    ASSERT_TRUE(ms && s);
    EXPECT_EQ(ms->toMSecsSinceEpoch(), 1700000000000);
    EXPECT_EQ(*ms, *s);
    // Comparing two QDateTime values compares instants, so a result in UTC would pass the checks
    // above; the time spec has to be checked separately.
    EXPECT_EQ(ms->timeSpec(), Qt::LocalTime);
}

TEST(DateUtils, WordsWithoutTodayCountFromTheDateNow)
{
    ScopedTimeZone tz(kShanghai);
    // Midnight may pass during the call, so the date is taken on both sides of it and either one
    // is accepted.
    const QDate before = QDate::currentDate();
    const auto d = parseDateTime(u"today"_s);
    const QDate after = QDate::currentDate();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->date() == before || d->date() == after);
    EXPECT_EQ(d->time(), QTime(0, 0));
}

TEST(DateUtils, WallTimesSkippedByDaylightSavingStillGiveADate)
{
    {
        ScopedTimeZone tz(kNewYork);
        // A time inside the skipped hour moves forward by the length of the gap, 2:30 to 3:30.
        // 1:59:59 is the last second before the gap and stays as it is.
        EXPECT_EQ(shown(parseDateTime(u"2024-3-10 2:30"_s)), u"2024-03-10 03:30:00"_s);
        EXPECT_EQ(shown(parseDateTime(u"20240310020000"_s)), u"2024-03-10 03:00:00"_s);
        EXPECT_EQ(shown(parseDateTime(u"2024-3-10 1:59:59"_s)), u"2024-03-10 01:59:59"_s);
    }
    {
        ScopedTimeZone tz(kSantiago);
        // The day has no midnight; it starts at one o'clock.
        EXPECT_EQ(shown(parseDateTime(u"2024-9-8"_s)), u"2024-09-08 01:00:00"_s);
        // The slash form is day first, so this is 8 September, the day without a midnight. Falling
        // back to the hour before would show the 7th.
        EXPECT_EQ(formatDate(u"8/9/2024"_s), u"2024-09-08"_s);
    }
}

TEST(DateUtils, FormatDateAndDateTime)
{
    ScopedTimeZone tz(kShanghai);
    struct Case {
        const char16_t* text;
        const char16_t* date;
        const char16_t* dateTime;
    };
    // Only the empty text and the exact word null give the placeholder. Other text that does not
    // parse comes back unchanged, blanks included, as " null " shows. Seconds are cut off, not
    // rounded: 21:30:05 gives 21:30.
    const Case cases[] = {
        {u"", u"未设置", u"未设置"},
        {u"null", u"未设置", u"未设置"},
        {u"2024-5-7 9:05", u"2024-05-07", u"2024-05-07 09:05"},
        {u"20240507213005", u"2024-05-07", u"2024-05-07 21:30"},
        {u"1700000000", u"2023-11-15", u"2023-11-15 06:13"},
        {u"yesterday", u"2024-05-14", u"2024-05-14 00:00"},
        {u"2024-05-07T10:00:00", u"2024-05-07T10:00:00", u"2024-05-07T10:00:00"},
        {u"abc", u"abc", u"abc"},
        {u" null ", u" null ", u" null "},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(formatDate(text, kWednesday), QString::fromUtf16(c.date)) << text.toStdString();
        EXPECT_EQ(formatDateTime(text, kWednesday), QString::fromUtf16(c.dateTime)) << text.toStdString();
    }
}

TEST(DateUtils, NoLogLineCarriesTheText)
{
    // In this zone the 2:30 text added below falls into the skipped hour, so the handling of such
    // times is covered by the log check too.
    ScopedTimeZone tz(kNewYork);
    test::LogCapture capture;
    QStringList inputs;
    for (const auto& c : kParseCases)
        inputs << QString::fromUtf16(c.text);
    inputs << u"2024-3-10 2:30"_s << u"My-Pa55word!"_s;
    for (const auto& text : inputs) {
        parseDateTime(text, kWednesday);
        formatDate(text, kWednesday);
        formatDateTime(text, kWednesday);
    }
    for (const auto& text : inputs) {
        // The trimmed form is searched for because it is found in a line whether the text was
        // logged with its blanks or without them.
        const QString t = text.trimmed();
        if (t.size() >= 4) {  // shorter texts also occur inside ordinary words
            EXPECT_FALSE(capture.contains(t)) << t.toStdString();
        }
    }
}
