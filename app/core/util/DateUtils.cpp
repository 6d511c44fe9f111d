#include "core/util/DateUtils.h"

#include "platform/Log.h"

#include <QStringView>
#include <QTime>
#include <QTimeZone>

#include <array>
#include <utility>

namespace tamsora {

using namespace Qt::Literals::StringLiterals;

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

// Only called on short runs of ASCII digits, so it cannot overflow.
qint64 digitsValue(QStringView s)
{
    qint64 v = 0;
    for (QChar c : s)
        v = v * 10 + (c.unicode() - u'0');
    return v;
}

// A decimal integer with an optional sign.
std::optional<qint64> decimalInteger(QStringView s)
{
    qint64 sign = 1;
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        sign = s.front() == u'-' ? -1 : 1;
        s = s.sliced(1);
    }
    if (!allDigits(s))
        return std::nullopt;
    return sign * digitsValue(s);
}

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// A local wall time. One that the clock skips (a daylight-saving gap, midnight included in
// some zones) is read with the offset in force before the gap, so it lands as far past the
// gap as it was into it instead of being lost.
std::optional<QDateTime> localDateTime(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime local(date, time);
    if (local.isValid())
        return local;
    const QDateTime dayBefore(date.addDays(-1), time);
    if (!dayBefore.isValid())
        return std::nullopt;
    const QDateTime shifted = QDateTime(date, time, QTimeZone(dayBefore.offsetFromUtc())).toLocalTime();
    if (!shifted.isValid())
        return std::nullopt;
    return shifted;
}

// Calendar parts that may be out of range roll over into the next larger unit: month 13
// is January of the next year, day 0 the last day of the month before, hour 24 the next day.
std::optional<QDateTime> localFromParts(qint64 year, qint64 month, qint64 day, qint64 hour = 0, qint64 minute = 0,
                                        qint64 second = 0)
{
    // Months first: the length of a month depends on its year.
    const qint64 months = year * 12 + (month - 1);
    const qint64 y = floorDiv(months, 12);
    const int m = int(months - y * 12 + 1);
    // Years here count 0 as the year before 1; the calendar type names that year -1.
    const QDate first(int(y <= 0 ? y - 1 : y), m, 1);
    if (!first.isValid())
        return std::nullopt;

    // Time of day second, keeping wall-clock time across daylight-saving changes.
    const qint64 seconds = hour * 3600 + minute * 60 + second;
    const qint64 carryDays = floorDiv(seconds, 86400);
    const QDate date = first.addDays(day - 1 + carryDays);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int((seconds - carryDays * 86400) * 1000));
    return localDateTime(date, time);
}

// What one step of the reading made of the text.
struct Reading {
    bool matched = false;  // the text has this step's form
    std::optional<QDateTime> value;  // empty when the form matched but no date came of it
};

Reading fromParts(qint64 y, qint64 mo, qint64 d, qint64 h = 0, qint64 mi = 0, qint64 s = 0)
{
    return Reading{true, localFromParts(y, mo, d, h, mi, s)};
}

Reading readEpoch(QStringView t)
{
    if (t.size() != 13 && t.size() != 10)
        return {};
    const auto n = decimalInteger(t);
    if (!n)
        return {};
    const qint64 ms = t.size() == 13 ? *n : *n * 1000;
    const QDateTime d = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    return Reading{true, d.isValid() ? std::optional(d) : std::nullopt};
}

Reading readCompact(QStringView t)
{
    const qsizetype n = t.size();
    if ((n != 6 && n != 8 && n != 12 && n != 14) || !allDigits(t))
        return {};
    auto part = [&](qsizetype from) { return from < n ? digitsValue(t.sliced(from, 2)) : 0; };
    const qint64 year = digitsValue(t.first(4));
    const qint64 day = n >= 8 ? part(6) : 1;
    return fromParts(year, part(4), day, part(8), part(10), part(12));
}

// Reads a text left to right; each number takes as many digits as it may.
class Scanner {
public:
    explicit Scanner(QStringView s) : s_(s) {}

