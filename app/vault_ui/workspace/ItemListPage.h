#pragma once
// The list of the open vault's items: header with title and count, search (debounced, with
// pinyin initials through the state's search rule), category and sort bar, the rows with
// pull-to-refresh, and the floating add button. Filtering and sorting belong to ItemListState: the page copies
// the workspace's list filter and tag into it, sets the rest from its controls and shows
// its visible list through ItemListModel: the notifications of one turn of the event loop
// become one update of the rows, row by row, that keeps the scroll position and the
// selected row.

#include "core/items/ItemRecord.h"
#include "shell/design/OncePerTurn.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QAbstractScrollArea;
class QStackedLayout;
class QTimer;
class QVBoxLayout;
class QMouseEvent;
class QVariantAnimation;
class QWheelEvent;

namespace tamsora {

struct AppContext;
class ItemListModel;
class ItemListRow;
class ItemListState;
class ItemRowsView;
class PullRefreshIndicator;
class SectionHeader;
class TextLabel;

// The header's title and icon for the page's arguments.
struct ItemListViewTitle {
    QString title;
    char32_t icon;
};
ItemListViewTitle itemListViewTitle(int listFilter, std::optional<qint64> tagId, const ItemListState* items);

class ItemListPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchDebounceMs = 300;
    static constexpr int kOpenDetailDelayMs = 100;
    // Pull-to-refresh: the indicator settles this far below the page's top while the items
    // refresh; a pull (mouse wheel or trackpad upwards at the list's top, or a drag down)
    // of this many pixels starts the refresh.
    static constexpr int kRefreshDisplacement = 40;
    static constexpr int kPullToRefreshDistance = 80;
    // Movement of a press before it counts as a drag rather than a tap.
    static constexpr int kDragSlop = 8;
    // A wheel pull that stops short of the distance springs back after this pause.
    static constexpr int kWheelPullIdleMs = 300;
    static constexpr int kSearchRefocusDelayMs = 100;
    // The list's scroll position is kept under this key on the enclosing workspace, so
    // that a list made again in it (after a panel closed in the medium frame, or a change
    // of frame) comes back to where it was; a new workspace starts at the top.
    static constexpr const char* kScrollPositionKey = "password_items_scroll_position";

    ItemListPage(AppContext* context, int listFilter, std::optional<qint64> selectedTagId,
                 std::function<void(const QString& typeKey)> addAction, QWidget* parent = nullptr);
    ~ItemListPage() override;

    // New arguments from the frame; applied to ItemListState after the current turn.
    void setArguments(int listFilter, std::optional<qint64> selectedTagId);

    bool isLoading() const { return isLoading_; }
    // The state changed and the page has not taken it yet (it does once per turn).
    bool hasPendingUpdate() const { return pendingRebuild_.isPending(); }
    bool isFilterBarVisible() const { return filterBarVisible_; }
    std::optional<qint64> highlightedItemId() const;

    // What is shown now.
    QList<qint64> shownItemIds() const;
    int visibleCount() const;
    ItemListModel* listModel() const { return model_; }
    ItemRowsView* rowsView() const { return rowsView_; }
    // Where a row lies in the list area's viewport (empty for a row that is not there).
    QRect rowRect(int row) const;
    // The row widget that paints the rows, made to show `row` as it is painted.
    ItemListRow* paintedRow(int row) const;
    QString headerTitle() const;
    QString headerSubtitle() const;
    bool isEmptyTextShown() const;
    QLineEdit* searchField() const { return search_; }
    QComboBox* categoryBox() const { return category_; }
    QPushButton* sortButton() const { return sort_; }
    QPushButton* addButton() const { return add_; }
    QAbstractScrollArea* listArea() const;
    bool isRefreshing() const { return refreshing_; }
    double pullDistance() const { return pull_; }
    QWidget* refreshIndicator() const;

    // The controls' actions.
    void selectItemRow(qint64 itemId);
    // Up (-1) or down (1) from the selected row, or to the first row when none is selected.
    void moveSelection(int delta);
    // What Enter on the list does: opens the selected row.
    void openSelectedRow();
    void pickCategory(const QString& category);
    void pickSortOrder(const QString& order);
    void clearSearch();
    void showSortMenu();
    void openItemTypePicker();
    // What a completed pull does: refreshItems (not silent) with the indicator spinning;
    // nothing while a refresh from a pull still runs.
    void refreshFromPull();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ItemListState* state() const;
    void applyListFilters();
    void loadItemList();
    void rebuild();
    void syncRows();
    // `fade`: the selected fill moves over in the time a row animates (a tap, a key).
    void setHighlighted(std::optional<qint64> itemId, bool fade = false);
    void onItemListScroll(int offset);
    void setFilterBarVisible(bool visible);
    void placeAddButton();
    void setPull(double distance);
    void placeRefreshIndicator();
    bool isInPullArea(const QWidget* widget) const;
    bool listIsAtTop() const;
    bool handlePullWheel(QWheelEvent* event);
    bool handlePullMouse(QWidget* target, QMouseEvent* event);
    void keepSearchFocusAfterTap();
    void restoreScrollPosition(int attemptsLeft);
    bool isRowsView(const QObject* watched) const;

    AppContext* context_;
    QPointer<ItemListState> items_;
    int listFilter_;
    std::optional<qint64> selectedTagId_;
    std::function<void(const QString&)> addAction_;

    bool isLoading_ = true;
    bool filterBarVisible_ = true;
    double lastScrollOffset_ = 0;
    // The state's notifications of one turn make one rebuild.
    OncePerTurn pendingRebuild_;

    QStackedLayout* views_;
    QWidget* content_;
    SectionHeader* header_ = nullptr;
    QVBoxLayout* headerSlot_;
    QLineEdit* search_;
    QTimer* searchTimer_;
    QString pendingSearch_;
    QWidget* filterBar_;
    QVariantAnimation* filterBarAnimation_;
    QComboBox* category_;
    QWidget* categoryArrow_ = nullptr;
    QPushButton* sort_;
    ItemListModel* model_;
    ItemRowsView* rowsView_;
    TextLabel* emptyText_;
    QPushButton* add_;

    PullRefreshIndicator* refreshIndicator_;
    bool refreshing_ = false;
    double pull_ = 0;
    QTimer* wheelPullIdle_;
    std::optional<QPointF> dragStart_;
    bool dragging_ = false;
    QPointer<QWidget> dragTarget_;
    bool scrollRestored_ = false;
};

}  // namespace tamsora
