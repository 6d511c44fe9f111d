/*
 * Shows one item as a scrolling column of cards (header, fields, notes with tags and times) and
 * runs the actions of its pop-up menu. The item is looked up by id in the shared list state after
 * the page is placed; later loads refresh the cards in place when they can and rebuild the body
 * otherwise. Members that point at labels, chips and cards own nothing and are reset whenever
 * their widgets are replaced. The actions are coroutines that may outlive the page, so after each
 * wait they test a QPointer before touching it. A successful favourite or archive change loads the
 * item again, while a successful delete closes the panel.
 */
#include "vault_ui/detail/ItemDetailPage.h"

#include "core/catalog/ItemTypeCatalog.h"
#include "core/service/ItemDetailActions.h"
#include "core/state/AppContext.h"
#include "core/state/ItemListState.h"
#include "shell/design/AppIcons.h"
#include "shell/design/BackRequest.h"
#include "shell/design/Badges.h"
#include "shell/design/ClickableSurface.h"
#include "shell/design/ConfirmDialog.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"
#include "shell/design/Panels.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/SectionHeader.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"
#include "shell/design/WrapLayout.h"
#include "vault_ui/fields/FieldValueView.h"
#include "vault_ui/history/ItemHistoryDialog.h"
#include "vault_ui/workspace/ItemAvatar.h"
#include "vault_ui/workspace/VaultWorkspace.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace tamsora {

using namespace Qt::StringLiterals;

namespace {

constexpr int kCardPadding = 20;
constexpr int kCardSpacing = 16;

// The small outlined box that shows the item type's icon at the end of the header.
class TypeBadge : public RoundedSurface {
public:
    static constexpr int kSize = 44;

    TypeBadge(char32_t icon, QWidget* parent) : RoundedSurface(&AppPalette::backgroundSunken, 10, parent)
    {
        setObjectName(u"itemTypeBadge"_s);
        setFixedSize(kSize, kSize);
        auto* view = new IconView(icon, 24, &AppPalette::primary, this);
        // Placed by hand instead of by a layout: (44 - 24) / 2 puts the icon 10 pixels from each
        // edge.
        view->setGeometry((kSize - 24) / 2, (kSize - 24) / 2, 24, 24);
        setBorder(&AppPalette::border);
    }
};

// One entry of the pop-up menu: the icon, then the label, each in its own colour.
class MenuRow : public ClickableSurface {
public:
    MenuRow(const ItemDetailPage::MenuEntry& entry, QWidget* parent) : ClickableSurface(parent)
    {
        setRadius(0);
        setMinimumHeight(44);
        setMinimumWidth(168);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 24, 10);
        row->setSpacing(12);
        auto* icon = new IconView(entry.icon, 20, entry.iconColor, this);
        auto* label = new TextLabel(entry.label, AppTypography::bodyLarge, entry.labelColor, this);
        passThrough(icon);
        passThrough(label);
        row->addWidget(icon);
        row->addWidget(label, 1);
        // The text is drawn by a child label, so the row itself needs a name for screen readers.
        setAccessibleName(entry.label);
    }
};

// The column must already have its layout when it comes here, because QScrollArea does not show a
// widget whose layout is added after setWidget. The scroll area then owns the column.
QScrollArea* scrollingColumn(QWidget* column, QWidget* parent)
{
    QScrollArea* scroll = makeScrollArea(parent);
    column->setAutoFillBackground(false);
    scroll->setWidget(column);
    return scroll;
}

// Pads with a zero: 7 gives "07", 12 stays "12".
QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

// Gives local time down to the minute, put together by hand so that the user's locale does not
// change the format. In a UTC zone both 0 and 59 give "1970-01-01 00:00".
QString formatUnixTime(qint64 seconds)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    const QDate d = t.date();
    const QTime c = t.time();
    return QString::number(d.year()) + u'-' + twoDigits(d.month()) + u'-' + twoDigits(d.day()) + u' '
           + twoDigits(c.hour()) + u':' + twoDigits(c.minute());
}