    bool number(int minDigits, int maxDigits, qint64& out)
    {
        qsizetype n = 0;
        while (n < maxDigits && pos_ + n < s_.size() && isAsciiDigit(s_[pos_ + n]))
            ++n;
        if (n < minDigits)
            return false;
        out = digitsValue(s_.sliced(pos_, n));
        pos_ += n;
        return true;
    }
    bool literal(char16_t c)
    {
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool atEnd() const { return pos_ == s_.size(); }

private:
    QStringView s_;
    qsizetype pos_ = 0;
};

Reading readPatterns(QStringView t)
{
    qint64 y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    {
        // yyyy-M-d, yyyy-M-d H:m, yyyy-M-d H:m:s
        Scanner sc(t);
        if (sc.number(4, 4, y) && sc.literal(u'-') && sc.number(1, 2, mo) && sc.literal(u'-') && sc.number(1, 2, d)) {
            if (sc.atEnd())
                return fromParts(y, mo, d);
            if (sc.literal(u' ') && sc.number(1, 2, h) && sc.literal(u':') && sc.number(1, 2, mi)) {
                if (sc.atEnd())
                    return fromParts(y, mo, d, h, mi);
                if (sc.literal(u':') && sc.number(1, 2, s) && sc.atEnd())
                    return fromParts(y, mo, d, h, mi, s);
            }
        }
    }
    {
        // yy-M-d, in this century
        Scanner sc(t);
        if (sc.number(2, 2, y) && sc.literal(u'-') && sc.number(1, 2, mo) && sc.literal(u'-') && sc.number(1, 2, d)
            && sc.atEnd())
            return fromParts(2000 + y, mo, d);
    }
    {
        // d/M/yyyy
        Scanner sc(t);
        if (sc.number(1, 2, d) && sc.literal(u'/') && sc.number(1, 2, mo) && sc.literal(u'/') && sc.number(4, 4, y)
            && sc.atEnd())
            return fromParts(y, mo, d);
    }
    return {};
}

enum class Word { Today, Yesterday, Tomorrow, ThisWeek, LastWeek, ThisMonth, LastMonth };

Reading readWords(QStringView t, QDate today)
{
    static constexpr std::array<std::pair<char16_t const*, Word>, 14> words{{
        {u"今天", Word::Today},
        {u"today", Word::Today},
        {u"昨天", Word::Yesterday},
        {u"yesterday", Word::Yesterday},
        {u"明天", Word::Tomorrow},
        {u"tomorrow", Word::Tomorrow},
        {u"本周", Word::ThisWeek},
        {u"this week", Word::ThisWeek},
        {u"上周", Word::LastWeek},
        {u"last week", Word::LastWeek},
        {u"本月", Word::ThisMonth},
        {u"this month", Word::ThisMonth},
        {u"上月", Word::LastMonth},
        {u"last month", Word::LastMonth},
    }};
    if (t.size() > 10)  // longer than the longest word
        return {};
    const QString lower = t.toString().toLower();
    for (const auto& [text, word] : words) {
        if (lower != QStringView(text))
            continue;
        if (!today.isValid())
            today = QDate::currentDate();
        const qint64 y = today.year(), m = today.month(), d = today.day();
        const qint64 w = today.dayOfWeek();  // Monday 1 ... Sunday 7
        switch (word) {
        case Word::Today:
            return fromParts(y, m, d);
        case Word::Yesterday:
            return fromParts(y, m, d - 1);
        case Word::Tomorrow:
            return fromParts(y, m, d + 1);
        case Word::ThisWeek:
            return fromParts(y, m, d - w);
        case Word::LastWeek:
            return fromParts(y, m, d - w - 7);
        case Word::ThisMonth:
            return fromParts(y, m, 1);
        case Word::LastMonth:
            return fromParts(y, m - 1, 1);
        }
    }
    return {};
}

QString formatWith(const QString& text, QDate today, QStringView pattern)
{
    if (text.isEmpty() || text == u"null")
        return u"未设置"_s;
    const auto d = parseDateTime(text, today);
    return d ? d->toString(pattern) : text;
}

}  // namespace

std::optional<QDateTime> parseDateTime(const QString& text, QDate today)
{
    if (text.isEmpty() || text == u"null")
        return std::nullopt;
    const QString trimmed = text.trimmed();
    const QStringView t(trimmed);

    const std::array<Reading (*)(QStringView, QDate), 4> steps{
        [](QStringView s, QDate) { return readEpoch(s); },
        [](QStringView s, QDate) { return readCompact(s); },
        [](QStringView s, QDate) { return readPatterns(s); },
        readWords,
    };
    for (auto step : steps) {
        Reading r = step(t, today);
        if (!r.matched)
            continue;
        if (r.value)
            return r.value;
        // The text may be a secret typed into a date field: its length is all the log gets.
        logError(u"parseDateTime error: 无法换算为本地时间 (%1 个字符)"_s.arg(t.size()));
    }
    return std::nullopt;
}

QString formatDate(const QString& text, QDate today) { return formatWith(text, today, u"yyyy-MM-dd"); }

QString formatDateTime(const QString& text, QDate today) { return formatWith(text, today, u"yyyy-MM-dd HH:mm"); }

}  // namespace tamsora
