// The wrapping layout: items left to right, a new row where the next would not fit, the height
// following the width, and an item wider than the row cut to it on a row of its own.
#include "shell/design/WrapLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace tamsora;

namespace {

// A box that would like 100 x 30 and may be made narrower.
class Box : public QWidget {
public:
    QSize sizeHint() const override { return {100, 30}; }
};

TEST(WrapLayout, PlacesItemsInRowsThatFitTheWidth)
{
    QWidget host;
    auto* layout = new WrapLayout(&host, 8, 4);
    QList<QWidget*> boxes;
    for (int i = 0; i < 4; ++i) {
        auto* box = new Box;
        layout->addWidget(box);
        boxes << box;
    }
    struct Case {
        int width;
        int height;
        QList<QPoint> at;
    };
    const Case cases[] = {
        {1000, 30, {{0, 0}, {108, 0}, {216, 0}, {324, 0}}},
        {424, 30, {{0, 0}, {108, 0}, {216, 0}, {324, 0}}},  // exactly four with their gaps
        {423, 64, {{0, 0}, {108, 0}, {216, 0}, {0, 34}}},
        {250, 64, {{0, 0}, {108, 0}, {0, 34}, {108, 34}}},
        {100, 132, {{0, 0}, {0, 34}, {0, 68}, {0, 102}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(layout->heightForWidth(c.width), c.height);
        layout->setGeometry(QRect(0, 0, c.width, c.height));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(boxes[i]->pos(), c.at[i]) << i;
    }
    // Narrower than an item: each on its own row, cut to the width.
    layout->setGeometry(QRect(0, 0, 60, 200));
    EXPECT_EQ(boxes[3]->geometry(), QRect(0, 102, 60, 30));
    // A hidden item takes no room.
    boxes[1]->hide();
    EXPECT_EQ(layout->heightForWidth(250), 64);
    layout->setGeometry(QRect(0, 0, 250, 64));
    EXPECT_EQ(boxes[2]->pos(), QPoint(108, 0));
    EXPECT_EQ(boxes[3]->pos(), QPoint(0, 34));
}

}  // namespace
