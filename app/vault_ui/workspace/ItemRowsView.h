#pragma once
// The rows of the item list: a view of uniform rows over ItemListModel, each painted by
// ItemRowDelegate as an ItemListRow looks (one row widget paints them all, so a list of any
// length holds the widgets of one row), with free room above the first row and below the
// last. Up and down ask for the neighbouring row, Enter for the current one to open; a tap
// on a row is `clicked`.

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QPersistentModelIndex>

#include <optional>

class QVariantAnimation;

namespace tamsora {

class ItemListRow;

class ItemRowDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    // The painting row is made on first use, as a hidden child of `view`, so that it takes
    // the view's theme.
    explicit ItemRowDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row widget that paints, made to show the row of `index` as painted in `option`.
    ItemListRow* rowFor(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    ItemListRow* paintingRow() const;

    QAbstractItemView* view_;
    mutable ItemListRow* row_ = nullptr;
};

class ItemRowsView : public QAbstractItemView {
    Q_OBJECT
public:
    ItemRowsView(int roomAbove, int roomBelow, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    int rowHeight() const;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

    // The row at the top of the viewport and how far (0 .. rowHeight) it lies above the
    // viewport's top; -1 without rows.
    int topRow(int* hiddenPart = nullptr) const;
    // Scrolls so that `row` lies `hiddenPart` above the viewport's top.
    void placeTopRow(int row, int hiddenPart);

    // The selected fill fades out on `from` and in on `to` (either may be invalid), in the
    // time and curve a row's surface animates with.
    void fadeSelection(const QModelIndex& from, const QModelIndex& to);
    // Where the fade of a row stands (0 resting .. 1 selected), or none when it does not fade.
    std::optional<double> selectionLook(int row) const;

    // The pressed look leaves the row (a press that turned into a pull).
    void clearPress();
    int hoveredRow() const { return hoveredRow_; }
    int pressedRow() const { return pressedRow_; }

signals:
    void stepRequested(int delta);
    void openRequested();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void reset() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    void contentChanged();
    void setHoveredRow(int row);
    void setPressedRow(int row);
    // Moves a row mark (hover, press) to `row`, painting both rows again.
    void moveMark(int& mark, int row);
    void updateRow(int row);

    QPersistentModelIndex fadingOut_;
    QPersistentModelIndex fadingIn_;
    QVariantAnimation* fade_;
    int roomAbove_;
    int roomBelow_;
    int hoveredRow_ = -1;
    int pressedRow_ = -1;
};

}  // namespace tamsora
