/*
 * Builds the item list page and keeps it in step with the shared ItemListState. User choices
 * (search, category, sort order, tag) are written to the state, whose changed signal asks for a
 * rebuild() that copies the state back into the widgets and syncs the rows. Loading and refreshing
 * run as coroutines that hold page and state through QPointer, since either may go away during a
 * wait. An application-wide event filter adds pull-to-refresh, arrow keys in the search field and
 * the return of the focus to that field.
 */
#include "vault_ui/workspace/ItemListPage.h"

#include "core/catalog/ItemTypeCatalog.h"
#include "core/state/AppContext.h"
#include "core/state/ItemListState.h"
#include "core/state/UserState.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"
#include "shell/design/AppIcons.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/LayoutMetrics.h"
#include "shell/design/SectionHeader.h"
#include "shell/design/SnackBar.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"
#include "vault_ui/workspace/ItemListModel.h"
#include "vault_ui/workspace/ItemListRow.h"
#include "vault_ui/workspace/ItemRowsView.h"
#include "vault_ui/workspace/VaultWorkspace.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

namespace tamsora {

namespace {

constexpr char32_t kTagIcon = icons::tag;
constexpr char32_t kFavouritesIcon = icons::starOutline;
constexpr char32_t kArchivedIcon = icons::archiveOutlined;
constexpr char32_t kAllItemsIcon = icons::listAlt;
constexpr char32_t kSearchIcon = icons::search;
constexpr char32_t kClearIcon = icons::clear;
constexpr char32_t kAddIcon = icons::add;
constexpr char32_t kAllCategoriesIcon = icons::gridView;
constexpr char32_t kDropDownIcon = icons::keyboardArrowDownRounded;
constexpr int kFilterBarHeight = 64;
// Both are scroll bar units for onItemListScroll(): the least movement that counts as a direction,
// and the offset below which the filter bar is kept open.
constexpr int kScrollStep = 10;
constexpr int kScrollThreshold = 50;

class VerticalRule final : public QWidget {
public:
    explicit VerticalRule(QWidget* parent) : QWidget(parent) { setFixedSize(1, 32); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), paletteOf(this).divider);
    }
};

// Widgets that keep the keyboard focus when tapped, instead of handing it back to the search.
bool isTextInput(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
           || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

bool liesInDialog(const QWidget* widget)
{
    // parentWidget() also leads from a window to the widget that owns it, so a popup opened from
    // within a dialog counts as lying in it.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<const QDialog*>(w))
            return true;
    return false;
}

constexpr int kRefreshIndicatorSize = 40;
constexpr double kRefreshStrokeWidth = 2.5;

}  // namespace

// The round pull-to-refresh mark: while pulling, an arc that grows with the pull; while
// refreshing, a turning arc.
class PullRefreshIndicator final : public QWidget {
public:
    explicit PullRefreshIndicator(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("pullRefreshIndicator"));
        setFixedSize(kRefreshIndicatorSize, kRefreshIndicatorSize);
        // The mark floats over the list; presses have to go through it to the rows.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        spin_ = new QVariantAnimation(this);
        spin_->setStartValue(0.0);
        spin_->setEndValue(360.0);
        spin_->setDuration(1000);
        // Loops until stop(), one turn a second.
        spin_->setLoopCount(-1);
        connect(spin_, &QVariantAnimation::valueChanged, this, [this] { update(); });
        hide();
    }

    void setProgress(double progress)
    {
        // Pulling beyond the refresh distance no longer lengthens the arc.
        progress_ = std::clamp(progress, 0.0, 1.0);
        update();
    }

    void setRefreshing(bool refreshing)
    {
        refreshing_ = refreshing;
        if (refreshing)
            spin_->start();
        else
            spin_->stop();
        update();
    }
    bool isRefreshing() const { return refreshing_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppPalette& p = paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(QPen(p.border, 1));
        painter.setBrush(p.backgroundCard);
        painter.drawEllipse(disc);
        const QRectF ring = disc.adjusted(10, 10, -10, -10);
        QPen pen(p.primary, kRefreshStrokeWidth);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        if (refreshing_) {
            const double start = spin_->currentValue().toDouble();
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
            // The negated start makes the arc turn clockwise, and its 270 degrees leave a quarter
            // open so that the turning can be seen.
            painter.drawArc(ring, int(-start * 16), int(270 * 16));
        } else {
            painter.setOpacity(0.4 + 0.6 * progress_);
            // Starts at twelve o'clock and grows clockwise. Half a pull gives 0.5 * 300 = 150
            // degrees at opacity 0.7; a full pull stops at 300 degrees, so the ring does not
            // close.
            painter.drawArc(ring, 90 * 16, int(-progress_ * 300 * 16));
        }
    }

private:
    QVariantAnimation* spin_;
    double progress_ = 0;
    bool refreshing_ = false;
};

