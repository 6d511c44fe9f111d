#include "shell/design/PageStack.h"

namespace tamsora {

PageStack::PageStack(QWidget* parent) : QStackedWidget(parent) {}

void PageStack::push(QWidget* page)
{
    addWidget(page);
    setCurrentWidget(page);
    emit depthChanged(count());
}

bool PageStack::pop()
{
    if (!canPop())
        return false;
    discard(top());
    emit depthChanged(count());
    return true;
}

bool PageStack::close(QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->parentWidget() != this)
            continue;
        const int at = indexOf(const_cast<QWidget*>(w));
        if (at <= 0)
            return false;
        while (count() > at)
            discard(top());
        emit depthChanged(count());
        return true;
    }
    return false;
}

QWidget* PageStack::top() const { return count() > 0 ? widget(count() - 1) : nullptr; }

PageStack* PageStack::enclosing(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* stack = qobject_cast<PageStack*>(w))
            return stack;
    return nullptr;
}

void PageStack::discard(QWidget* page)
{
    if (!page)
        return;
    removeWidget(page);
    if (count() > 0)
        setCurrentIndex(count() - 1);
    page->hide();
    page->deleteLater();
}

bool pushPage(QWidget* from, QWidget* page)
{
    PageStack* stack = qobject_cast<PageStack*>(const_cast<QWidget*>(from));
    if (!stack)
        stack = PageStack::enclosing(from);
    if (!stack) {
        delete page;
        return false;
    }
    stack->push(page);
    return true;
}

}  // namespace tamsora
