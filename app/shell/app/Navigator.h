#pragma once
// The application's one navigator: a stack of screens of which the top one is shown. The
// core reaches it through appNavigatorKey() (navigate-and-clear, replace the top with the
// workspace); screens use the rest (push, replace, pop, dialogs). A screen taken off the
// stack is deleted on the next turn of the event loop, so a screen may navigate from inside
// its own handlers.

#include "core/state/AppContext.h"
#include "shell/app/Routes.h"

#include <QDialog>
#include <QPointer>
#include <QStackedWidget>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tamsora {

class RouteNavigator final : public AppNavigator {
public:
    RouteNavigator(QStackedWidget* stack, AppContext* context);

    AppContext* context() override { return context_; }
    std::optional<QString> navigateAndClear(const QString& routeName) override;
    std::optional<QString> replaceTopWithWorkspace() override;

    // Named routes; the reason when the name is unknown (nothing changes then).
    std::optional<QString> pushNamed(const QString& routeName);
    std::optional<QString> replaceNamed(const QString& routeName);

    // Screens made by the caller; the navigator takes them over.
    void push(QWidget* screen, const QString& routeName = {});
    void replaceTop(QWidget* screen, const QString& routeName = {});
    void clearAndShow(QWidget* screen, const QString& routeName = {});
    // Takes the top screen off; false (and nothing happens) when it is the only one.
    bool pop();
    // Takes off the screen that is, or holds, `widget`, unless it is the only one.
    bool close(QWidget* widget);
    bool canPop() const;

    // Opens the dialog over the window of the stack and waits for its result; a dialog that
    // goes away with its window counts as rejected. The dialog is deleted afterwards.
    QCoro::Task<int> showDialog(QDialog* dialog);

    QWidget* top() const;
    QString topRouteName() const;
    QStringList routeNames() const;  // bottom first
    int depth() const;
    QStackedWidget* stack() const { return stack_; }

private:
    static QWidget* build(const QString& routeName, std::optional<QString>& failure);
    // Builds the named screen and shows it with `show`; the reason when the name is unknown
    // or the navigator is closed.
    std::optional<QString> showNamed(const QString& routeName, void (RouteNavigator::*show)(QWidget*, const QString&));
    void discard(QWidget* screen);

    QPointer<QStackedWidget> stack_;
    AppContext* context_;
};

// The mounted navigator of the shell, or null.
std::shared_ptr<RouteNavigator> shellNavigator();

}  // namespace tamsora