// Lists the entries in the order the menu shows them. Only label and icon follow the item's flags;
// the action is the same in both states, and the toggle methods work out the direction themselves.
// Without an item both flags count as off.
QList<ItemDetailPage::MenuEntry> ItemDetailPage::menuEntriesFor(const std::optional<ItemRecord>& item)
{
    const bool favourite = item && item->isFavorite == 1;
    const bool archived = item && item->archived == 1;
    const ColorRef primary(&AppPalette::primary);
    const ColorRef secondary(&AppPalette::textSecondary);
    const ColorRef text(&AppPalette::textPrimary);
    const ColorRef error(&AppPalette::error);
    return {
        {MenuAction::edit, u"编辑"_s, icons::edit, primary, text},
        {MenuAction::favorite, favourite ? u"取消收藏"_s : u"添加收藏"_s, favourite ? icons::star : icons::starBorder,
         primary, text},
        {MenuAction::changeLog, u"变更日志"_s, icons::history, secondary, text},
        {MenuAction::archive, archived ? u"取消归档"_s : u"归档"_s,
         archived ? icons::unarchive : icons::archiveOutlined, secondary, text},
        {MenuAction::deleteItem, u"删除"_s, icons::deleteOutline, error, error},
    };
}

ItemDetailPage::ItemDetailPage(qint64 itemId, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), itemId_(itemId), onClose_(std::move(onClose))
{
    setObjectName(u"ItemDetailPage"_s);
    menuButton_ = new IconButton(icons::moreVert, u"更多"_s, &AppPalette::textPrimary);
    connect(menuButton_, &QAbstractButton::clicked, this, [this] { openMenu(); });

    PageFrameOptions options;
    options.title = u"项目详情"_s;
    options.actions = {menuButton_};
    options.backAction = [this] {
        if (onClose_)
            onClose_();
    };
    auto* body = new QWidget;
    bodyLayout_ = new QVBoxLayout(body);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(body, options));
    // A back request aimed at the page (a system back action) closes the panel, never the
    // vault screen.
    handleBackRequests(this, [this] {
        if (onClose_)
            onClose_();
    });
    // Fills the body at once, so the page is not blank until the first look-up.
    rebuild();
    // The workspace places the page after making it; the item is looked up once it is in place.
    QTimer::singleShot(0, this, &ItemDetailPage::loadItemDetail);
}

// Prefers the list of the workspace around the page and falls back to the one in the app context.
// The result can be null, and every caller has to check it.
ItemListState* ItemDetailPage::itemListState() const
{
    if (VaultWorkspace* workspace = VaultWorkspace::enclosing(this))
        if (ItemListState* items = workspace->itemListState())
            return items;
    AppContext* context = appNavigatorKey().currentContext();
    return context ? context->itemListState : nullptr;
}

// Fetches the item again and picks the cheaper way to show it. A null list counts like an id that
// is not found: item_ becomes empty and the body says so.
void ItemDetailPage::loadItemDetail()
{
    const ItemListState* items = itemListState();
    const std::optional<ItemRecord> found = items ? items->getItemById(itemId_) : std::nullopt;
    // Updating in place needs an item both before and now, and cards on screen. cardsLayout_ is
    // null while the loading or not-found body is shown, so those cases take the full rebuild
    // below.
    if (found && item_ && !loading_ && cardsLayout_) {
        item_ = found;
        fields_ = found->fields;
        updateInPlace();
        return;
    }
    loading_ = true;
    item_ = found;
    fields_ = found ? found->fields : QList<FieldRecord>{};
    loading_ = false;
    rebuild();
}

