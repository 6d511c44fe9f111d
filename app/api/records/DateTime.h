#pragma once
// The date-time value of the record family: an instant at microsecond resolution with a UTC
// flag, and its ISO 8601 text forms. Values read from the service are in UTC; only UTC values
// are written.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

class QDateTime;

namespace tamsora {

class DateTime {
public:
    // The first instant of 1970 in UTC.
    DateTime() = default;
    static DateTime fromMicrosecondsSinceEpoch(qint64 microseconds, bool isUtc = true);
    // From UTC calendar fields; nullopt when a field is out of range.
    static std::optional<DateTime> utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                       int millisecond = 0, int microsecond = 0);
    // From the machine's local calendar fields, as that local instant.
    static std::optional<DateTime> local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                         int millisecond = 0, int microsecond = 0);
    static DateTime fromQDateTime(const QDateTime& value);

    qint64 microsecondsSinceEpoch() const noexcept { return us_; }
    bool isUtc() const noexcept { return utc_; }
    DateTime toUtc() const { return fromMicrosecondsSinceEpoch(us_, true); }
    QDateTime toQDateTime() const;

    // Calendar fields in UTC for a UTC value, in local time otherwise.
    struct Fields {
        qint64 year;
        int month, day, hour, minute, second, millisecond, microsecond;
    };
    Fields fields() const;

    // "2024-03-05T01:02:03.004Z", with three more digits for non-zero microseconds; a local
    // value has no "Z". Years outside -9999..9999 take a sign and six digits.
    QString toIso8601() const;

    // The ISO 8601 reader: the whole text or nothing. A text without a zone is local time of
    // the machine; a text with a zone is that instant, in UTC.
    static std::optional<DateTime> parseIso8601(QStringView text);

    int hashCode() const;
    friend bool operator==(const DateTime& a, const DateTime& b) noexcept { return a.us_ == b.us_ && a.utc_ == b.utc_; }

private:
    qint64 us_ = 0;
    bool utc_ = true;
};

// The fields of an ISO 8601 text as written, for readers that keep only the date.
struct Iso8601Parts {
    qint64 year;
    int month, day, hour, minute, second, microsecond;
    bool hasZone;
    int zoneOffsetMinutes;  // east of UTC
};
std::optional<Iso8601Parts> parseIso8601Parts(QStringView text);

}  // namespace tamsora
