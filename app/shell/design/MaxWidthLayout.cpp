/*
 * Lays out a single item, centred horizontally and no wider than a set maximum. Size hints and
 * height-for-width apply the same cap as setGeometry, so a parent reserves the height the item
 * needs at its capped width. A maximum of zero or less means no limit.
 */
#include "shell/design/MaxWidthLayout.h"

#include <algorithm>
#include <cmath>

namespace tamsora {

MaxWidthLayout::MaxWidthLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

MaxWidthLayout::~MaxWidthLayout() { delete item_; }

void MaxWidthLayout::setMaxWidth(double width)
{
    if (width == maxWidth_)
        return;
    maxWidth_ = width;
    invalidate();
}

void MaxWidthLayout::setVerticalAlignment(Qt::Alignment alignment)
{
    vertical_ = alignment & Qt::AlignVertical_Mask;
    invalidate();
}

// The layout owns one item, and a second one replaces and deletes the first. Deleting a widget's
// item does not delete the widget.
void MaxWidthLayout::addItem(QLayoutItem* item)
{
    delete item_;
    item_ = item;
}

QLayoutItem* MaxWidthLayout::itemAt(int index) const { return index == 0 ? item_ : nullptr; }

// Ownership passes to the caller, so item_ is cleared to keep the destructor from deleting it.
QLayoutItem* MaxWidthLayout::takeAt(int index)
{
    if (index != 0 || !item_)
        return nullptr;
    QLayoutItem* item = item_;
    item_ = nullptr;
    return item;
}

QSize MaxWidthLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    QSize s = item_ ? item_->sizeHint() : QSize();
    if (maxWidth_ > 0)
        s.setWidth(std::min(s.width(), static_cast<int>(maxWidth_)));
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize MaxWidthLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    QSize s = item_ ? item_->minimumSize() : QSize();
    if (maxWidth_ > 0)
        s.setWidth(std::min(s.width(), static_cast<int>(maxWidth_)));
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

bool MaxWidthLayout::hasHeightForWidth() const { return item_ && item_->hasHeightForWidth(); }

int MaxWidthLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    int inner = width - m.left() - m.right();
    // With a maximum of 840 and no margins, a width of 1000 asks the item for its height at 840.
    if (maxWidth_ > 0)
        inner = std::min(inner, static_cast<int>(maxWidth_));
    const int h = item_ ? (item_->hasHeightForWidth() ? item_->heightForWidth(inner) : item_->sizeHint().height()) : 0;
    return h + m.top() + m.bottom();
}

void MaxWidthLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if (!item_)
        return;
    const QRect area = rect.marginsRemoved(contentsMargins());
    int w = area.width();
    if (maxWidth_ > 0)
        w = std::min(w, static_cast<int>(std::floor(maxWidth_)));
    w = std::max(0, w);
    // Splits the spare width evenly: an area of 1000 with an item of 840 shifts it by 80.
    const int x = area.left() + (area.width() - w) / 2;
    int h = std::max(0, area.height());
    int y = area.top();
    // Without a vertical alignment the item fills the full height. With one it gets at most its
    // wanted height: for 200 wanted in 600, AlignVCenter moves it down by 200.
    if (vertical_) {
        const int wanted = item_->hasHeightForWidth() ? item_->heightForWidth(w) : item_->sizeHint().height();
        h = std::min(h, wanted);
        if (vertical_ & Qt::AlignVCenter)
            y += (area.height() - h) / 2;
    }
    item_->setGeometry(QRect(x, y, w, h));
}

}  // namespace tamsora
