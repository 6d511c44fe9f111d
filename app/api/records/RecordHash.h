#pragma once
// The hash of the record family: values in 0 .. 2^29 - 1, mixed by one combine step and
// closed by one finish step. A value that is negative or wider than 29 bits enters as its
// low 29 bits (two's complement).

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace tamsora {

inline constexpr quint32 kHashMask = 0x1fffffff;

constexpr quint32 hashCombine(quint32 h, quint32 value)
{
    h = (h + (value & kHashMask)) & kHashMask;
    h = (h + ((h & 0x7ffff) << 10)) & kHashMask;
    return h ^ (h >> 6);
}

constexpr quint32 hashFinish(quint32 h)
{
    h = (h + ((h & 0x3ffffff) << 3)) & kHashMask;
    h = h ^ (h >> 11);
    return (h + ((h & 0x3fff) << 15)) & kHashMask;
}

// Hashes of plain values. Hashes never leave the process; equal values hash equally.
constexpr quint32 hashOfAbsent() { return 0; }
constexpr quint32 hashOf(bool v) { return v ? 1231 : 1237; }
constexpr quint32 hashOf(qint64 v)
{
    const auto u = static_cast<quint64>(v);
    return static_cast<quint32>(u ^ (u >> 32)) & kHashMask;
}
inline quint32 hashOf(const QString& v) { return static_cast<quint32>(qHash(v, 0)) & kHashMask; }

template <class T>
quint32 hashOf(const std::optional<T>& v)
{
    return v ? hashOf(*v) : hashOfAbsent();
}

// Anything with its own hashCode() (records, lists, maps, dates).
template <class T>
requires requires(const T& t) { t.hashCode(); }
quint32 hashOf(const T& v) { return static_cast<quint32>(v.hashCode()); }

}  // namespace tamsora
