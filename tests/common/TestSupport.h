#pragma once
// Helpers shared by the test programs.

#include "platform/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tamsora::test {

// Work that must run once every test of the program is done, while the application object
// still exists (TestMain runs it): a process-wide stand-in stops there and removes its state
// folder, private keys included. Runs in the reverse order of registration.
inline std::vector<std::function<void()>>& testProgramExitWork()
{
    static std::vector<std::function<void()>> work;
    return work;
}
inline void atTestProgramExit(std::function<void()> work) { testProgramExitWork().push_back(std::move(work)); }
inline void runTestProgramExitWork()
{
    std::vector<std::function<void()>> work = std::move(testProgramExitWork());
    testProgramExitWork().clear();
    for (auto it = work.rbegin(); it != work.rend(); ++it)
        (*it)();
}

// A file of the source tree (e.g. "tests/core/fixtures/argon2_cli.txt"), found from the
// source folder the build was configured with, so it does not depend on how __FILE__ is
// spelt by the compiler or a compiler cache.
inline QString sourcePath(const QString& relative) { return QStringLiteral(TAMSORA_SOURCE_DIR "/") + relative; }
inline QByteArray readSourceFile(const QString& relative)
{
    QFile f(sourcePath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a coroutine to completion on the test's event loop and returns its result; what the
// coroutine raises is raised here (QCoro::waitFor alone would lose it and never return).
template <typename T>
T await(QCoro::Task<T>&& task)
{
    std::optional<T> result;
    std::exception_ptr error;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(run());
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void await(QCoro::Task<void>&& task)
{
    std::exception_ptr error;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(run());
    if (error)
        std::rethrow_exception(error);
}

// Captures every log line written while it lives.
class LogCapture {
public:
    LogCapture()
    {
        id_ = appLogger().addSink([this](LogLevel level, const QDateTime&, const QString& message) {
            QMutexLocker lock(&mutex_);
            lines_ << logLevelName(level) + QLatin1Char(' ') + message;
        });
    }
    ~LogCapture() { appLogger().removeSink(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&mutex_);
        return lines_;
    }
    bool contains(const QString& needle) const
    {
        QMutexLocker lock(&mutex_);
        for (const auto& l : lines_)
            if (l.contains(needle))
                return true;
        return false;
    }
    int count(LogLevel level) const
    {
        QMutexLocker lock(&mutex_);
        const QString prefix = logLevelName(level) + QLatin1Char(' ');
        int n = 0;
        for (const auto& l : lines_)
            n += l.startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    mutable QMutex mutex_;
    QStringList lines_;
    int id_ = 0;
};

}  // namespace tamsora::test