ItemListViewTitle itemListViewTitle(int listFilter, std::optional<qint64> tagId, const ItemListState* items)
{
    // A tag wins over the list filter. While the state does not list the tag, a general title
    // stands in, and a later rebuild() can put the name there.
    if (tagId) {
        if (items)
            for (const TagRecord& tag : items->tags())
                if (tag.id == tagId)
                    return {QStringLiteral("#") + tag.name, kTagIcon};
        return {QStringLiteral("#标签项目"), kTagIcon};
    }
    switch (listFilter) {
    case 1:
        return {QStringLiteral("收藏的项目"), kFavouritesIcon};
    case 2:
        return {QStringLiteral("归档的项目"), kArchivedIcon};
    case 3:
        return {QStringLiteral("#标签项目"), kTagIcon};
    default:
        return {QStringLiteral("全部项目"), kAllItemsIcon};
    }
}

// A null context, or one without list state, is accepted: items_ is then null, the list stays
// empty and the handlers that write to the state do nothing.
ItemListPage::ItemListPage(AppContext* context, int listFilter, std::optional<qint64> selectedTagId,
                           std::function<void(const QString&)> addAction, QWidget* parent)
    : QWidget(parent),
      context_(context),
      items_(context ? context->itemListState : nullptr),
      listFilter_(listFilter),
      selectedTagId_(selectedTagId),
      addAction_(std::move(addAction)),
      pendingRebuild_(this, [this] { rebuild(); })
{
    setObjectName(QStringLiteral("ItemListPage"));
    views_ = new QStackedLayout(this);

    // The loading view.
    auto* loading = new QWidget(this);
    loading->setObjectName(QStringLiteral("itemListLoading"));
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new CircularProgress(36, 3, &AppPalette::primary, loading), 0, Qt::AlignHCenter);
    loadingColumn->addSpacing(16);
    loadingColumn->addWidget(new TextLabel(QStringLiteral("正在加载数据..."), AppTypography::bodyMedium,
                                           ColorRef(&AppPalette::textSecondary), loading),
                             0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    // rebuild() selects the views by number, so the loading view must be added first (0) and the
    // content second (1).
    views_->addWidget(loading);

    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setSpacing(0);

    // Header.
    const bool compact = windowSizeFor(windowWidthOf(this)) <= WindowSizeClass::sm;
    auto* headerCard = new SurfaceCard(QMargins(16, compact ? 8 : 12, 16, compact ? 8 : 12), content_);
    headerCard->setObjectName(QStringLiteral("itemListHeader"));
    const ItemListViewTitle title = itemListViewTitle(listFilter_, selectedTagId_, items_);
    header_ = new SectionHeader(title.title, QStringLiteral("0 个项目"), title.icon, headerCard);
    headerCard->setChild(header_);
    headerSlot_ = column;
    // The card does not grow beyond its size hint, which leaves the spare height to the rows.
    headerCard->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column->addWidget(headerCard);
    column->addSpacing(12);

    // Search.
    auto* searchCard = new SurfaceCard(QMargins(), content_);
    searchCard->setBackground(&AppPalette::backgroundElevated);
    searchCard->setBorderColor(&AppPalette::border);
    auto* searchBox = new QWidget(searchCard);
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(12, 0, 0, 0);
    searchRow->setSpacing(8);
    searchRow->addWidget(new IconView(kSearchIcon, 20, &AppPalette::textSecondary, searchBox));
    search_ = new QLineEdit(searchBox);
    search_->setObjectName(QStringLiteral("itemSearchField"));
    search_->setPlaceholderText(QStringLiteral("在项目中查找"));
    search_->setFrame(false);
    search_->setMinimumHeight(44);
    search_->setFont(fontFor(AppTypography::bodyLarge));
    searchRow->addWidget(search_, 1);
    auto* clear = new IconButton(kClearIcon, QStringLiteral("清除"), &AppPalette::textSecondary, searchBox);
    clear->setObjectName(QStringLiteral("itemSearchClear"));
    clear->setSizes(44, 20);
    searchRow->addWidget(clear);
    searchCard->setChild(searchBox);
    searchCard->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column->addWidget(searchCard);
    onThemeChange(search_, [this] {
        const AppPalette& p = paletteOf(this);
        search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                                   .arg(cssColor(p.textPrimary)));
        // The style sheet above colours the typed text; the placeholder takes its colour from the
        // palette.
        QPalette pal = search_->palette();
        pal.setColor(QPalette::PlaceholderText, p.textTertiary);
        search_->setPalette(pal);
    });
    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(kSearchDebounceMs);
    // textEdited reports typing but not setText() or clear(), so text set by rebuild() or
    // clearSearch() starts no search. Each keystroke restarts the timer, and the search runs once
    // typing has paused for kSearchDebounceMs.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        pendingSearch_ = text;
        searchTimer_->start();
    });
    auto applySearch = [this] {
        if (!state())
            return;
        setHighlighted(std::nullopt);
        state()->setSearchText(pendingSearch_);
    };
    connect(searchTimer_, &QTimer::timeout, this, applySearch);
    connect(clear, &QAbstractButton::clicked, this, &ItemListPage::clearSearch);
    connect(search_, &QLineEdit::returnPressed, this, [this, applySearch] {
        // The keyboard's search action applies what is typed at once.
        if (searchTimer_->isActive()) {
            searchTimer_->stop();
            applySearch();
        }
    });

    // Category and sort.
    filterBar_ = new QWidget(content_);
    filterBar_->setObjectName(QStringLiteral("filterSortBar"));
    auto* barColumn = new QVBoxLayout(filterBar_);
    barColumn->setContentsMargins(0, 8, 0, 0);
    auto* barCard = new SurfaceCard(QMargins(12, 4, 12, 4), filterBar_);
    auto* bar = new QWidget(barCard);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(0);
    category_ = new QComboBox(bar);
    category_->setObjectName(QStringLiteral("categoryFilter"));
    category_->setFrame(false);
    category_->setIconSize(QSize(16, 16));
    category_->setFont(fontFor(AppTypography::labelMedium.withWeight(600)));
    category_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    category_->setMinimumContentsLength(4);
    barRow->addWidget(category_, 1);
    barRow->addSpacing(8);
    barRow->addWidget(new VerticalRule(bar), 0, Qt::AlignVCenter);
    barRow->addSpacing(4);
    sort_ = new QPushButton(bar);
    sort_->setObjectName(QStringLiteral("sortButton"));
    applyButtonStyle(sort_, [](const AppPalette& p) { return compactTextButtonStyle(p); });
    barRow->addWidget(sort_, 0, Qt::AlignVCenter);
    barCard->setChild(bar);
    barColumn->addWidget(barCard);
    filterBar_->setFixedHeight(kFilterBarHeight);
    column->addWidget(filterBar_);
    onThemeChange(category_, [this] {
        const AppPalette& p = paletteOf(this);
        // The icons are drawn in palette colours, so a theme change refills the whole box. The
        // index is kept across clear(); on the first fill it is -1 and becomes 0.
        const int current = category_->currentIndex();
        QSignalBlocker block(category_);
        category_->clear();
        // The first entry carries its own text as data, while the entries below show a label and
        // carry the type key. rebuild() looks up the state's filter in this data and
        // pickCategory() receives it.
        category_->addItem(AppIcons::icon(kAllCategoriesIcon, &AppPalette::primary), allCategoriesText(),
                           allCategoriesText());
        for (const QString& key : ItemTypeCatalog::keys())
            category_->addItem(AppIcons::icon(ItemTypeCatalog::iconOrGeneric(key), &AppPalette::primary),
                               ItemTypeCatalog::labelOrKey(key), key);
        category_->setCurrentIndex(std::max(0, current));
        category_->setStyleSheet(
            QStringLiteral("QComboBox { background: transparent; border: none; color: %1; padding: 4px 0; }"
                           "QComboBox::drop-down { border: none; width: 24px; }"
                           "QComboBox::down-arrow { image: none; }"
                           "QComboBox QAbstractItemView { background: %2; color: %1; selection-background-color: %3;"
                           " selection-color: %1; border: 1px solid %4; }")
                .arg(cssColor(p.textPrimary), cssColor(p.backgroundElevated), cssColor(p.primarySubtle),
                     cssColor(p.border)));
    });
    // The drop-down's own arrow, drawn over the combo box's end.
    auto* arrow = new IconView(kDropDownIcon, 20, &AppPalette::textSecondary, category_);
    // A click on the arrow must reach the combo box under it. The arrow is in no layout;
    // eventFilter() places it whenever the box is resized.
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    categoryArrow_ = arrow;
    // activated comes from a user's choice alone, so the setCurrentIndex() in rebuild() does not
    // write back to the state.
    connect(category_, &QComboBox::activated, this,
            [this](int index) { pickCategory(category_->itemData(index).toString()); });
    connect(sort_, &QPushButton::clicked, this, &ItemListPage::showSortMenu);

    filterBarAnimation_ = new QVariantAnimation(this);
    filterBarAnimation_->setDuration(300);
    {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.2, 0), QPointF(0.2, 1), QPointF(1, 1));
        filterBarAnimation_->setEasingCurve(curve);
    }
    // Animating the fixed height makes the layout move the rows along with the bar at every step.
    connect(filterBarAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { filterBar_->setFixedHeight(v.toInt()); });

    // The rows: 4 free above the first, 72 below the last (room for the add button).
    model_ = new ItemListModel(items_, this);
    rowsView_ = new ItemRowsView(4, 72, content_);
    rowsView_->setObjectName(QStringLiteral("itemListArea"));
    rowsView_->setStyleSheet(QStringLiteral("QAbstractItemView { background: transparent; }"));
    rowsView_->setModel(model_);
    // The row is turned into an id at once, because a later sync may give the row number to
    // another item.
    connect(rowsView_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            selectItemRow(model_->idAt(index.row()));
    });
    connect(rowsView_, &ItemRowsView::stepRequested, this, &ItemListPage::moveSelection);
    connect(rowsView_, &ItemRowsView::openRequested, this, &ItemListPage::openSelectedRow);
    column->addSpacing(8);
    column->addWidget(rowsView_, 1);
    emptyText_ = new TextLabel(QStringLiteral("暂无项目"), AppTypography::bodyLarge,
                               ColorRef(&AppPalette::textSecondary), content_);
    emptyText_->setObjectName(QStringLiteral("itemListEmpty"));
    emptyText_->setAlignment(Qt::AlignCenter);
    // The empty text takes the room the rows would; the cards above keep their own height.
    emptyText_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    column->addWidget(emptyText_, 1);
    emptyText_->hide();
    connect(rowsView_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ItemListPage::onItemListScroll);
    views_->addWidget(content_);

    // The floating add button.
    add_ = new QPushButton(QStringLiteral("添加项目"), this);
    add_->setObjectName(QStringLiteral("addItemButton"));
    add_->setIconSize(QSize(24, 24));
    applyButtonStyle(add_, [this](const AppPalette& p) {
        ButtonStyle style = primaryButtonStyle(p);
        style.background = p.primary;
        style.foreground = p.textOnAccent;
        style.radius = 16;
        style.minimumSize = QSize(0, 56);
        style.paddingHorizontal = 20;
        // The colour is part of the icon's picture, so the icon has to be made anew with each
        // style.
        add_->setIcon(AppIcons::icon(kAddIcon, p.textOnAccent));
        return style;
    });
    applyCardShadows(add_, AppShadows::raised);
    connect(add_, &QPushButton::clicked, this, &ItemListPage::openItemTypePicker);
    add_->hide();

    // Pull-to-refresh over the list, and the search field's hold on the focus: both read
    // presses and wheel turns before the widgets under them do.
    refreshIndicator_ = new PullRefreshIndicator(this);
    wheelPullIdle_ = new QTimer(this);
    wheelPullIdle_->setSingleShot(true);
    wheelPullIdle_->setInterval(kWheelPullIdleMs);
    // A wheel has no release event, so its pull ends after kWheelPullIdleMs without a turn. While
    // a refresh or a mouse drag is on, the distance belongs to that and is left alone.
    connect(wheelPullIdle_, &QTimer::timeout, this, [this] {
        if (!refreshing_ && !dragging_)
            setPull(0);
    });
    // Comes after the widgets are made, because eventFilter() dereferences them for events from
    // anywhere in the application. Qt drops the filter when this page is destroyed.
    qApp->installEventFilter(this);

    if (items_)
        connect(items_, &ItemListState::changed, this, [this] { pendingRebuild_.request(); });
    views_->setCurrentIndex(0);
    // Needs the widgets, the model and the timers made above; nothing before this line fills them
    // from the state.
    rebuild();
    // Loading starts on a later turn of the event loop, after the constructor has returned, and is
    // dropped if the page is destroyed before that.
    QTimer::singleShot(0, this, &ItemListPage::loadItemList);
}

