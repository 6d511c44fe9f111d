#pragma once
// A layout that places its items left to right in rows, starting a new row where the next item
// would not fit; its height follows its width. Chip rows, time lines and option tiles use it.

#include <QLayout>
#include <QList>

namespace tamsora {

class WrapLayout : public QLayout {
public:
    WrapLayout(QWidget* parent, int hSpacing, int vSpacing);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    // One row of everything: what the items would like.
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    // Places the items in `rect` (when `apply`) and gives the height they take.
    int place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int hSpacing_;
    int vSpacing_;
};

}  // namespace tamsora
