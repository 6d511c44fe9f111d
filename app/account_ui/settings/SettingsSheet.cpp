/*
 * Builds the modal settings sheet, works out where it sits and ties its life to the application
 * screen beneath it. openOver() keeps one sheet at a time in a function-local pointer; a tapped
 * tile on the home page builds its page and pushes it onto the sheet's own PageStack. Back
 * requests pop that stack and, once nothing is left to pop, end in closeSheet(). The same
 * closeSheet() runs from the header's button and when the watched screen is hidden or destroyed,
 * so it has to cope with a sheet in any of these states.
 */
#include "account_ui/settings/SettingsSheet.h"

#include "account_ui/settings/AppSettingsPages.h"
#include "account_ui/settings/SettingsParts.h"
#include "account_ui/settings/UserSettingsPage.h"
#include "account_ui/settings/VaultSettingsPage.h"
#include "core/state/AppContext.h"
#include "shell/design/AppIcons.h"
#include "shell/design/ChoiceTile.h"
#include "shell/design/ClickableSurface.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"
#include "shell/design/PageStack.h"
#include "shell/design/Settings.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tamsora {

namespace {

constexpr int kWideFrom = 600;
constexpr int kSheetRadius = 24;

// The one slot for the open sheet, returned by reference so that openOver() and closeSheet() can
// assign to it. As a QPointer it turns null by itself if the sheet is destroyed without
// closeSheet(), for example together with its parent.
QPointer<SettingsSheet>& openSheet()
{
    static QPointer<SettingsSheet> sheet;
    return sheet;
}

// The application screen that holds `widget`: the ancestor placed directly on a
// route stack (not on a page stack of a screen).
QWidget* routeScreenOf(QWidget* widget)
{
    // A PageStack is itself a QStackedWidget, so the second cast is needed: without it a page
    // inside a screen would be taken for the screen. The walk starts at `widget` itself and gives
    // null when no ancestor sits on a route stack.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        if (qobject_cast<QStackedWidget*>(parent) && !qobject_cast<PageStack*>(parent))
            return w;
    }
    return nullptr;
}

// The box of radius 12 on primarySubtle holding an icon (20, primary).
QWidget* settingsIconBox(char32_t icon, int side)
{
    return new TintedIconBox(icon, {.side = side,
                                    .iconSize = 20,
                                    .radius = 12,
                                    .iconColor = ColorRef(&AppPalette::primary),
                                    .fill = ColorRef(&AppPalette::primarySubtle)});
}

}  // namespace

const QList<SettingsEntry>& settingsEntries()
{
    // Built once, on the first call. The entries hold functions, not widgets, so each tap makes a
    // new page and no page state outlives its time on the stack.
    static const QList<SettingsEntry> entries{
        {QStringLiteral("用户"), QStringLiteral("账户信息、密码修改和登录设备"), icons::personOutlineRounded,
         [](AppContext* c) -> QWidget* { return new UserSettingsPage(c); }},
        {QStringLiteral("密码库"), QStringLiteral("同步、导入导出和保险库安全"), icons::vpnKeyOutlined,
         [](AppContext* c) -> QWidget* { return new VaultSettingsPage(c); }},
        {QStringLiteral("外观"), QStringLiteral("主题模式和显示偏好"), icons::paletteOutlined,
         [](AppContext* c) -> QWidget* { return new AppearanceSettingsPage(c); }},
        {QStringLiteral("系统"), QStringLiteral("桌面启动和系统集成"), icons::desktopWindowsOutlined,
         [](AppContext*) -> QWidget* { return new AutoStartPage; }},
        {QStringLiteral("关于"), QStringLiteral("版本、官网和法律条款"), icons::infoOutlineRounded,
         [](AppContext*) -> QWidget* { return new AboutPage; }},
    };
    return entries;
}

