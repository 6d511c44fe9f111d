#pragma once
// The resident memory of the benchmark process, for the benchmarks that report it.

#include <QFile>
#include <QList>

namespace tamsora::bench {

// Resident memory in MiB, from /proc (0 where it cannot be read).
inline double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.size() > 1 ? double(pages[1].toLongLong()) * 4096 / (1 << 20) : 0;
}

}  // namespace tamsora::bench
