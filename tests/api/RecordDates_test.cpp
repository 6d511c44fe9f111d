// The calendar date and the date-time of the record family: text forms, the ISO 8601
// reader, local time and UTC.

#include "api/ApiJsonSerializers.h"
#include "api/records/Date.h"
#include "api/records/DateTime.h"

#include "ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <ctime>

using namespace tamsora;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

using tamsora::test::ScopedTimeZone;

constexpr qint64 kUsPerHour = 3600LL * 1000000;

const ValueSerializer& dateSerializer() { return *ApiJsonSerializers::instance().serializerForWireName(u"Date"); }

}  // namespace

TEST(Date, TextEqualityHashAndOrder)
{
    EXPECT_EQ(Date(2024, 3, 5).toString(), u"2024-03-05");
    EXPECT_EQ(Date(987, 1, 2).toString(), u"987-01-02");
    EXPECT_EQ(Date(2024, 12, 31).toString(), u"2024-12-31");
    EXPECT_EQ(Date(2024, 3, 5), Date(2024, 3, 5));
    EXPECT_EQ(Date(2024, 3, 5).hashCode(), Date(2024, 3, 5).hashCode());
    EXPECT_NE(Date(2024, 3, 5), Date(2024, 5, 3));
    EXPECT_LT(Date(2024, 3, 5).compareTo(Date(2024, 3, 6)), 0);
    EXPECT_GT(Date(2024, 3, 7).compareTo(Date(2024, 3, 6)), 0);
    EXPECT_LT(Date(2023, 12, 31).compareTo(Date(2024, 1, 1)), 0);
    EXPECT_GT(Date(2024, 2, 1).compareTo(Date(2024, 1, 31)), 0);
    EXPECT_EQ(Date(2024, 3, 5).compareTo(Date(2024, 3, 5)), 0);
}

TEST(Date, ReadAndWrittenThroughTheRegistry)
{
    const auto& reg = ApiJsonSerializers::instance();
    EXPECT_EQ(reg.serializeAny(dateSerializer(), Date(2024, 3, 5)), Json("2024-03-05"));
    ScopedTimeZone tz("CST-8");
    struct Case {
        const char* text;
        Date date;
    };
    for (const Case& c :
         {Case{"2024-03-05", {2024, 3, 5}}, Case{"20240305", {2024, 3, 5}}, Case{"2024-03-05T23:59:59", {2024, 3, 5}},
          Case{"2024-03-05 00:00", {2024, 3, 5}},
          // With a zone: the date of that instant in UTC.
          Case{"2024-03-05T23:30:00-02:00", {2024, 3, 6}}, Case{"2024-03-05T01:00:00+08:00", {2024, 3, 4}},
          Case{"2024-03-05T12:00:00Z", {2024, 3, 5}}}) {
        EXPECT_EQ(std::any_cast<Date>(reg.deserializeAny(dateSerializer(), Json(c.text))), c.date) << c.text;
    }
    for (const Json& bad : {Json("2024-3-5"), Json("05.03.2024"), Json(20240305), Json(nullptr)})
        EXPECT_THROW(reg.deserializeAny(dateSerializer(), bad), DeserializationError) << bad.dump();
}

TEST(DateTime, Iso8601WriterForm)
{
    EXPECT_EQ(DateTime::utc(2024, 3, 5, 1, 2, 3, 4)->toIso8601(), u"2024-03-05T01:02:03.004Z");
    EXPECT_EQ(DateTime::utc(2024, 3, 5, 1, 2, 3, 4, 5)->toIso8601(), u"2024-03-05T01:02:03.004005Z");
    EXPECT_EQ(DateTime::utc(1969, 12, 31, 23, 59, 59, 999, 999)->microsecondsSinceEpoch(), -1);
    EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(-1).toIso8601(), u"1969-12-31T23:59:59.999999Z");
    EXPECT_EQ(DateTime::utc(5, 1, 1)->toIso8601(), u"0005-01-01T00:00:00.000Z");
    EXPECT_EQ(DateTime::utc(-5, 1, 1)->toIso8601(), u"-0005-01-01T00:00:00.000Z");
    EXPECT_EQ(DateTime::utc(12345, 1, 1)->toIso8601(), u"+012345-01-01T00:00:00.000Z");
    EXPECT_FALSE(DateTime::utc(2023, 2, 29).has_value());
    EXPECT_TRUE(DateTime::utc(2024, 2, 29).has_value());
}