SheetPlacement settingsSheetPlacement(QSize available, int bottomInset)
{
    // Negative sizes and a negative inset count as 0, so the rectangle never gets a negative width
    // or height.
    const int width = std::max(0, available.width());
    const int height = std::max(0, available.height() - std::max(0, bottomInset));
    SheetPlacement placement;
    placement.wide = width >= kWideFrom;
    if (placement.wide) {
        // For an area of 1000 x 800 this gives w = min(936, 672) = 672 and h = min(736, 760) =
        // 736, placed at (164, 32).
        const int w = std::max(0, std::min(width - 64, 672));
        const int h = std::max(0, std::min(height - 64, 760));
        placement.rect = QRect((width - w) / 2, (height - h) / 2, w, h);
    } else {
        // For an area of 400 x 700, 92 % of the height is 644, capped to 640, so the sheet starts
        // at y = 60 and ends at the lower edge. The inset has already been taken off `height`,
        // which keeps the sheet above it.
        const int h = std::max(0, std::min(static_cast<int>(height * 0.92), 640));
        placement.rect = QRect(0, height - h, width, h);
    }
    return placement;
}

SettingsHeader::SettingsHeader(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 16, 12, 16);
    row->setSpacing(12);
    row->addWidget(settingsIconBox(icons::settingsOutlined, 40), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new TextLabel(QStringLiteral("设置"), AppTypography::titleMedium));
    auto* subtitle = new TextLabel(QStringLiteral("管理账户、保险库和应用偏好"), AppTypography::bodyMedium);
    subtitle->setMaxLines(1);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    close_ = new IconButton(icons::closeRounded, QStringLiteral("关闭"), ColorRef(&AppPalette::textSecondary));
    close_->setSizes(40, 22);
    row->addWidget(close_, 0, Qt::AlignVCenter);
    connect(close_, &QAbstractButton::clicked, this, &SettingsHeader::closeRequested);
}