ItemListPage::~ItemListPage() = default;

ItemListState* ItemListPage::state() const { return items_; }

void ItemListPage::setArguments(int listFilter, std::optional<qint64> selectedTagId)
{
    const bool filterChanged = listFilter != listFilter_;
    const bool tagChanged = selectedTagId != selectedTagId_;
    if (!filterChanged && !tagChanged)
        return;
    listFilter_ = listFilter;
    selectedTagId_ = selectedTagId;
    rebuild();
    // The title changes at once, the state one turn later. The lambda reads the members and not
    // the arguments, so after two quick calls both turns apply the latest values and the older
    // ones do not come back.
    QTimer::singleShot(0, this, [this, filterChanged, tagChanged] {
        if (!state())
            return;
        if (filterChanged)
            state()->setListFilter(listFilter_);
        if (tagChanged) {
            if (selectedTagId_)
                state()->selectTag(*selectedTagId_);
            else
                state()->clearSelectedTag();
        }
    });
}

// Writes filter and tag without comparing, unlike setArguments(): used after a load, when the
// state may still hold the choice of another page.
void ItemListPage::applyListFilters()
{
    if (!state())
        return;
    state()->setListFilter(listFilter_);
    if (selectedTagId_)
        state()->selectTag(*selectedTagId_);
    else
        state()->clearSelectedTag();
}

