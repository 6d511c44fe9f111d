/*
 * Shows a scrolling list whose geometry is plain arithmetic: rows of one height, with fixed room
 * above and below, shifted by the scroll bar's value. The view finds the exposed rows and sets
 * their rectangle, hover and press flags; the delegate loads its single hidden ItemListRow with
 * the record and has it paint. Hover and press are kept as row numbers and the two fading rows as
 * persistent indexes, and changes to them repaint just the rows concerned. When the number of rows
 * changes, updateGeometries has to renew the scroll range before positions are set or painted.
 * Selection is not kept by the view: the model supplies it through highlightedRole, and a running
 * fade overrides it.
 */
#include "vault_ui/workspace/ItemRowsView.h"

#include "shell/design/LayoutMetrics.h"
#include "vault_ui/workspace/ItemAvatar.h"
#include "vault_ui/workspace/ItemListModel.h"
#include "vault_ui/workspace/ItemListRow.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>

namespace tamsora {

namespace {

// What a wheel notch or an arrow of the scroll bar moves, as the scroll areas of the program do.
constexpr int kScrollStep = 20;

}  // namespace

ItemRowDelegate::ItemRowDelegate(QAbstractItemView* view) : QAbstractItemDelegate(view), view_(view) {}

// Creation is put off until a paint or a size is asked for; row_ is mutable because both come
// through const methods. The explicit hide() keeps the row from appearing when the view is shown.
ItemListRow* ItemRowDelegate::paintingRow() const
{
    if (!row_) {
        row_ = new ItemListRow(ItemRecord(), {}, false, false, view_);
        row_->setObjectName(QStringLiteral("itemRowPainter"));
        row_->hide();
    }
    return row_;
}

// Returns null when the index does not belong directly to an ItemListModel or the model has no
// record for it. Otherwise the returned row shows this index until the next call, since all rows
// share the one widget.
ItemListRow* ItemRowDelegate::rowFor(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const ItemListModel*>(index.model());
    const ItemRecord* item = model ? model->recordAt(index.row()) : nullptr;
    if (!item)
        return nullptr;
    ItemListRow* row = paintingRow();
    row->setWideMargins(windowSizeFor(windowWidthOf(view_)) >= WindowSizeClass::md);
    row->showItem(*item, index.data(ItemListModel::highlightedRole).toBool());
    row->setPointerLook(option.state.testFlag(QStyle::State_MouseOver), option.state.testFlag(QStyle::State_Sunken));
    const auto* rows = qobject_cast<const ItemRowsView*>(view_);
    const std::optional<double> fade = rows ? rows->selectionLook(index.row()) : std::nullopt;
    // A fading row gets its point between 0 and 1, others the end value for their selection. It is
    // set for each row, because the widget still carries the look of the row painted before.
    row->surface()->showSelection(fade.value_or(row->isRowSelected() ? 1.0 : 0.0));
    if (row->size() != option.rect.size())
        row->resize(option.rect.size());
    // Comes after content, margins and size, all of which can move the parts; painting sooner
    // would use the previous row's positions.
    row->layOut();
    return row;
}

void ItemRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    ItemListRow* row = rowFor(option, index);
    if (!row)
        return;
    painter->save();
    // ItemListRow::paintOn draws from its own top left, so the origin is moved to the row's place
    // in the viewport.
    painter->translate(option.rect.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()), Qt::IntersectClip);
    row->paintOn(*painter);
    painter->restore();
}

// The index is ignored: one height serves all rows, which the view's arithmetic depends on.
QSize ItemRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), paintingRow()->sizeHint().height()};
}

ItemRowsView::ItemRowsView(int roomAbove, int roomBelow, QWidget* parent)
    : QAbstractItemView(parent), fade_(new QVariantAnimation(this)), roomAbove_(roomAbove), roomBelow_(roomBelow)
{
    fade_->setDuration(200);
    fade_->setEasingCurve(QEasingCurve::InOutCubic);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this] {
        // An index that is not set has row -1, which updateRow ignores, so a fade with one side
        // missing needs no special case.
        updateRow(fadingOut_.row());
        updateRow(fadingIn_.row());
    });
    connect(fade_, &QVariantAnimation::finished, this, [this] {
        // Dropping the indexes ends the model's bookkeeping for them; from here on the rows' look
        // comes from highlightedRole alone.
        fadingOut_ = QPersistentModelIndex();
        fadingIn_ = QPersistentModelIndex();
    });
    setItemDelegate(new ItemRowDelegate(this));
    // The base class must not select anything itself, as the model decides which row is
    // highlighted.
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, move events would come only while a button is held, and hovering would not
    // be noticed.
    setMouseTracking(true);
    setAutoScroll(false);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kScrollStep);
    // A logo that arrived shows in every row that paints it.
    ItemAvatar::onImageLoaded(this, [this] { viewport()->update(); });
}

