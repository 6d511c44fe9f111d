#pragma once
// Starting the program when the user logs on. The choice is kept in the preferences under
// "auto_start_enabled" (on unless stored otherwise, also when it cannot be read); moving the
// switch stores it and then registers or unregisters the program with the system. Nothing
// registers at program start: only the switch changes the registration.
//
// The registration is done by the system's registrar: an XDG autostart entry on Linux
// (~/.config/autostart/tamsora.desktop); the Windows host puts in the "Run" value through
// `reg`. Its outcome is printed as a diagnostic line.
//
// When the registration fails the switch reports the failure and the stored choice is put
// back, so that the switch, the stored choice and the system agree.

#include "platform/PreferencesStore.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tamsora {

inline constexpr char kAutoStartEnabledKey[] = "auto_start_enabled";

// How a registration step ended.
struct AutoStartOutcome {
    enum class Status {
        done,
        failed,  // the system refused; `detail` holds what it said
        couldNotRun,  // the step could not be attempted at all; `detail` holds why
    };
    Status status = Status::done;
    QString detail;

    bool isDone() const { return status == Status::done; }
    static AutoStartOutcome ok() { return {}; }
    static AutoStartOutcome failure(QString detail) { return {Status::failed, std::move(detail)}; }
    static AutoStartOutcome notRun(QString detail) { return {Status::couldNotRun, std::move(detail)}; }
};

class AutoStartRegistrar {
public:
    virtual ~AutoStartRegistrar() = default;
    // The system's name in the diagnostic lines ("Windows", "Linux").
    virtual QString systemName() const = 0;
    virtual QCoro::Task<AutoStartOutcome> enable() = 0;
    // Removing a registration that does not exist is done, not a failure.
    virtual QCoro::Task<AutoStartOutcome> disable() = 0;
    // Whether the program is registered now; none when the registrar cannot tell.
    virtual QCoro::Task<std::optional<bool>> isRegistered();
};

// The XDG autostart entry "tamsora.desktop" in `folder` (default: "autostart" in the user's
// config folder) that starts `program` (default: the running program file).
class XdgAutoStartRegistrar final : public AutoStartRegistrar {
public:
    explicit XdgAutoStartRegistrar(QString folder = {}, QString program = {});

    QString systemName() const override { return QStringLiteral("Linux"); }
    QCoro::Task<AutoStartOutcome> enable() override;
    QCoro::Task<AutoStartOutcome> disable() override;
    QCoro::Task<std::optional<bool>> isRegistered() override;

    QString entryPath() const;
    static QString defaultFolder();

private:
    QString folder_;
    QString program_;
};

// The entry's text for a program path.
QString xdgAutoStartEntry(const QString& program);
// The path as one argument of an Exec line: quoted and escaped by the Desktop Entry rules.
QString desktopExecArgument(const QString& path);

// The registrar in use (the platform's own unless one was put in).
void setAutoStartRegistrar(std::shared_ptr<AutoStartRegistrar> registrar);
std::shared_ptr<AutoStartRegistrar> autoStartRegistrar();

// The stored choice; true when it was never stored or cannot be read. Without a store the
// registered preferences are asked.
QCoro::Task<bool> isAutoStartEnabled(std::shared_ptr<PreferencesStore> preferences = nullptr);

// What the system page's switch shows: the stored choice; before the user ever chose,
// whether the program is really registered (on when the registrar cannot tell).
QCoro::Task<bool> autoStartSwitchPosition(std::shared_ptr<PreferencesStore> preferences = nullptr);

// Stores the choice, then registers or unregisters. True when both worked. False when the
// choice could not be stored ("设置开机自动启动失败: " is printed), or when the registration
// failed (the previous choice is stored again).
QCoro::Task<bool> setAutoStartEnabled(bool on, std::shared_ptr<PreferencesStore> preferences = nullptr);

// The registration steps; each prints its outcome and answers whether it worked.
QCoro::Task<bool> applyAutoStartRegistration(bool on);
QCoro::Task<bool> enableAutoStart();
QCoro::Task<bool> disableAutoStart();

}  // namespace tamsora