// Goes through the sources from near to far and stops at the first that has items: those already
// in the state, then the local cache, then the network. After a cache hit the network is still
// asked, in the background.
void ItemListPage::loadItemList()
{
    // The page is passed as a parameter, not captured: parameters are copied into the coroutine's
    // frame, while captures would vanish with the lambda object at the first wait.
    [](QPointer<ItemListPage> self) -> QCoro::Task<void> {
        ItemListState* items = self ? self->state() : nullptr;
        if (!items) {
            if (self) {
                self->isLoading_ = false;
                self->rebuild();
            }
            co_return;
        }
        QPointer<ItemListState> state(items);
        // Not awaited, so that the user's details do not hold up the list.
        if (UserState* user = self->context_ ? self->context_->userState : nullptr)
            user->fetchUserInfo();
        co_await state->loadTagsCache();
        // Page and state can both be destroyed during a wait, so they are checked after it and
        // before their next use.
        if (!self || !state)
            co_return;
        // Items already in memory are shown as they are; this path reads no cache and starts no
        // refresh of the items.
        if (!state->items().isEmpty()) {
            self->applyListFilters();
            self->isLoading_ = false;
            self->rebuild();
            co_return;
        }
        self->isLoading_ = true;
        self->rebuild();
        try {
            co_await state->loadDataCache();
            if (!self || !state)
                co_return;
            self->applyListFilters();
            if (!state->items().isEmpty()) {
                self->isLoading_ = false;
                self->rebuild();
                // The cached vault shows at once; the service's answer follows silently.
                [](QPointer<ItemListPage> page, QPointer<ItemListState> listState) -> QCoro::Task<void> {
                    try {
                        co_await listState->refreshItems(true);
                        if (page)
                            page->applyListFilters();
                    } catch (...) {
                        logError(QStringLiteral("后台网络更新失败: ") + errorText(std::current_exception()));
                        if (page)
                            showColoredSnackBar(page, QStringLiteral("网络更新失败"), ColorRef(&AppPalette::warning),
                                                2000);
                    }
                }(self, state);
                co_return;
            }
            // Reached with an empty cache only: there is nothing to show yet, so the loading view
            // stays until the service has answered.
            showSnackBar(self, QStringLiteral("正在从网络加载数据..."), 2000);
            try {
                co_await state->refreshItems(false);
                if (!self)
                    co_return;
                self->applyListFilters();
            } catch (...) {
                // A network failure is reported here and does not reach the outer handler, so
                // control goes on to the lines that end the loading view.
                if (self)
                    showSnackBar(self, QStringLiteral("网络加载失败: ") + errorText(std::current_exception()), 4000);
            }
            // Runs after success and failure alike: without it a failed load would leave the
            // progress ring turning instead of showing the empty list.
            if (self) {
                self->isLoading_ = false;
                self->rebuild();
            }
        } catch (...) {
            if (self) {
                showSnackBar(self, QStringLiteral("加载数据失败: ") + errorText(std::current_exception()), 4000);
                self->isLoading_ = false;
                self->rebuild();
            }
        }
    }(QPointer<ItemListPage>(this));
}