// Needs item_ and cardsLayout_ set, and header and notes cards present, since both are replaced
// without a check.
void ItemDetailPage::updateInPlace()
{
    // The header and the notes hold nothing of their own and are made again; the field rows
    // take their new inputs, so that an unchanged value keeps its reveal state and is not
    // opened again.
    chips_.clear();
    chipIcon_.reset();
    badgeIcon_.reset();
    // notesAndTagsCard sets this only when there is a remark. Without the reset, a remark that has
    // been removed would leave it pointing at a label about to be deleted.
    remark_ = nullptr;
    // The card functions append to the chip lists, so old entries have to go first or they would
    // stay beside the new ones.
    tagChips_.clear();
    replaceCard(headerCard_, headerCard(*item_));
    // Rows are matched by position, so equal counts are enough: three fields before and three now
    // reuse the rows, while a fourth field makes the whole card anew.
    if (fieldCard_ && fieldViews_.size() == fields_.size()) {
        for (qsizetype i = 0; i < fields_.size(); ++i)
            fieldViews_[i]->setInputs(fields_[i]);
    } else {
        // The old card is remembered first because fieldListCard overwrites fieldCard_ and appends
        // to fieldViews_. When no fields are left, fieldCard_ stays null.
        QWidget* fields = fieldCard_;
        fieldViews_.clear();
        fieldCard_ = nullptr;
        QWidget* next = fields_.isEmpty() ? nullptr : fieldListCard();
        // Covers fields before and now, fields only now, and fields only before. A card that is
        // new goes in at index 1, between the header at 0 and the notes.
        if (fields && next)
            replaceCard(fields, next);
        else if (next)
            cardsLayout_->insertWidget(1, next);
        else if (fields)
            replaceCard(fields, nullptr);
    }
    replaceCard(notesCard_, notesAndTagsCard(*item_));
}

// Puts next in the old card's place, or just takes the card out when next is null. The pointer is
// passed by reference, so the caller's member refers to the new card afterwards; it must not be
// null on entry.
void ItemDetailPage::replaceCard(QWidget*& card, QWidget* next)
{
    // Later, not now: a field row of the old card may be the one whose wait ends here.
    if (next)
        cardsLayout_->replaceWidget(card, next);
    else
        cardsLayout_->removeWidget(card);
    // deleteLater waits for the event loop, and a widget taken out of a layout stays a visible
    // child of its parent, so the card is hidden right away.
    card->hide();
    card->deleteLater();
    card = next;
}

// Forgets the pointers without deleting anything; the widgets go with their body. The null
// cardsLayout_ also tells loadItemDetail that there are no cards to update.
void ItemDetailPage::clearBodyRefs()
{
    cardsLayout_ = nullptr;
    headerCard_ = nullptr;
    notesCard_ = nullptr;
    notFound_ = nullptr;
    name_ = nullptr;
    chips_.clear();
    chipIcon_.reset();
    badgeIcon_.reset();
    fieldCard_ = nullptr;
    fieldViews_.clear();
    remark_ = nullptr;
    tagChips_.clear();
    createdText_.clear();
    updatedText_.clear();
}

// The order matters: the references are cleared before the new body is made, because
// itemDetailContent and the card functions set them again. Clearing later would wipe the new ones.
void ItemDetailPage::rebuild()
{
    clearBodyRefs();
    if (content_) {
        // Later, not now: a field row of the old body may be the one whose wait ends here.
        bodyLayout_->removeWidget(content_);
        // The old body lives on until the event loop deletes it, so it is hidden to keep it from
        // showing under the new one.
        content_->hide();
        content_->deleteLater();
    }
    QWidget* next = loading_ ? new LoadingPanel : itemDetailContent();
    content_ = next;
    bodyLayout_->addWidget(next);
}

QWidget* ItemDetailPage::itemDetailContent()
{
    // Returns without setting cardsLayout_, so if a later load does find the item, the page is
    // rebuilt with cards.
    if (!item_) {
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        notFound_ = new TextLabel(u"未找到该项目"_s, AppTypography::bodyLarge, &AppPalette::textSecondary, holder);
        notFound_->setAlignment(Qt::AlignCenter);
        column->addWidget(notFound_, 0, Qt::AlignCenter);
        return holder;
    }
    auto* column = new QWidget;
    auto* list = new QVBoxLayout(column);
    // Room for the header card's shadow inside the scrolling area.
    list->setContentsMargins(6, 6, 6, 16);
    list->setSpacing(kCardSpacing);
    cardsLayout_ = list;
    headerCard_ = headerCard(*item_);
    list->addWidget(headerCard_);
    // An item without fields gets no card here. fieldListCard stores its own pointer in
    // fieldCard_, whereas the header and notes pointers are set in this method.
    if (!fields_.isEmpty())
        list->addWidget(fieldListCard());
    notesCard_ = notesAndTagsCard(*item_);
    list->addWidget(notesCard_);
    // Takes up spare height at the bottom, so short content stays at the top instead of spreading
    // out.
    list->addStretch(1);
    return scrollingColumn(column, nullptr);
}

