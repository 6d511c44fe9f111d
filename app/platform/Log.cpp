#include "platform/Log.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <map>

namespace tamsora {

struct AppLogger::State {
    QMutex mutex;
    bool enabled = true;
    bool toStderr = true;
    int nextSink = 1;
    std::map<int, Sink> sinks;
};

QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return QStringLiteral("DEBUG");
    case LogLevel::Info:
        return QStringLiteral("INFO");
    case LogLevel::Warning:
        return QStringLiteral("WARNING");
    case LogLevel::Error:
        return QStringLiteral("ERROR");
    }
    return QStringLiteral("?");
}

AppLogger::AppLogger() : state_(new State) {}

AppLogger& appLogger()
{
    // Never destroyed: log calls may come from static destructors and worker threads.
    static AppLogger* logger = new AppLogger;
    return *logger;
}

void AppLogger::log(LogLevel level, const QString& message)
{
    const QDateTime now = QDateTime::currentDateTime();
    QMutexLocker lock(&state_->mutex);
    if (!state_->enabled)
        return;
    if (state_->toStderr) {
        const QByteArray line = now.toString(Qt::ISODateWithMs).toUtf8() + ' ' + logLevelName(level).toUtf8() + ' '
                                + message.toUtf8() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
    for (auto& [id, sink] : state_->sinks)
        sink(level, now, message);
}

void AppLogger::setEnabled(bool enabled)
{
    QMutexLocker lock(&state_->mutex);
    state_->enabled = enabled;
}

bool AppLogger::isEnabled() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->enabled;
}

int AppLogger::addSink(Sink sink)
{
    QMutexLocker lock(&state_->mutex);
    const int id = state_->nextSink++;
    state_->sinks.emplace(id, std::move(sink));
    return id;
}

void AppLogger::removeSink(int id)
{
    QMutexLocker lock(&state_->mutex);
    state_->sinks.erase(id);
}

void AppLogger::setWritesToStderr(bool on)
{
    QMutexLocker lock(&state_->mutex);
    state_->toStderr = on;
}

void logDebug(const QString& message) { appLogger().log(LogLevel::Debug, message); }
void logInfo(const QString& message) { appLogger().log(LogLevel::Info, message); }
void logWarning(const QString& message) { appLogger().log(LogLevel::Warning, message); }
void logError(const QString& message) { appLogger().log(LogLevel::Error, message); }

}  // namespace tamsora