void ItemListPage::rebuild()
{
    // This run answers the requests made so far, so a rebuild still pending would only repeat it.
    pendingRebuild_.cancel();
    const ItemListViewTitle title = itemListViewTitle(listFilter_, selectedTagId_, state());
    header_->titleLabel()->setText(title.title);
    header_->iconView()->setCode(title.icon);
    // Must come before the subtitle, whose count is read from the model.
    syncRows();
    header_->subtitleLabel()->setText(QString::number(visibleCount()) + QStringLiteral(" 个项目"));
    if (state()) {
        const int index = category_->findData(state()->categoryFilter());
        QSignalBlocker block(category_);
        // A filter that is not in the box gives -1 and shows as the first entry, all categories.
        category_->setCurrentIndex(std::max(0, index));
        sort_->setText(state()->sortOrder());
        // A search text set elsewhere shows in the field, never over what is being typed.
        if (search_->text() != state()->searchText() && !searchTimer_->isActive()) {
            // Everything is checked again a turn later, because the user may have gone into the
            // field or begun to type by then.
            QTimer::singleShot(0, this, [this] {
                if (state() && !search_->hasFocus() && !searchTimer_->isActive())
                    search_->setText(state()->searchText());
            });
        }
    } else {
        sort_->setText(sortByUpdatedText());
    }
    // Relies on the order in which the constructor added the two views.
    views_->setCurrentIndex(isLoading_ ? 0 : 1);
    add_->setVisible(!isLoading_);
    if (!isLoading_)
        placeAddButton();
    // The kept scroll position is restored once per page; later rebuilds hold the place through
    // syncRows().
    if (!isLoading_ && !scrollRestored_)
        restoreScrollPosition(20);
}

void ItemListPage::restoreScrollPosition(int attemptsLeft)
{
    const VaultWorkspace* workspace = VaultWorkspace::enclosing(this);
    // The position lives as a property on the workspace, so it survives this page. A property not
    // yet set reads as 0, which ends the restoring at once.
    const int saved = workspace ? workspace->property(kScrollPositionKey).toInt() : 0;
    if (saved <= 0 || attemptsLeft <= 0) {
        scrollRestored_ = true;
        return;
    }
    // The list takes its height on a later turn: wait for the range to reach the kept position.
    QTimer::singleShot(0, this, [this, saved, attemptsLeft] {
        QScrollBar* bar = rowsView_->verticalScrollBar();
        // With 900 saved and a range that still ends at 0, this tries again on the next turn, up
        // to 20 times in all. The last try sets the value anyway, and the scroll bar limits it to
        // its maximum.
        if (bar->maximum() >= saved || attemptsLeft <= 1) {
            // Set before the value, so that onItemListScroll() keeps the position this very change
            // reports.
            scrollRestored_ = true;
            bar->setValue(saved);
            return;
        }
        restoreScrollPosition(attemptsLeft - 1);
    });
}

void ItemListPage::syncRows()
{
    // The row at the top stays where it is, wherever the change moved it to; at the list's
    // top the list stays at its top, so that a new first item shows.
    QScrollBar* bar = rowsView_->verticalScrollBar();
    int hiddenPart = 0;
    const int top = bar->value() > 0 ? rowsView_->topRow(&hiddenPart) : -1;
    // Remembered as an id, since row numbers do not survive the sync.
    const qint64 topId = top >= 0 ? model_->idAt(top) : 0;
    model_->sync();
    if (top >= 0) {
        const int row = model_->rowOf(topId);
        // If two items came in above row 5, its item is now in row 7, which is put at the top with
        // the same part hidden. A top item that has left the list leaves the scroll position to
        // the view.
        if (row >= 0 && row != top)
            rowsView_->placeTopRow(row, hiddenPart);
    }
    const bool empty = model_->rowCount() == 0;
    // One of the two is shown at a time; both stretch in the same layout and would otherwise share
    // the height.
    rowsView_->setVisible(!empty);
    emptyText_->setVisible(empty);
}