void ItemRowsView::setModel(QAbstractItemModel* model)
{
    QAbstractItemView::setModel(model);
    if (!model)
        return;
    connect(model, &QAbstractItemModel::rowsInserted, this, &ItemRowsView::contentChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ItemRowsView::contentChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ItemRowsView::contentChanged);
    contentChanged();
}

int ItemRowsView::rowHeight() const
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, viewport()->width(), 0);
    // At least 1, because indexAt, topRow and paintEvent divide by this value.
    return std::max(1, itemDelegate()->sizeHint(option, QModelIndex()).height());
}

int ItemRowsView::verticalOffset() const { return verticalScrollBar()->value(); }

// With 8 of room above, rows 80 high and a scroll offset of 100, row 3 starts at 8 + 240 - 100 =
// 148. An invalid index or one of another model gives a null rectangle, which scrollTo takes as
// nothing to do.
QRect ItemRowsView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model())
        return {};
    const int h = rowHeight();
    return {0, roomAbove_ + index.row() * h - verticalOffset(), viewport()->width(), h};
}

QModelIndex ItemRowsView::indexAt(const QPoint& point) const
{
    if (!model())
        return {};
    const int y = point.y() + verticalOffset() - roomAbove_;
    // Checked before dividing, since integer division rounds towards zero: -5 / 80 is 0, and a
    // point in the room above would hit the first row.
    if (y < 0 || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    const int row = y / rowHeight();
    // The room below the last row gives row numbers past the end, which become an invalid index.
    return row < model()->rowCount(rootIndex()) ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

// The rectangle is relative to the viewport, so each case adds a distance to the present scroll
// value; the bar keeps the result within its range. QRect::bottom() is the last pixel inside,
// hence the + 1: a row covering 560 to 639 in a viewport 600 high scrolls by 639 + 1 - 600 = 40.
void ItemRowsView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (rect.isNull())
        return;
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    switch (hint) {
    case PositionAtTop:
        bar->setValue(bar->value() + rect.top());
        break;
    case PositionAtBottom:
        bar->setValue(bar->value() + rect.bottom() + 1 - height);
        break;
    case PositionAtCenter:
        bar->setValue(bar->value() + rect.center().y() - height / 2);
        break;
    case EnsureVisible:
        if (rect.top() < 0)
            bar->setValue(bar->value() + rect.top());
        else if (rect.bottom() >= height)
            bar->setValue(bar->value() + rect.bottom() + 1 - height);
        break;
    }
}

// With 8 of room above, rows 80 high and an offset of 100, y is 92: row 1, with 12 hidden. While
// the room above is in view the hidden part is negative, -8 at offset 0, and in the room below it
// can exceed a row's height. Without rows hiddenPart is not written.
int ItemRowsView::topRow(int* hiddenPart) const
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (rows == 0)
        return -1;
    const int h = rowHeight();
    const int y = verticalOffset() - roomAbove_;
    const int row = std::clamp(y < 0 ? 0 : y / h, 0, rows - 1);
    if (hiddenPart)
        *hiddenPart = y - row * h;
    return row;
}

// The inverse of topRow: row 1 with 12 hidden gives 8 + 80 + 12 = 100 again, and row 0 with -8
// gives 0. The scroll bar limits the value to its range, so after a change of rows the range has
// to be renewed first.
void ItemRowsView::placeTopRow(int row, int hiddenPart)
{
    verticalScrollBar()->setValue(roomAbove_ + row * rowHeight() + hiddenPart);
}

QModelIndex ItemRowsView::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    // The keys are read in keyPressEvent: the current row does not follow them.
    return currentIndex();
}

// With room of 8 and 16 around ten rows of 80, the content is 824 high; in a viewport of 600 the
// bar runs from 0 to 224. Content that fits gives an empty range, and the offset stays 0.
void ItemRowsView::updateGeometries()
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    const int content = roomAbove_ + rows * rowHeight() + roomBelow_;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(kScrollStep);
    bar->setRange(0, std::max(0, content - viewport()->height()));
    QAbstractItemView::updateGeometries();
}

void ItemRowsView::paintEvent(QPaintEvent* event)
{
    if (!model())
        return;
    const int rows = model()->rowCount(rootIndex());
    if (rows == 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QRect exposed = event->rect();
    const int h = rowHeight();
    // The clamp covers an exposed area that lies wholly in the room above or below, where the
    // division gives a row outside the list.
    const int first = std::clamp((exposed.top() + verticalOffset() - roomAbove_) / h, 0, rows - 1);
    for (int row = first; row < rows; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index);
        if (option.rect.top() > exposed.bottom())
            break;
        // One option object serves all the rows, so both flags are set or cleared for each; a flag
        // left over would mark the rows after it too.
        option.state.setFlag(QStyle::State_MouseOver, row == hoveredRow_);
        option.state.setFlag(QStyle::State_Sunken, row == pressedRow_);
        itemDelegate()->paint(&painter, option, index);
    }
}

