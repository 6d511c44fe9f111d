#include "shell/app/Navigator.h"

#include "shell/design/DialogAwait.h"

namespace tamsora {

namespace {
const char* const kRouteNameProperty = "tamsoraRouteName";
}

RouteNavigator::RouteNavigator(QStackedWidget* stack, AppContext* context) : stack_(stack), context_(context) {}

QWidget* RouteNavigator::build(const QString& routeName, std::optional<QString>& failure)
{
    const ScreenBuilder builder = routeBuilder(routeName);
    if (!builder) {
        failure = QStringLiteral("未知的页面: ") + routeName;
        return nullptr;
    }
    return builder();
}

std::optional<QString> RouteNavigator::showNamed(const QString& routeName,
                                                 void (RouteNavigator::*show)(QWidget*, const QString&))
{
    if (!stack_)
        return QStringLiteral("导航器已关闭");
    std::optional<QString> failure;
    QWidget* screen = build(routeName, failure);
    if (!screen)
        return failure;
    (this->*show)(screen, routeName);
    return std::nullopt;
}

std::optional<QString> RouteNavigator::navigateAndClear(const QString& routeName)
{
    return showNamed(routeName, &RouteNavigator::clearAndShow);
}

std::optional<QString> RouteNavigator::replaceTopWithWorkspace()
{
    if (!stack_)
        return QStringLiteral("导航器已关闭");
    replaceTop(buildWorkspaceScreen());
    return std::nullopt;
}

std::optional<QString> RouteNavigator::pushNamed(const QString& routeName)
{
    return showNamed(routeName, &RouteNavigator::push);
}

std::optional<QString> RouteNavigator::replaceNamed(const QString& routeName)
{
    return showNamed(routeName, &RouteNavigator::replaceTop);
}

void RouteNavigator::push(QWidget* screen, const QString& routeName)
{
    if (!stack_) {
        delete screen;
        return;
    }
    screen->setProperty(kRouteNameProperty, routeName);
    stack_->addWidget(screen);
    stack_->setCurrentWidget(screen);
}

void RouteNavigator::replaceTop(QWidget* screen, const QString& routeName)
{
    QWidget* old = top();
    push(screen, routeName);
    if (old)
        discard(old);
}

void RouteNavigator::clearAndShow(QWidget* screen, const QString& routeName)
{
    if (!stack_) {
        delete screen;
        return;
    }
    QList<QWidget*> old;
    for (int i = 0; i < stack_->count(); ++i)
        old << stack_->widget(i);
    push(screen, routeName);
    for (QWidget* w : old)
        discard(w);
}

bool RouteNavigator::pop()
{
    if (!canPop())
        return false;
    discard(top());
    return true;
}

bool RouteNavigator::close(QWidget* widget)
{
    if (!stack_ || !canPop())
        return false;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->parentWidget() == stack_ && stack_->indexOf(w) >= 0) {
            discard(w);
            return true;
        }
    }
    return false;
}

bool RouteNavigator::canPop() const { return stack_ && stack_->count() > 1; }

void RouteNavigator::discard(QWidget* screen)
{
    if (!stack_ || !screen)
        return;
    const bool wasTop = stack_->currentWidget() == screen;
    stack_->removeWidget(screen);
    if (wasTop && stack_->count() > 0)
        stack_->setCurrentIndex(stack_->count() - 1);
    screen->hide();
    screen->deleteLater();
}

QCoro::Task<int> RouteNavigator::showDialog(QDialog* dialog)
{
    QPointer<QDialog> guard(dialog);
    if (stack_ && dialog->parentWidget() == nullptr)
        dialog->setParent(stack_->window(), dialog->windowFlags() | Qt::Dialog);
    const int result = co_await openAndAwait(dialog);
    if (guard)
        guard->deleteLater();
    co_return result;
}

QWidget* RouteNavigator::top() const
{
    if (!stack_ || stack_->count() == 0)
        return nullptr;
    return stack_->widget(stack_->count() - 1);
}

QString RouteNavigator::topRouteName() const
{
    QWidget* t = top();
    return t ? t->property(kRouteNameProperty).toString() : QString();
}

QStringList RouteNavigator::routeNames() const
{
    QStringList names;
    if (!stack_)
        return names;
    for (int i = 0; i < stack_->count(); ++i)
        names << stack_->widget(i)->property(kRouteNameProperty).toString();
    return names;
}

int RouteNavigator::depth() const { return stack_ ? stack_->count() : 0; }

std::shared_ptr<RouteNavigator> shellNavigator()
{
    return std::dynamic_pointer_cast<RouteNavigator>(appNavigatorKey().navigator());
}

}  // namespace tamsora