std::optional<qint64> ItemListPage::highlightedItemId() const { return model_->highlightedId(); }

void ItemListPage::setHighlighted(std::optional<qint64> itemId, bool fade)
{
    const std::optional<qint64> was = model_->highlightedId();
    // Choosing the highlighted item again changes nothing and starts no new fade.
    if (itemId == was)
        return;
    model_->setHighlightedId(itemId);
    if (fade) {
        const auto indexOf = [this](const std::optional<qint64>& id) {
            // An id without a row gives rowOf() -1, and index(-1) is invalid, just like the index
            // for no id.
            return id ? model_->index(model_->rowOf(*id)) : QModelIndex();
        };
        rowsView_->fadeSelection(indexOf(was), indexOf(itemId));
    }
}

int ItemListPage::visibleCount() const { return model_->rowCount(); }

QAbstractScrollArea* ItemListPage::listArea() const { return rowsView_; }

QRect ItemListPage::rowRect(int row) const
{
    return row >= 0 && row < model_->rowCount() ? rowsView_->visualRect(model_->index(row)) : QRect();
}

ItemListRow* ItemListPage::paintedRow(int row) const
{
    if (row < 0 || row >= model_->rowCount())
        return nullptr;
    QStyleOptionViewItem option;
    option.rect = rowRect(row);
    // The cast is unchecked: rowsView_ must have an ItemRowDelegate as its item delegate.
    auto* delegate = static_cast<ItemRowDelegate*>(rowsView_->itemDelegate());
    return delegate->rowFor(option, model_->index(row));
}

QList<qint64> ItemListPage::shownItemIds() const
{
    QList<qint64> ids;
    // Items without an id have distinct negative keys inside the model; callers see -1 for each of
    // them.
    for (const qint64 id : model_->ids())
        ids.append(id < 0 ? -1 : id);
    return ids;
}

QString ItemListPage::headerTitle() const { return header_->titleLabel()->text(); }
QString ItemListPage::headerSubtitle() const { return header_->subtitleLabel()->text(); }
bool ItemListPage::isEmptyTextShown() const { return !isLoading_ && model_->rowCount() == 0; }

void ItemListPage::selectItemRow(qint64 itemId)
{
    setHighlighted(itemId, true);
    QPointer<VaultWorkspace> workspace = VaultWorkspace::enclosing(this);
    // The highlight shows at once and the detail panel follows after kOpenDetailDelayMs. With this
    // page as context the call is dropped if the page goes first, and the pointer covers a
    // workspace that went away.
    QTimer::singleShot(kOpenDetailDelayMs, this, [workspace, itemId] {
        if (workspace)
            workspace->openDetailPanel(itemId);
    });
}

void ItemListPage::moveSelection(int delta)
{
    const int count = model_->rowCount();
    if (count == 0)
        return;
    const std::optional<qint64> current = model_->highlightedId();
    const int at = current ? model_->rowOf(*current) : -1;
    // With nothing highlighted, or a highlighted item outside the list, either direction starts at
    // row 0. At the ends the selection stays: of 5 rows, row 4 plus 1 is clamped to 4.
    const int row = at < 0 ? 0 : std::clamp(at + delta, 0, count - 1);
    setHighlighted(model_->idAt(row), true);
    rowsView_->scrollTo(model_->index(row));
}

void ItemListPage::openSelectedRow()
{
    const std::optional<qint64> current = model_->highlightedId();
    // The highlight is kept by id even when a filter hides its item, so the row has to be checked
    // before opening.
    if (current && model_->rowOf(*current) >= 0)
        selectItemRow(*current);
}

void ItemListPage::pickCategory(const QString& category)
{
    setHighlighted(std::nullopt);
    if (state())
        state()->setCategoryFilter(category);
}

void ItemListPage::pickSortOrder(const QString& order)
{
    // Picking the order already in force keeps the highlight and does not touch the state.
    if (!state() || order == state()->sortOrder())
        return;
    setHighlighted(std::nullopt);
    state()->setSortOrder(order);
}

void ItemListPage::clearSearch()
{
    // Stopped first, or a search still pending would put the old text back into the state after
    // the field was cleared.
    searchTimer_->stop();
    search_->clear();
    setHighlighted(std::nullopt);
    if (state())
        state()->setSearchText(QString());
    search_->setFocus();
}

void ItemListPage::showSortMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sortMenu"));
    // popup() returns while the menu is still open, so the menu lives on the heap and deletes
    // itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const AppPalette& p = paletteOf(this);
    menu->setStyleSheet(QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; }"
                                       "QMenu::item { min-height: 48px; padding: 0 24px; }"
                                       "QMenu::item:selected { background: %4; }")
                            .arg(cssColor(p.backgroundElevated), cssColor(p.textPrimary), cssColor(p.border),
                                 cssColor(p.primarySubtle)));
    menu->setFont(fontFor(AppTypography::bodyLarge));
    for (const QString& order : {sortByTitleText(), sortByCreatedText(), sortByUpdatedText()}) {
        QAction* action = menu->addAction(order);
        connect(action, &QAction::triggered, this, [this, order] { pickSortOrder(order); });
    }
    menu->popup(sort_->mapToGlobal(QPoint(0, 0)));
}