// Builds a new header on each call and records its name label, chips and icon in the members. The
// chip list must be empty beforehand; the caller stores the returned card.
QWidget* ItemDetailPage::headerCard(const ItemRecord& item)
{
    auto* card = new SurfaceCard(QMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding));
    card->setObjectName(u"headerCard"_s);
    card->setElevated(true);
    auto* inner = new QWidget(card);
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(new ItemAvatar(item.icon, item.name, 56, item.fields, inner), 0, Qt::AlignTop);

    auto* text = new QWidget(inner);
    auto* textColumn = new QVBoxLayout(text);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(8);
    name_ = new TextLabel(item.name, AppTypography::titleMedium, text);
    name_->setMinimumWidth(0);
    textColumn->addWidget(name_);

    auto* chipRow = new QWidget(text);
    auto* chips = new WrapLayout(chipRow, 8, 8);
    const bool typed = !item.itemType.isEmpty();
    const QString typeLabel = typed ? ItemTypeCatalog::labelOrKey(item.itemType) : u"项目"_s;
    // Falls back to a general icon for an item without a type as well as for a type the catalog
    // has no icon for.
    const char32_t typeIcon =
        typed ? ItemTypeCatalog::icon(item.itemType).value_or(icons::categoryOutlined) : icons::categoryOutlined;
    chipIcon_ = typeIcon;
    chips_.append(new StatusChip(typeLabel, typeIcon, &AppPalette::primary, false, chipRow));
    if (item.isFavorite == 1)
        chips_.append(new StatusChip(u"已收藏"_s, icons::star, &AppPalette::warning, false, chipRow));
    if (item.archived == 1)
        chips_.append(new StatusChip(u"已归档"_s, icons::archiveOutlined, &AppPalette::textSecondary, false, chipRow));
    for (StatusChip* chip : std::as_const(chips_))
        chips->addWidget(chip);
    textColumn->addWidget(chipRow);
    row->addWidget(text, 1);

    if (QWidget* badge = itemTypeBadge(item))
        row->addWidget(badge, 0, Qt::AlignTop);
    card->setChild(inner);
    return card;
}

// An item without a type gets no badge, and badgeIcon_ then stays empty, as the caller reset it.
QWidget* ItemDetailPage::itemTypeBadge(const ItemRecord& item)
{
    if (item.itemType.isEmpty())
        return nullptr;
    badgeIcon_ = ItemTypeCatalog::icon(item.itemType).value_or(icons::category);
    // Made without a parent; it gets one when headerCard adds it to the row's layout.
    return new TypeBadge(*badgeIcon_, nullptr);
}

// Sets fieldCard_ and appends one view per field, so fieldViews_ must be empty before the call.
// View i then shows fields_[i], which updateInPlace relies on.
QWidget* ItemDetailPage::fieldListCard()
{
    auto* card = new SurfaceCard(QMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding));
    card->setObjectName(u"fieldListCard"_s);
    fieldCard_ = card;
    QVBoxLayout* column = card->contentLayout();
    column->addWidget(
        new SectionHeader(u"字段详情"_s, u"按保存顺序显示账号、安全和自定义字段"_s, icons::viewListOutlined, card));
    column->addSpacing(16);
    for (qsizetype i = 0; i < fields_.size(); ++i) {
        // The gap goes between rows only: three fields get two gaps.
        if (i > 0)
            column->addSpacing(12);
        // The stored value as it is: the row opens and masks what it shows.
        auto* view = new FieldValueView(fields_[i], card);
        fieldViews_.append(view);
        column->addWidget(view);
    }
    return card;
}

