#include "api/records/DateTime.h"

#include "api/records/RecordHash.h"

#include <QDateTime>
#include <QRegularExpression>

namespace tamsora {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kUsPerSecond = 1000000;
constexpr qint64 kUsPerDay = 86400 * kUsPerSecond;
// The range of instants: 100,000,000 days either side of 1970.
constexpr qint64 kMaxDays = 100000000;
constexpr qint64 kMaxUs = kMaxDays * kUsPerDay;

constexpr qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
constexpr qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr qint64 daysFromCivil(qint64 y, int m, int d)
{
    y -= m <= 2 ? 1 : 0;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    qint64 year;
    int month, day;
};

constexpr Civil civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

bool isLeap(qint64 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(qint64 y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

bool validFields(qint64 year, int month, int day, int hour, int minute, int second, int ms, int us)
{
    return year >= -300000 && year <= 300000 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month)
           && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 && ms >= 0
           && ms <= 999 && us >= 0 && us <= 999;
}

// Microseconds since 1970 of calendar fields read as UTC; nullopt outside the range.
std::optional<qint64> utcMicros(qint64 year, int month, int day, int hour, int minute, int second, qint64 subUs)
{
    const qint64 days = daysFromCivil(year, month, day);
    if (days < -kMaxDays - 1 || days > kMaxDays + 1)
        return std::nullopt;
    const qint64 us = days * kUsPerDay + ((hour * 60 + minute) * 60 + second) * kUsPerSecond + subUs;
    if (us < -kMaxUs || us > kMaxUs)
        return std::nullopt;
    return us;
}

// The machine's offset from UTC, in seconds, at an instant.
qint64 localOffsetSecondsAt(qint64 us)
{
    const qint64 ms = floorDiv(us, 1000);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc();
}

// The instant of local wall-clock fields, given as if they were UTC. Two passes find the
// offset that applies; a wall time skipped by a clock change lands past the change.
qint64 localWallToInstant(qint64 wallUs)
{
    const qint64 first = wallUs - localOffsetSecondsAt(wallUs) * kUsPerSecond;
    return wallUs - localOffsetSecondsAt(first) * kUsPerSecond;
}

QString padded(qint64 v, int width) { return QString::number(v).rightJustified(width, u'0'); }

QString yearText(qint64 y)
{
    const qint64 a = y < 0 ? -y : y;
    if (y >= -9999 && y <= 9999)
        return (y < 0 ? u"-"_s : QString()) + padded(a, 4);
    return (y < 0 ? u"-"_s : u"+"_s) + padded(a, 6);
}

}  // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 microseconds, bool isUtc)
{
    DateTime d;
    d.us_ = microseconds;
    d.utc_ = isUtc;
    return d;
}

std::optional<DateTime> DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                                      int microsecond)
{
    if (!validFields(year, month, day, hour, minute, second, millisecond, microsecond))
        return std::nullopt;
    auto us = utcMicros(year, month, day, hour, minute, second, millisecond * 1000 + microsecond);
    if (!us)
        return std::nullopt;
    return fromMicrosecondsSinceEpoch(*us, true);
}

std::optional<DateTime> DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                                        int microsecond)
{
    if (!validFields(year, month, day, hour, minute, second, millisecond, microsecond))
        return std::nullopt;
    auto wall = utcMicros(year, month, day, hour, minute, second, millisecond * 1000 + microsecond);
    if (!wall)
        return std::nullopt;
    const qint64 us = localWallToInstant(*wall);
    if (us < -kMaxUs || us > kMaxUs)
        return std::nullopt;
    return fromMicrosecondsSinceEpoch(us, false);
}

DateTime DateTime::fromQDateTime(const QDateTime& value)
{
    return fromMicrosecondsSinceEpoch(value.toMSecsSinceEpoch() * 1000, value.timeSpec() == Qt::UTC);
}

QDateTime DateTime::toQDateTime() const
{
    const qint64 ms = floorDiv(us_, 1000);
    return QDateTime::fromMSecsSinceEpoch(ms, utc_ ? Qt::UTC : Qt::LocalTime);
}

DateTime::Fields DateTime::fields() const
{
    const qint64 wall = utc_ ? us_ : us_ + localOffsetSecondsAt(us_) * kUsPerSecond;
    const qint64 days = floorDiv(wall, kUsPerDay);
    qint64 rest = floorMod(wall, kUsPerDay);
    const Civil c = civilFromDays(days);
    Fields f{};
    f.year = c.year;
    f.month = c.month;
    f.day = c.day;
    f.hour = int(rest / (3600 * kUsPerSecond));
    rest %= 3600 * kUsPerSecond;
    f.minute = int(rest / (60 * kUsPerSecond));
    rest %= 60 * kUsPerSecond;
    f.second = int(rest / kUsPerSecond);
    rest %= kUsPerSecond;
    f.millisecond = int(rest / 1000);
    f.microsecond = int(rest % 1000);
    return f;
}

QString DateTime::toIso8601() const
{
    const Fields f = fields();
    QString s = yearText(f.year) + u'-' + padded(f.month, 2) + u'-' + padded(f.day, 2) + u'T' + padded(f.hour, 2) + u':'
                + padded(f.minute, 2) + u':' + padded(f.second, 2) + u'.' + padded(f.millisecond, 3);
    if (f.microsecond != 0)
        s += padded(f.microsecond, 3);
    if (utc_)
        s += u'Z';
    return s;
}

std::optional<Iso8601Parts> parseIso8601Parts(QStringView text)
{
    static const QRegularExpression re(
        uR"(^([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})(?:[ T]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?$)"_s);
    const auto m = re.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    auto num = [&](int group) { return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toInt(); };
    Iso8601Parts p{};
    p.year = m.capturedView(1).toLongLong();
    p.month = num(2);
    p.day = num(3);
    p.hour = num(4);
    p.minute = num(5);
    p.second = num(6);
    const QStringView fraction = m.capturedView(7);
    for (int i = 0; i < 6; ++i)
        p.microsecond = p.microsecond * 10 + (i < fraction.size() ? fraction[i].unicode() - u'0' : 0);
    p.hasZone = !m.capturedView(8).isEmpty();
    if (!m.capturedView(9).isEmpty()) {
        const int zh = num(10);
        const int zm = num(11);
        if (zh > 23 || zm > 59)
            return std::nullopt;
        p.zoneOffsetMinutes = (m.capturedView(9) == u"-" ? -1 : 1) * (zh * 60 + zm);
    }
    if (!validFields(p.year, p.month, p.day, p.hour, p.minute, p.second, 0, 0))
        return std::nullopt;
    return p;
}

std::optional<DateTime> DateTime::parseIso8601(QStringView text)
{
    const auto p = parseIso8601Parts(text);
    if (!p)
        return std::nullopt;
    auto wall = utcMicros(p->year, p->month, p->day, p->hour, p->minute, p->second, p->microsecond);
    if (!wall)
        return std::nullopt;
    const qint64 us = p->hasZone ? *wall - qint64(p->zoneOffsetMinutes) * 60 * kUsPerSecond : localWallToInstant(*wall);
    if (us < -kMaxUs || us > kMaxUs)
        return std::nullopt;
    return fromMicrosecondsSinceEpoch(us, p->hasZone);
}

int DateTime::hashCode() const
{
    const qint64 t = us_;
    return int((t ^ (t >> 30)) & 0x3fffffff);
}

}  // namespace tamsora