void ItemListPage::openItemTypePicker()
{
    // Copied so that the picker's callback does not depend on this page still being there; an
    // empty action is simply not called.
    auto add = addAction_;
    showItemTypePicker(this, [add](const QString& key) {
        if (add)
            add(key);
    });
}

void ItemListPage::onItemListScroll(int offset)
{
    // Scroll changes of a hidden page must not overwrite the kept position or move the filter bar.
    if (!isVisible())
        return;
    // Until the restoring is done, the bar's early values would replace the position that is about
    // to be restored.
    if (scrollRestored_)
        if (VaultWorkspace* workspace = VaultWorkspace::enclosing(this))
            workspace->setProperty(kScrollPositionKey, offset);
    const double o = offset;
    const double d = o - lastScrollOffset_;
    // Going from 60 to 75 moves by 15 past offset 50 and hides the bar; going from 200 to 185
    // shows it again, as does an offset below 50. Movement is measured from the previous signal,
    // so steps of 10 or less leave the bar as it is.
    if (d > kScrollStep && filterBarVisible_ && o > kScrollThreshold)
        setFilterBarVisible(false);
    else if ((d < -kScrollStep && !filterBarVisible_) || o < kScrollThreshold)
        setFilterBarVisible(true);
    lastScrollOffset_ = o;
}

void ItemListPage::setFilterBarVisible(bool visible)
{
    // onItemListScroll() asks for this on every change near the top; without the check each one
    // would restart the animation.
    if (visible == filterBarVisible_)
        return;
    filterBarVisible_ = visible;
    filterBarAnimation_->stop();
    // Starts from the present height, so that turning back halfway does not make the bar jump.
    filterBarAnimation_->setStartValue(filterBar_->height());
    filterBarAnimation_->setEndValue(visible ? kFilterBarHeight : 0);
    filterBarAnimation_->start();
}

void ItemListPage::placeAddButton()
{
    // The button floats outside the layouts, so its size and place are set by hand after each
    // rebuild and resize, and it is raised above the list.
    add_->adjustSize();
    add_->move(width() - add_->width() - 16, height() - add_->height() - 16);
    add_->raise();
}

void ItemListPage::resizeEvent(QResizeEvent* event)
{
    const bool compact = windowSizeFor(windowWidthOf(this)) <= WindowSizeClass::sm;
    // A little room above the header, so that its card does not sit on the window's edge.
    content_->layout()->setContentsMargins(compact ? 16 : 24, compact ? 8 : 16, compact ? 16 : 24, 0);
    placeAddButton();
    placeRefreshIndicator();
    QWidget::resizeEvent(event);
}

// Receives the events of every object in the application, so each case tests `watched` before
// acting. Returning true keeps the event from its target; returning false lets it go on.
bool ItemListPage::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == category_)
            categoryArrow_->move(category_->width() - 22, (category_->height() - 20) / 2);
        break;
    case QEvent::FocusOut:
        // Leaving the field with the Tab key has another reason and is respected.
        if (watched == search_ && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            keepSearchFocusAfterTap();
        break;
    case QEvent::KeyPress:
        // The search field keeps the focus, so up and down move the list's selection from it too.
        if (watched == search_) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                moveSelection(key == Qt::Key_Up ? -1 : 1);
                return true;
            }
        }
        break;
    case QEvent::FocusIn:
        if (watched == search_) {
            QTimer::singleShot(kSearchRefocusDelayMs, this, [this] {
                if (isVisible() && search_->hasFocus())
                    search_->setFocus(Qt::OtherFocusReason);
            });
        }
        break;
    case QEvent::Wheel:
        // Delivered to the rows first and passed up; the viewport sees each turn once.
        if (watched == rowsView_->viewport() || watched == emptyText_)
            return handlePullWheel(static_cast<QWheelEvent*>(event));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (watched->isWidgetType()) {
            auto* target = static_cast<QWidget*>(watched);
            if (isInPullArea(target))
                return handlePullMouse(target, static_cast<QMouseEvent*>(event));
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* ItemListPage::refreshIndicator() const { return refreshIndicator_; }

bool ItemListPage::isInPullArea(const QWidget* widget) const
{
    if (isLoading_ || !isVisible() || !widget)
        return false;
    const QWidget* viewport = rowsView_->viewport();
    // Widgets inside the viewport count as well, since a press on one of them can also begin a
    // pull.
    return widget == emptyText_ || widget == viewport || viewport->isAncestorOf(widget);
}

bool ItemListPage::listIsAtTop() const
{
    const QScrollBar* bar = rowsView_->verticalScrollBar();
    // With no items the rows are hidden, and the empty text can be pulled at any time.
    return !rowsView_->isVisible() || bar->value() <= bar->minimum();
}

bool ItemListPage::handlePullWheel(QWheelEvent* event)
{
    if (isLoading_ || refreshing_ || !isVisible())
        return false;
    // Upwards is positive; a mouse notch (120) pulls as far as a 40-pixel trackpad stroke.
    const double delta = !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y() / 3.0;
    // A pull begins with an upward turn at the top of the list. Once begun, downward turns are
    // taken too and shorten it until it is back at 0, after which the list scrolls again.
    if (pull_ <= 0 && (delta <= 0 || !listIsAtTop()))
        return false;
    setPull(std::max(0.0, pull_ + delta));
    event->accept();
    // A wheel pull refreshes as soon as the distance is reached; a mouse pull waits for the
    // release.
    if (pull_ >= kPullToRefreshDistance)
        refreshFromPull();
    else
        wheelPullIdle_->start();
    return true;
}

bool ItemListPage::handlePullMouse(QWidget* target, QMouseEvent* event)
{
    const QPointF at = event->globalPosition();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        dragging_ = false;
        dragStart_.reset();
        // Recorded only at the top of the list: a press made further down cannot turn into a pull,
        // even if the list reaches its top during the drag. The press itself goes on to the row.
        if (event->button() == Qt::LeftButton && !refreshing_ && listIsAtTop()) {
            dragStart_ = at;
            dragTarget_ = target;
        }
        return false;
    case QEvent::MouseMove: {
        if (!dragStart_ || !(event->buttons() & Qt::LeftButton))
            return false;
        const double down = at.y() - dragStart_->y();
        if (!dragging_) {
            // Small or mostly sideways movement is left to the list: 30 down and 40 across is no
            // pull. Once a pull has begun this is not asked again.
            if (down <= kDragSlop || std::abs(at.x() - dragStart_->x()) > down)
                return false;
            // From here on the press is a pull: the row under it is no longer pressed, so
            // letting go opens nothing.
            dragging_ = true;
            rowsView_->clearPress();
            if (auto* button = qobject_cast<QAbstractButton*>(dragTarget_.data()))
                button->setDown(false);
        }
        // The slop is taken off, so the mark starts from 0 and does not jump in.
        setPull(std::max(0.0, down - kDragSlop));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        dragStart_.reset();
        if (!dragging_)
            return false;
        dragging_ = false;
        if (auto* button = qobject_cast<QAbstractButton*>(dragTarget_.data()))
            button->setDown(false);
        dragTarget_.clear();
        if (pull_ >= kPullToRefreshDistance)
            refreshFromPull();
        else
            setPull(0);
        // Swallowed, so that the widget under the pointer does not take the release for a click.
        return true;
    }
    default:
        return false;
    }
}