// The remark and the tag row appear only when they have content, and each brings its own gap above
// it, so a missing part leaves no hole. The times are always shown.
QWidget* ItemDetailPage::notesAndTagsCard(const ItemRecord& item)
{
    auto* card = new SurfaceCard(QMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding));
    card->setObjectName(u"notesAndTagsCard"_s);
    QVBoxLayout* column = card->contentLayout();
    column->addWidget(new SectionHeader(u"备注与标签"_s, u"项目说明、分类标签和时间信息"_s, icons::sellOutlined, card));
    if (!item.remark.isEmpty()) {
        column->addSpacing(16);
        remark_ = new TextLabel(item.remark, AppTypography::bodyLarge, card);
        remark_->setWordWrap(true);
        column->addWidget(remark_);
    }
    if (!item.tags.isEmpty()) {
        column->addSpacing(16);
        auto* tagRow = new QWidget(card);
        auto* tags = new WrapLayout(tagRow, 8, 8);
        for (const TagRecord& tag : item.tags) {
            auto* chip = new StatusChip(tag.name, std::nullopt, &AppPalette::primary, false, tagRow);
            tagChips_.append(chip);
            tags->addWidget(chip);
        }
        column->addWidget(tagRow);
    }
    column->addSpacing(16);
    // The texts are kept in members as well as shown in the labels, and clearBodyRefs empties them
    // with the rest.
    createdText_ = formatUnixTime(item.createdAt);
    updatedText_ = formatUnixTime(item.updatedAt);
    auto* times = new QWidget(card);
    auto* timeRow = new WrapLayout(times, 24, 4);
    const auto timeLine = [times](const QString& label, const QString& value) {
        auto* line = new QWidget(times);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(new TextLabel(label + u"："_s, AppTypography::bodyMedium.withWeight(600), line));
        row->addWidget(new TextLabel(value, AppTypography::bodyMedium, line));
        return line;
    };
    timeRow->addWidget(timeLine(u"创建"_s, createdText_));
    timeRow->addWidget(timeLine(u"修改"_s, updatedText_));
    column->addWidget(times);
    return card;
}

// Builds a fresh menu each time, so labels and icons match the current item, and returns without
// waiting for a choice.
QMenu* ItemDetailPage::openMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(u"itemDetailMenu"_s);
    // The menu deletes itself once closed, taking its rows and their connections along.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ItemDetailPage> self(this);
    for (const MenuEntry& entry : menuEntriesFor(item_)) {
        auto* action = new QWidgetAction(menu);
        auto* row = new MenuRow(entry, menu);
        row->setObjectName(u"menuEntry"_s);
        action->setDefaultWidget(row);
        menu->addAction(action);
        // Copied for the lambda, because entry refers into a temporary list that is gone by the
        // time the row is clicked.
        const MenuAction chosen = entry.action;
        // The menu closes before the action starts, so a dialog or a panel change does not open
        // underneath it. The page is tested afterwards, as it may have gone in the meantime.
        connect(row, &QAbstractButton::clicked, menu, [menu, self, chosen] {
            menu->close();
            if (self)
                self->chooseMenuAction(chosen);
        });
    }
    // The anchor is the button's lower right corner on the screen. Moving left by the menu's width
    // lines up the right edges: an anchor at x = 900 and a width of 168 put the menu at 732.
    const QPoint anchor = menuButton_->mapToGlobal(QPoint(menuButton_->width(), menuButton_->height()));
    menu->popup(anchor - QPoint(menu->sizeHint().width(), 0));
    return menu;
}

void ItemDetailPage::chooseMenuAction(MenuAction action)
{
    // The waiting operations are started and left to run; each checks the page after its waits.
    switch (action) {
    case MenuAction::edit:
        openEditFromDetail();
        break;
    case MenuAction::favorite:
        toggleFavourite();
        break;
    case MenuAction::changeLog:
        showItemHistory();
        break;
    case MenuAction::archive:
        toggleArchiveWithConfirm();
        break;
    case MenuAction::deleteItem:
        deleteItemWithConfirm();
        break;
    }
}

// Does nothing for an item that was not found or has no id, or when the page is not inside a
// workspace.
void ItemDetailPage::openEditFromDetail()
{
    if (!item_ || !item_->id)
        return;
    if (VaultWorkspace* workspace = VaultWorkspace::enclosing(this))
        workspace->openEditPanel(*item_->id);  // replaces this page
}

// Uses the page's own id, so it does not depend on the item having been found; the name is then
// just empty.
void ItemDetailPage::showItemHistory() { showItemHistoryDialog(this, itemId_, item_ ? item_->name : QString()); }

