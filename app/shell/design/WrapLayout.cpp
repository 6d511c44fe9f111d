#include "shell/design/WrapLayout.h"

#include <QWidget>

#include <algorithm>

namespace tamsora {

WrapLayout::WrapLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), hSpacing_(hSpacing), vSpacing_(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { items_.append(item); }
int WrapLayout::count() const { return int(items_.size()); }
QLayoutItem* WrapLayout::itemAt(int index) const { return items_.value(index); }

QLayoutItem* WrapLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations WrapLayout::expandingDirections() const { return {}; }
bool WrapLayout::hasHeightForWidth() const { return true; }
int WrapLayout::heightForWidth(int width) const { return place(QRect(0, 0, width, 0), false); }

void WrapLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

QSize WrapLayout::sizeHint() const
{
    int w = 0;
    int h = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        w += s.width() + (w > 0 ? hSpacing_ : 0);
        h = std::max(h, s.height());
    }
    return {w, h};
}

QSize WrapLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    return size;
}

int WrapLayout::place(const QRect& rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        QSize s = item->sizeHint();
        s.setWidth(std::min(s.width(), std::max(1, rect.width())));
        if (x > rect.x() && x + s.width() > rect.right() + 1) {
            x = rect.x();
            y += rowHeight + vSpacing_;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + hSpacing_;
        rowHeight = std::max(rowHeight, s.height());
    }
    return y + rowHeight - rect.y();
}

}  // namespace tamsora
