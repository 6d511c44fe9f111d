/*
 * Builds a list row out of child widgets and can draw it onto another painter while the row itself
 * stays hidden; also builds the dialog that offers the item types as tiles. The constructor
 * creates and places the row's parts once, and showItem then swaps their content in place, so one
 * row can stand for many items. The selected state lives in selected_ and reaches the surface,
 * labels and chevron through restyle. A hidden row has to be given its content, margins and size
 * first, then layOut, then paintOn, because paintOn takes the parts' positions as it finds them.
 * In the picker a tile's tap goes through chooseItemType, which closes the dialog before it calls
 * back.
 */
#include "vault_ui/workspace/ItemListRow.h"

#include "core/catalog/ItemTypeCatalog.h"
#include "shell/design/AppIcons.h"
#include "shell/design/Badges.h"
#include "shell/design/ChoiceTile.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextLabel.h"
#include "vault_ui/workspace/ItemAvatar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tamsora {

namespace {

constexpr char32_t kChevron = icons::chevronRight;
constexpr char32_t kFavouriteChipIcon = icons::star;
constexpr char32_t kArchivedChipIcon = icons::archiveOutlined;

// The row's surface with its outline (1.0 in border, 1.4 in primary when selected).
class RowSurface final : public ClickableSurface {
public:
    using ClickableSurface::ClickableSurface;
    // A plain flag written by ItemListRow::restyle; changing it does not repaint, so the writer
    // has to call update() as well.
    bool selectedLook = false;

    void paintOn(QPainter& p) const override
    {
        // The base class paints the fill first, between save and restore, so that no clip, pen or
        // hint it leaves behind affects the outline drawn over it.
        p.save();
        ClickableSurface::paintOn(p);
        p.restore();
        const AppPalette& palette = paletteOf(this);
        // The radius of 12 has to match the one the row's constructor gives the surface, or the
        // outline would leave the edge of the fill at the corners.
        paintRoundedSurface(p, QRectF(rect()), QColor(), 12, selectedLook ? palette.primary : palette.border,
                            selectedLook ? 1.4 : 1.0);
    }
};

// The icon in onPrimaryContainer on a primaryContainer box with rounded corners of 12.
TintedIconBox::Look containerIconBox(int side, int iconSize)
{
    return {side, iconSize, 12, ColorRef(&AppPalette::onPrimaryContainer), ColorRef(&AppPalette::primaryContainer)};
}

// A type tile: its icon, its name in bold over "创建新的…项目", and a chevron.
ChoiceTile::Look itemTypeTileLook()
{
    ChoiceTile::Look look;
    look.iconBox = containerIconBox(32, 20);
    look.padding = QMargins(12, 12, 12, 12);
    look.textSpacing = 4;
    look.titleStyle = AppTypography::labelLarge.withWeight(700);
    look.chevron = true;
    return look;
}

}  // namespace