// Shared ending of the favourite and archive changes. The messages are taken by value because they
// must survive the wait inside the coroutine's frame, and self comes from the caller so that it
// was set before the call is awaited.
QCoro::Task<void> ItemDetailPage::finishFlagChange(QPointer<ItemDetailPage> self, QCoro::Task<bool> call,
                                                   QString succeeded, QString failed)
{
    const bool ok = co_await std::move(call);
    // From the wait up to this test the page may already be destroyed, so no member may be used in
    // between.
    if (!self)
        co_return;
    if (ok) {
        showToast(this, succeeded, ToastType::success);
        // Takes the new flag from the list state. This normally updates in place, so field values
        // the user has revealed stay revealed. After a failure the page is left as it was.
        loadItemDetail();
    } else {
        showToast(this, failed, ToastType::error);
    }
}

// Null covers three outcomes alike: the user declined, the page is gone, or there is no list.
// Callers must therefore stop on null without touching the page.
QCoro::Task<ItemListState*> ItemDetailPage::confirmedItemList(ConfirmOptions question)
{
    QPointer<ItemDetailPage> self(this);
    question.noLabel = u"取消"_s;
    auto ask = askConfirm(this, std::move(question));
    const bool yes = co_await std::move(ask);
    if (!yes || !self)
        co_return nullptr;
    // Looked up after the answer and not before, since the list could change while the dialog is
    // open.
    co_return itemListState();
}

QCoro::Task<void> ItemDetailPage::toggleFavourite()
{
    if (!item_ || !item_->id)
        co_return;
    ItemListState* items = itemListState();
    if (!items)
        co_return;
    QPointer<ItemDetailPage> self(this);
    // Remembered before the change, because a successful change replaces item_. For a favourite
    // item the call gets false and the message says that the mark was removed.
    const bool wasFavourite = item_->isFavorite == 1;
    auto call = setItemFavourite(*items, *item_->id, !wasFavourite);
    co_await finishFlagChange(self, std::move(call), wasFavourite ? u"取消收藏成功"_s : u"收藏成功"_s, u"收藏失败"_s);
}

QCoro::Task<void> ItemDetailPage::toggleArchiveWithConfirm()
{
    if (!item_ || !item_->id)
        co_return;
    // Copied before the dialog opens, as item_ may be loaded again while the user decides. The
    // change then does what the question announced, to the item it was asked about.
    const qint64 id = *item_->id;
    const bool wasArchived = item_->archived == 1;
    ConfirmOptions question;
    question.title = wasArchived ? u"确认取消归档"_s : u"确认归档"_s;
    question.text = wasArchived ? u"取消归档后该项目将重新显示在列表中，是否继续？"_s
                                : u"归档后该项目将不再显示在列表中，是否继续？"_s;
    question.yesLabel = wasArchived ? u"取消归档"_s : u"归档"_s;
    ItemListState* items = co_await confirmedItemList(std::move(question));
    if (!items)
        co_return;
    QPointer<ItemDetailPage> self(this);
    auto call = setItemArchived(*items, id, !wasArchived);
    co_await finishFlagChange(self, std::move(call), wasArchived ? u"取消归档成功"_s : u"归档成功"_s,
                              u"归档操作失败"_s);
}

QCoro::Task<void> ItemDetailPage::deleteItemWithConfirm()
{
    if (!item_ || !item_->id)
        co_return;
    // Taken before the first wait, while the page certainly exists, and tested once the deletion
    // has finished.
    QPointer<ItemDetailPage> self(this);
    const qint64 id = *item_->id;
    ConfirmOptions question;
    question.title = u"确认删除"_s;
    question.text = u"删除后无法恢复，是否继续？"_s;
    question.yesLabel = u"删除"_s;
    question.destructive = true;
    question.textAnswer = true;
    ItemListState* items = co_await confirmedItemList(std::move(question));
    if (!items)
        co_return;
    auto call = deleteItem(*items, id);
    const bool ok = co_await std::move(call);
    if (!self)
        co_return;
    // A failed deletion keeps the page open with the item still shown.
    if (!ok) {
        showToast(this, u"删除操作失败"_s, ToastType::error);
        co_return;
    }
    // The toast needs the page, so it comes before the panel is closed. The item is not loaded
    // again, since it no longer exists.
    showToast(this, u"删除成功"_s, ToastType::success);
    // Closing the panel destroys this page: nothing of it is touched afterwards.
    const std::function<void()> close = onClose_;
    // The local copy lives in the coroutine's frame. Calling onClose_ directly would destroy the
    // function object together with the page while it is still running.
    if (close)
        close();
}

}  // namespace tamsora