void ItemListPage::setPull(double distance)
{
    pull_ = distance;
    refreshIndicator_->setProgress(pull_ / kPullToRefreshDistance);
    // During a refresh the mark stays visible whatever the distance.
    refreshIndicator_->setVisible(refreshing_ || pull_ > 0);
    placeRefreshIndicator();
}

void ItemListPage::placeRefreshIndicator()
{
    // Slides in from above the page and settles kRefreshDisplacement below its top.
    const double progress = refreshing_ ? 1.0 : std::min(1.0, pull_ / kPullToRefreshDistance);
    const int size = refreshIndicator_->height();
    // At progress 0 the mark lies at y = -size, just out of sight above the page; at 1 it lies at
    // y = kRefreshDisplacement.
    const int y = int(-size + progress * (kRefreshDisplacement + size));
    refreshIndicator_->move((width() - refreshIndicator_->width()) / 2, y);
    refreshIndicator_->raise();
}

void ItemListPage::refreshFromPull()
{
    // A wheel pull that has reached its distance must not be taken back by the idle timer.
    wheelPullIdle_->stop();
    if (refreshing_)
        return;
    if (!state()) {
        setPull(0);
        return;
    }
    refreshing_ = true;
    refreshIndicator_->setRefreshing(true);
    // Comes after refreshing_ is set, so the mark stands at its final place from the start,
    // however the pull ended.
    setPull(kPullToRefreshDistance);
    [](QPointer<ItemListPage> self, QPointer<ItemListState> state) -> QCoro::Task<void> {
        try {
            auto refresh = state->refreshItems(false);
            co_await std::move(refresh);
        } catch (...) {
            // A failure goes to the log; the lines below take the mark back either way.
            logError(QStringLiteral("刷新项目失败: ") + errorText(std::current_exception()));
        }
        if (!self)
            co_return;
        // Must be cleared before setPull(0), which would otherwise keep the mark visible and in
        // place.
        self->refreshing_ = false;
        self->refreshIndicator_->setRefreshing(false);
        self->setPull(0);
    }(QPointer<ItemListPage>(this), items_);
}

void ItemListPage::keepSearchFocusAfterTap()
{
    // A tap beside the search field leaves the focus in it: the widget the press gave the
    // focus to hands it back, unless it is another text input or lies in a dialog.
    QTimer::singleShot(0, this, [this] {
        // Checked a turn later, once the press has settled the focus. An open popup or modal
        // window keeps the keyboard for itself.
        if (!isVisible() || search_->hasFocus() || QApplication::activePopupWidget()
            || QApplication::activeModalWidget())
            return;
        QWidget* focused = QApplication::focusWidget();
        // When nothing has the focus the search takes it back; a focused widget in another window
        // is left alone.
        if (focused && (focused->window() != window() || isTextInput(focused) || liesInDialog(focused)))
            return;
        search_->setFocus(Qt::OtherFocusReason);
    });
}

void ItemListPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), paletteOf(this).backgroundBase);
}

}  // namespace tamsora
