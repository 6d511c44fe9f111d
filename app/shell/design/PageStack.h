#pragma once
// A stack of pages inside one screen (the settings sheet's own pages): the top page is shown,
// and a page's back button pops this stack, not the application's. A page taken off is
// deleted on the next turn of the event loop, so it may pop itself from its own handlers.

#include <QStackedWidget>

namespace tamsora {

class PageStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget* parent = nullptr);

    void push(QWidget* page);
    // Takes the top page off; false (and nothing happens) when it is the only one.
    bool pop();
    // Takes off the page that is, or holds, `widget`, with every page above it; false when
    // that is the first page or `widget` is not on this stack.
    bool close(QWidget* widget);
    bool canPop() const { return count() > 1; }
    QWidget* top() const;
    int depth() const { return count(); }

    // The nearest stack that holds `widget`, or null.
    static PageStack* enclosing(const QWidget* widget);

signals:
    void depthChanged(int depth);

private:
    void discard(QWidget* page);
};

// Pushes `page` onto the stack that holds `from`; false (and the page is deleted) when there
// is none.
bool pushPage(QWidget* from, QWidget* page);

}  // namespace tamsora