TEST(DateTime, Iso8601Reader)
{
    ScopedTimeZone tz("CST-8");  // UTC+8, no daylight saving
    const qint64 base = DateTime::utc(2024, 3, 5)->microsecondsSinceEpoch();
    struct Case {
        const char* text;
        bool utc;
        qint64 us;  // since 1970, UTC
    };
    const Case accepted[] = {
        {"2024-03-05T10:11:12Z", true, base + 10 * kUsPerHour + (11 * 60 + 12) * 1000000LL},
        {"2024-03-05T10:11:12z", true, base + 10 * kUsPerHour + (11 * 60 + 12) * 1000000LL},
        {"20240305T101112Z", true, base + 10 * kUsPerHour + (11 * 60 + 12) * 1000000LL},
        {"2024-03-05 10:11:12.5Z", true, base + 10 * kUsPerHour + (11 * 60 + 12) * 1000000LL + 500000},
        {"2024-03-05T10:11:12,1234567Z", true, base + 10 * kUsPerHour + (11 * 60 + 12) * 1000000LL + 123456},
        {"2024-03-05T10Z", true, base + 10 * kUsPerHour},
        {"2024-03-05T10:30+02:00", true, base + 8 * kUsPerHour + 30 * 60000000LL},
        {"2024-03-05T10:30 -0130", true, base + 12 * kUsPerHour},
        {"2024-03-05T10:30+02", true, base + 8 * kUsPerHour + 30 * 60000000LL},
        {"+002024-03-05T00:00:00Z", true, base},
        // Without a zone: local time of the machine.
        {"2024-03-05T10:00:00", false, base + 2 * kUsPerHour},
        {"2024-03-05", false, base - 8 * kUsPerHour},
    };
    for (const Case& c : accepted) {
        const auto parsed = DateTime::parseIso8601(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->isUtc(), c.utc) << c.text;
        EXPECT_EQ(parsed->microsecondsSinceEpoch(), c.us) << c.text;
    }
    for (const char* text : {"", "2024", "2024-03", "2024-03-05T", "2024-03-05T1", "2024-03-05Z",
                             "2024-03-05T10:11:12.Z", "2024-03-05T10:11:12+2", "2024-03-05t10:00", " 2024-03-05",
                             "2024-03-05T10:00Z ", "2024-13-01", "2024-02-30", "2024-03-05T24:00", "2024-03-05T10:60",
                             "2024-03-05T10:00:60", "2024-03-05T10:00+24:00", "２０２４-03-05", "1234567-01-01"})
        EXPECT_FALSE(DateTime::parseIso8601(QString::fromUtf8(text)).has_value()) << text;
}

TEST(DateTime, ReadingGivesUtcAndOnlyUtcIsWritten)
{
    ScopedTimeZone tz("CST-8");
    const auto& reg = ApiJsonSerializers::instance();
    const ValueSerializer& s = *reg.serializerForWireName(u"DateTime");
    const auto local = std::any_cast<DateTime>(reg.deserializeAny(s, Json("2024-03-05T10:00:00")));
    EXPECT_TRUE(local.isUtc());
    EXPECT_EQ(reg.serializeAny(s, local), Json("2024-03-05T02:00:00.000Z"));
    const auto zoned = std::any_cast<DateTime>(reg.deserializeAny(s, Json("2024-03-05T10:00:00.000Z")));
    EXPECT_EQ(reg.serializeAny(s, zoned), Json("2024-03-05T10:00:00.000Z"));

    const DateTime notUtc = *DateTime::local(2024, 3, 5, 10);
    EXPECT_EQ(notUtc.fields().hour, 10);
    EXPECT_EQ(notUtc.toUtc().fields().hour, 2);
    EXPECT_NE(notUtc, notUtc.toUtc());  // same instant, different flag
    try {
        reg.serializeAny(s, notUtc);
        FAIL();
    } catch (const SerializationError& e) {
        EXPECT_EQ(e.text(), u"Invalid argument (dateTime): Must be in utc for serialization."_s);
    }
    EXPECT_EQ(notUtc.toQDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::LocalTime));
    EXPECT_EQ(DateTime::fromQDateTime(QDateTime(QDate(2024, 3, 5), QTime(2, 0), Qt::UTC)), notUtc.toUtc());
}

TEST(DateTime, HashFollowsTheFormula)
{
    const DateTime d = DateTime::fromMicrosecondsSinceEpoch(1709600000123456);
    const qint64 t = d.microsecondsSinceEpoch();
    EXPECT_EQ(d.hashCode(), int((t ^ (t >> 30)) & 0x3fffffff));
    const DateTime before = DateTime::fromMicrosecondsSinceEpoch(-1709600000123456);
    const qint64 n = before.microsecondsSinceEpoch();
    EXPECT_EQ(before.hashCode(), int((n ^ (n >> 30)) & 0x3fffffff));
}