// selected_ already holds `selected` when the body runs, so the showItem call at the end sees no
// change of selection and skips its styling branch. That is why the constructor sets the surface's
// selection and calls restyle itself.
ItemListRow::ItemListRow(const ItemRecord& item, std::function<void()> onTap, bool selected, bool wideMargins,
                         QWidget* parent)
    : QWidget(parent), itemId_(item.id), selected_(selected)
{
    auto* outer = new QVBoxLayout(this);
    auto* surface = new RowSurface(this);
    surface_ = surface;
    surface_->setRadius(12);
    surface_->setFill(&AppPalette::backgroundCard, &AppPalette::primarySubtle);
    surface_->setMinimumHeight(72);
    outer->addWidget(surface_);
    // An empty onTap is allowed: the row that ItemRowDelegate paints with is created without one.
    connect(surface_, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });

    auto* row = new QHBoxLayout(surface_);
    row->setContentsMargins(16, 12, 16, 12);
    // The gaps differ from part to part (12, 8, 4 and the variable one between the chips), so the
    // layout adds none of its own.
    row->setSpacing(0);
    avatar_ = new ItemAvatar(item.icon, item.name, 40, item.fields, surface_);
    row->addWidget(avatar_, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    name_ = new TextLabel(item.name, AppTypography::labelLarge, surface_);
    subName_ = new TextLabel(item.subName, AppTypography::bodyMedium, surface_);
    for (TextLabel* label : {name_, subName_}) {
        // With an ignored width a long name does not widen the row: the column, the one part with
        // a stretch, gets what the avatar, chips and chevron leave over.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        ClickableSurface::passThrough(label);
        column->addWidget(label);
    }
    row->addLayout(column, 1);
    row->addSpacing(8);
    // Both chips are always there; the ones an item does not carry are hidden, and the gap
    // after "收藏" goes with it.
    favouriteChip_ = new StatusChip(QStringLiteral("收藏"), kFavouriteChipIcon, &AppPalette::warning, false, surface_);
    row->addWidget(favouriteChip_, 0, Qt::AlignVCenter);
    // Kept as a member because showItem changes its width; a gap made with addSpacing could not be
    // reached so directly later.
    favouriteGap_ = new QSpacerItem(4, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row->addSpacerItem(favouriteGap_);
    archivedChip_ =
        new StatusChip(QStringLiteral("归档"), kArchivedChipIcon, &AppPalette::textSecondary, false, surface_);
    row->addWidget(archivedChip_, 0, Qt::AlignVCenter);
    ClickableSurface::passThrough(favouriteChip_);
    ClickableSurface::passThrough(archivedChip_);
    row->addSpacing(4);
    chevron_ = new IconView(kChevron, 24, &AppPalette::textSecondary, surface_);
    ClickableSurface::passThrough(chevron_);
    row->addWidget(chevron_, 0, Qt::AlignVCenter);
    setWideMargins(wideMargins);
    surface_->setSelected(selected_, false);
    showItem(item, selected);
    restyle();
}

// Replaces the content without creating or deleting widgets. It does not place the parts for a
// hidden row, so a caller that is about to paint one has to call layOut afterwards.
void ItemListRow::showItem(const ItemRecord& item, bool selected)
{
    itemId_ = item.id;
    surface_->setAccessibleName(item.name);
    avatar_->setSubject(item.icon, item.name, item.fields);
    name_->setText(item.name);
    subName_->setText(item.subName);
    // The value 1 alone counts as set, here and for the archived chip below; any other number
    // hides the chip.
    const bool favourite = item.isFavorite == 1;
    // True when the chip's state is the opposite of what the item needs: hidden for a favourite,
    // or not hidden for another item. Between two items that agree, the gap and the layout are
    // left alone.
    if (favouriteChip_->isHidden() == favourite) {
        favouriteChip_->setVisible(favourite);
        favouriteGap_->changeSize(favourite ? 4 : 0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        // A layout does not notice that a spacer's size changed. Without this call it would go on
        // using the old gap from its cached sizes.
        surface_->layout()->invalidate();
    }
    archivedChip_->setVisible(item.archived == 1);
    if (selected != selected_) {
        selected_ = selected;
        surface_->setSelected(selected_, false);
        restyle();
    }
}

// The vertical margins are 4 in both cases, so a row is 8 higher than its surface, at least 72 + 8
// = 80. At a width of 400 the surface is 384 wide with wide margins and 400 without.
void ItemListRow::setWideMargins(bool wide)
{
    // The test of the top margin tells whether margins were ever set here. wideMargins_ starts as
    // false, so a first call with false would otherwise return early and leave the layout its
    // default margins.
    if (wide == wideMargins_ && layout()->contentsMargins().top() == 4)
        return;
    wideMargins_ = wide;
    layout()->setContentsMargins(wide ? 8 : 0, 4, wide ? 8 : 0, 4);
}

void ItemListRow::setPointerLook(bool hovered, bool pressed)
{
    surface_->setHovered(hovered);
    surface_->setDown(pressed);
}

// The outer layout goes first because it gives the surface its size, which the surface's own
// layout then divides among the parts.
void ItemListRow::layOut()
{
    // A hidden widget takes its new size without a resize event: each layout is set going.
    layout()->activate();
    surface_->layout()->activate();
}

void ItemListRow::paintOn(QPainter& p) const
{
    // As the widgets paint themselves, each on a painter of its own clipped to it.
    const auto paintPart = [&](const QWidget* part, const auto& paint) {
        // isHidden asks whether the part itself was hidden, as an unneeded chip is. isVisible
        // would be false for every part while the row is hidden, and nothing would be painted.
        if (part->isHidden())
            return;
        p.save();
        p.translate(part->mapTo(this, QPoint(0, 0)));
        // Intersecting keeps the clip the caller has set, so a part cannot paint outside the area
        // given to the row.
        p.setClipRect(QRect(QPoint(0, 0), part->size()), Qt::IntersectClip);
        // The parts share one painter, so pen, brush and hints go back to a plain start for each;
        // otherwise what the caller had set would show in them.
        p.setPen(QPen());
        p.setBrush(Qt::NoBrush);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
        p.setRenderHint(QPainter::TextAntialiasing);
        paint();
        p.restore();
    };
    // The surface comes first, since it fills the area the other parts are drawn on.
    paintPart(surface_, [&] { surface_->paintOn(p); });
    paintPart(avatar_, [&] { avatar_->paintOn(p); });
    paintPart(name_, [&] { name_->paintOn(p); });
    paintPart(subName_, [&] { subName_->paintOn(p); });
    paintPart(favouriteChip_, [&] { favouriteChip_->paintOn(p); });
    paintPart(archivedChip_, [&] { archivedChip_->paintOn(p); });
    paintPart(chevron_, [&] { chevron_->paintOn(p); });
}

// Goes by isHidden, so the answer is also right for a row that is not on screen.
QList<StatusChip*> ItemListRow::chips() const
{
    QList<StatusChip*> shown;
    for (StatusChip* chip : {favouriteChip_, archivedChip_})
        if (!chip->isHidden())
            shown.append(chip);
    return shown;
}

// Changes the selection of the row while it keeps its item; showItem handles the case where both
// may change.
void ItemListRow::setRowSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    surface_->setSelected(selected_);
    restyle();
}

// Brings the parts in line with selected_, so it has to run after each change of that field.
void ItemListRow::restyle()
{
    // The cast holds because the constructor puts nothing but a RowSurface into surface_.
    static_cast<RowSurface*>(surface_)->selectedLook = selected_;
    name_->setTextStyle(AppTypography::labelLarge.withWeight(selected_ ? 700 : 600));
    name_->setColor(selected_ ? ColorRef(&AppPalette::primary) : ColorRef(&AppPalette::textPrimary));
    subName_->setColor(selected_ ? ColorRef(&AppPalette::primary) : ColorRef(&AppPalette::textSecondary));
    chevron_->setColor(selected_ ? ColorRef(&AppPalette::primary) : ColorRef(&AppPalette::textSecondary));
    surface_->update();
}

ItemTypePicker::ItemTypePicker(std::function<void(const QString&)> onChosen, QWidget* context)
    : OverlayDialog(context, kMaxWidth, true), onChosen_(std::move(onChosen))
{
    setObjectName(QStringLiteral("ItemTypePicker"));
    setWindowTitle(QStringLiteral("添加项目"));
    setCardRadius(24);
    setCardPadding(QMargins(24, 24, 24, 24));
    QWidget* card = this->card();

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new TintedIconBox(0xEE3C, containerIconBox(40, 24), card), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(new TextLabel(QStringLiteral("添加项目"), AppTypography::titleSmall.withWeight(700),
                                    ColorRef(&AppPalette::textPrimary), card));
    auto* subtitle = new TextLabel(QStringLiteral("选择要创建的业务记录类型"), AppTypography::bodyMedium,
                                   ColorRef(&AppPalette::textSecondary), card);
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto* close = new IconButton(0xE16A, QStringLiteral("关闭"), &AppPalette::textSecondary, card);
    // Closing this way does not reach chooseItemType, so onChosen is not called.
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    contentLayout()->addLayout(header);
    contentLayout()->addSpacing(16);

    auto* scroll = new QScrollArea(card);
    QVBoxLayout* tiles = choiceTileColumn(scroll, QStringLiteral("itemTypeTiles"), QMargins(0, 0, 0, 0));
    QWidget* list = tiles->parentWidget();
    const ChoiceTile::Look look = itemTypeTileLook();
    for (const QString& key : ItemTypeCatalog::keys()) {
        const QString label = ItemTypeCatalog::labelOrKey(key);
        auto* tile = new ChoiceTile(ItemTypeCatalog::icon(key).value_or(0xE047), label,
                                    QStringLiteral("创建新的") + label + QStringLiteral("项目"), look, list);
        tile->setObjectName(QStringLiteral("itemTypeTile_") + key);
        // The key is captured by value, because the loop's reference is gone by the time a tile is
        // clicked.
        connect(tile, &QAbstractButton::clicked, this, [this, key] { chooseItemType(key); });
        tiles->addWidget(tile);
        // Tile and key are appended in the same step, so the same index in tiles() and tileKeys()
        // means the same type.
        tiles_.append(tile);
        keys_.append(key);
    }
    // Takes up the spare height below the last tile, so that a short list keeps its tiles together
    // at the top.
    tiles->addStretch(1);
    scroll->setWidget(list);
    contentLayout()->addWidget(scroll, 1);
}

// The stricter of two limits wins, and the fraction is cut off: a window 1001 high gives 700.7, so
// at most 700, or less if the base class allows less.
int ItemTypePicker::cardMaxHeightFor(int windowHeight) const
{
    return std::min(OverlayDialog::cardMaxHeightFor(windowHeight), static_cast<int>(windowHeight * 0.7));
}

void ItemTypePicker::chooseItemType(const QString& typeKey)
{
    // Copied to a local before closing: showItemTypePicker has the dialog deleted on close, so the
    // callback should not depend on a member once accept() has run.
    auto onChosen = onChosen_;
    accept();
    if (onChosen)
        onChosen(typeKey);
}

// Returns with the dialog open rather than waiting for a choice. The dialog deletes itself when it
// closes, so the returned pointer must not be used after that.
ItemTypePicker* showItemTypePicker(QWidget* context, std::function<void(const QString&)> onChosen)
{
    auto* picker = new ItemTypePicker(std::move(onChosen), context);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->open();
    return picker;
}

}  // namespace tamsora