// The base class is not called, so its own key handling, such as searching by typed letters, does
// not run. Up, Down and Enter just emit signals and leave the action to the receiver, while the
// paging keys move the scroll bar directly.
void ItemRowsView::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up:
        emit stepRequested(-1);
        break;
    case Qt::Key_Down:
        emit stepRequested(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit openRequested();
        break;
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case Qt::Key_End:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    default:
        // Left for the parent widget to handle.
        event->ignore();
        return;
    }
    event->accept();
}

void ItemRowsView::mousePressEvent(QMouseEvent* event)
{
    // The base class has to see press and release, since it emits `clicked` from the two together.
    QAbstractItemView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        setPressedRow(indexAt(event->position().toPoint()).row());
}

void ItemRowsView::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractItemView::mouseMoveEvent(event);
    const int row = indexAt(event->position().toPoint()).row();
    setHoveredRow(row);
    // Leaving the pressed row ends its pressed look, and coming back with the button still held
    // does not restore it.
    if (pressedRow_ >= 0 && row != pressedRow_)
        setPressedRow(-1);
}

void ItemRowsView::mouseReleaseEvent(QMouseEvent* event)
{
    QAbstractItemView::mouseReleaseEvent(event);
    setPressedRow(-1);
}

bool ItemRowsView::viewportEvent(QEvent* event)
{
    // Once the pointer is outside no move event arrives to clear the hover, so it is cleared here.
    if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave)
        setHoveredRow(-1);
    return QAbstractItemView::viewportEvent(event);
}

void ItemRowsView::reset()
{
    QAbstractItemView::reset();
    contentChanged();
}

void ItemRowsView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>&)
{
    // The base class asks for the rectangle of every row in the range, a cost per row of the
    // whole list after each sync: with rows of one height the range's rectangle is known.
    if (!topLeft.isValid() || !bottomRight.isValid() || !isVisible())
        return;
    const QRect first = visualRect(topLeft);
    const QRect last = visualRect(bottomRight);
    // The cut with the viewport means that changes to rows scrolled out of sight cause no repaint.
    const QRect changed = QRect(first.topLeft(), last.bottomRight()) & viewport()->rect();
    if (!changed.isEmpty())
        viewport()->update(changed);
}

// A fade that is still running is cut short. stop() does not emit finished in that case, so its
// two rows are repainted here to settle in their resting look before the new pair takes their
// place.
void ItemRowsView::fadeSelection(const QModelIndex& from, const QModelIndex& to)
{
    fade_->stop();
    updateRow(fadingOut_.row());
    updateRow(fadingIn_.row());
    fadingOut_ = from;
    fadingIn_ = to;
    // The pair is set before the start, because starting can report a value at once. While the
    // view is not visible nothing is animated and the pair is dropped again.
    if (isVisible())
        fade_->start();
    else
        fadingOut_ = fadingIn_ = QPersistentModelIndex();
}

// The two rows mirror each other: at 0.25 the incoming row is a quarter selected and the outgoing
// one 0.75. The value already follows the easing curve. Row -1 is refused, or it would match an
// index that is not set.
std::optional<double> ItemRowsView::selectionLook(int row) const
{
    if (fade_->state() != QAbstractAnimation::Running || row < 0)
        return std::nullopt;
    const double progress = fade_->currentValue().toDouble();
    if (row == fadingIn_.row())
        return progress;
    if (row == fadingOut_.row())
        return 1.0 - progress;
    return std::nullopt;
}

void ItemRowsView::clearPress() { setPressedRow(-1); }

void ItemRowsView::contentChanged()
{
    // Done first, because a shorter list can lower the scroll offset that the repaint then uses.
    updateGeometries();
    viewport()->update();
}

void ItemRowsView::setHoveredRow(int row) { moveMark(hoveredRow_, row); }

void ItemRowsView::setPressedRow(int row) { moveMark(pressedRow_, row); }

// `mark` is a reference to hoveredRow_ or pressedRow_. Returning when nothing changed spares a
// repaint on each mouse move within a row.
void ItemRowsView::moveMark(int& mark, int row)
{
    if (row == mark)
        return;
    updateRow(mark);
    mark = row;
    updateRow(row);
}

void ItemRowsView::updateRow(int row)
{
    // Marks are plain numbers that do not follow the model, so one may point past the end after
    // rows were removed; the bounds test covers this as well as -1.
    if (row >= 0 && model() && row < model()->rowCount(rootIndex()))
        viewport()->update(visualRect(model()->index(row, 0, rootIndex())));
}

}  // namespace tamsora