SettingsEntryTile::SettingsEntryTile(const SettingsEntry& entry, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("settingsEntry:") + entry.title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* surface = new ClickableSurface;
    surface->setRadius(16);
    surface->setAccessibleName(entry.title);
    auto* row = new QHBoxLayout(surface);
    row->setContentsMargins(16, 14, 12, 14);
    row->setSpacing(16);
    row->addWidget(settingsIconBox(entry.icon, 48), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new TextLabel(entry.title, AppTypography::labelLarge);
    auto* description = new TextLabel(entry.description, AppTypography::bodyMedium);
    description->setWordWrap(true);
    description->setMaxLines(2);
    texts->addWidget(title_);
    texts->addWidget(description);
    row->addLayout(texts, 1);
    auto* chevron = new IconView(icons::chevronRightRounded, 20, ColorRef(&AppPalette::textTertiary));
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    // The labels and the chevron cover parts of the surface. They are made to pass input through
    // so that a press on them still counts as a click on the whole tile.
    for (QWidget* child :
         {static_cast<QWidget*>(title_), static_cast<QWidget*>(description), static_cast<QWidget*>(chevron)})
        ClickableSurface::passThrough(child);
    auto* card = new SurfaceCard(surface, QMargins());
    outer->addWidget(card);
    connect(surface, &QAbstractButton::clicked, this, &SettingsEntryTile::tap);
}

void SettingsEntryTile::tap()
{
    // Calling an empty std::function would throw, so a tile without an action ignores the tap.
    if (onTap_)
        onTap_();
}

SettingsHome::SettingsHome(AppContext* context, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SettingsHome"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(8);
    for (const SettingsEntry& entry : settingsEntries()) {
        // The lambda copies the page function and builds the page only when the tile is tapped.
        // pushPage() starts from this widget, which lives on the sheet's stack, so the new page
        // lands there.
        auto* tile =
            new SettingsEntryTile(entry, [this, context, build = entry.page] { pushPage(this, build(context)); });
        tiles_ << tile;
        list->addWidget(tile);
    }
    list->addStretch(1);
    outer->addWidget(scrollingBody(content));
}

// Without an appContext the navigator's current context is used; that can be null too, and the
// pages get it as it is.
SettingsSheet::SettingsSheet(QWidget* context, AppContext* appContext)
    : OverlayDialog(context, 672, true), context_(appContext ? appContext : appNavigatorKey().currentContext())
{
    setObjectName(QStringLiteral("SettingsSheet"));
    setWindowTitle(QStringLiteral("设置"));
    setCardRadius(kSheetRadius);
    setCardPadding(QMargins());
    setCardBackground(ColorRef(&AppPalette::backgroundCard));
    setCardClipsContent(true);
    header_ = new SettingsHeader;
    contentLayout()->addWidget(header_);
    contentLayout()->addWidget(new DividerLine(0));
    pages_ = new PageStack;
    pages_->push(new SettingsHome(context_));
    contentLayout()->addWidget(pages_, 1);
    connect(header_, &SettingsHeader::closeRequested, this, &SettingsSheet::closeSheet);

    // With no route screen around `context` there is nothing to follow, and the sheet closes only
    // on request.
    route_ = routeScreenOf(context);
    if (route_) {
        route_->installEventFilter(this);
        // Covers a screen that is deleted without a hide event reaching the filter first.
        connect(route_, &QObject::destroyed, this, &SettingsSheet::closeSheet);
    }
}

SettingsSheet::~SettingsSheet()
{
    if (route_)
        route_->removeEventFilter(this);
}

SettingsSheet* SettingsSheet::openOver(QWidget* context)
{
    // A second call returns the open sheet with its pages as they are; its `context` is ignored
    // and the sheet stays tied to the first screen.
    if (SettingsSheet* sheet = openSheet())
        return sheet;
    auto* sheet = new SettingsSheet(context);
    openSheet() = sheet;
    // Deletion is deferred because finished() is emitted from inside the dialog's own done().
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    sheet->open();
    return sheet;
}

SettingsSheet* SettingsSheet::current() { return openSheet(); }

void SettingsSheet::back()
{
    // A successful pop is the whole back action; a failed one means that the home page is showing.
    if (pages_->pop())
        return;
    closeSheet();
}

void SettingsSheet::closeSheet()
{
    // The slot is emptied first, since the object lives on until its deferred deletion: an
    // openOver() in between then makes a new sheet instead of returning this one. The comparison
    // keeps a sheet made outside openOver() from clearing another sheet's entry.
    if (openSheet() == this)
        openSheet() = nullptr;
    // done() emits finished(), which openOver() has connected to deleteLater(). A sheet that is
    // not visible skips the dialog result and schedules its deletion directly.
    if (isVisible())
        done(QDialog::Rejected);
    else
        deleteLater();
}

void SettingsSheet::reject()
{
    // While mayClose() is false the request is dropped. No loop arises from here, because
    // closeSheet() ends in done(), which does not call reject().
    if (mayClose())
        back();
}

QRect SettingsSheet::cardGeometryFor(QSize window, int) const
{
    const SheetPlacement placement = settingsSheetPlacement(window);
    // wide_ starts empty, and an empty optional differs from both true and false, so the first
    // call sets the corners in either layout. Later calls touch them only when the width crosses
    // the limit. The base class asks through a const method, hence the mutable field and the
    // const_cast.
    if (wide_ != placement.wide) {
        wide_ = placement.wide;
        // Square bottom corners where the sheet meets the window's edge.
        const_cast<SettingsSheet*>(this)->setCardTopCornersOnly(!placement.wide);
    }
    return placement.rect;
}

// A child of a hidden window also gets a Hide event, but its isHidden() stays false, since that
// reports only a widget hidden itself. A stacked widget hides the page it leaves, which makes
// isHidden() true; this tells the two cases apart.
bool SettingsSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Hidden by the navigator, not by its window going to the tray: taken off the
    // stack.
    if (watched == route_ && event->type() == QEvent::Hide && route_->isHidden())
        closeSheet();
    // The event is only observed, never swallowed, so the screen still handles its own hiding.
    return OverlayDialog::eventFilter(watched, event);
}

}  // namespace tamsora
