/*
 * Keeps the navigation state of an open vault as a plain value and drives the shown frame from it.
 * Opening or closing a panel and choosing a list work on a copy of the state, which apply()
 * stores, passes to the current frame and then announces through stateChanged. A frame built later
 * starts from the same stored state, so the chosen list and open panel carry over. Key presses
 * come in through an application-wide event filter and act on the state or on pages found among
 * the workspace's children.
 */
#include "vault_ui/workspace/VaultWorkspace.h"

#include "vault_ui/detail/ItemDetailPage.h"
#include "vault_ui/forms/AddItemPage.h"
#include "vault_ui/forms/EditItemPage.h"

#include "core/state/AppContext.h"
#include "core/state/ItemListState.h"
#include "core/state/SignOut.h"
#include "core/state/VaultLock.h"
#include "platform/Log.h"
#include "shell/design/PageFrame.h"
#include "shell/design/Panels.h"
#include "shell/design/TextLabel.h"
#include "vault_ui/workspace/ItemListPage.h"
#include "vault_ui/workspace/MainFrames.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tamsora {

// Clearing the other subjects keeps equal views equal under operator==: edit of item 5 followed by
// detail of item 9 leaves only the detail route and id 9.
void WorkspaceState::openDetailPanel(qint64 itemId)
{
    panelRoute = PanelRoute::detail;
    detailItemId = itemId;
    addItemType.reset();
    editItemId.reset();
}

void WorkspaceState::openEditPanel(qint64 itemId)
{
    panelRoute = PanelRoute::edit;
    editItemId = itemId;
    addItemType.reset();
    detailItemId.reset();
}

void WorkspaceState::openAddPanel(const QString& itemType)
{
    panelRoute = PanelRoute::add;
    addItemType = itemType;
    editItemId.reset();
    detailItemId.reset();
}

void WorkspaceState::closePanel()
{
    panelRoute.reset();
    addItemType.reset();
    editItemId.reset();
    detailItemId.reset();
}

// The tag is replaced even by an empty value, so going from a tag to another list drops it. An
// open panel closes even when the same list is chosen again.
void WorkspaceState::selectListFilter(int filter, std::optional<qint64> tagId)
{
    listFilter = filter;
    selectedTagId = tagId;
    closePanel();
}

// A route whose id is missing counts as no panel, which lets buildWorkspacePanel dereference the
// id without a check of its own. Add needs no subject, because a missing type becomes an empty
// string there.
std::optional<PanelRoute> WorkspaceState::shownPanel() const
{
    if (!panelRoute)
        return std::nullopt;
    switch (*panelRoute) {
    case PanelRoute::add:
        return PanelRoute::add;
    case PanelRoute::edit:
        return editItemId ? std::optional(PanelRoute::edit) : std::nullopt;
    case PanelRoute::detail:
        return detailItemId ? std::optional(PanelRoute::detail) : std::nullopt;
    }
    return std::nullopt;
}

QString compactViewSubtitle(int listFilter, std::optional<qint64> tagId, const ItemListState* items)
{
    if (listFilter == 1)
        return QStringLiteral("收藏项目");
    if (listFilter == 2)
        return QStringLiteral("归档项目");
    // The tag's name is looked up on each call. With filter 3, a null list or an id that is not
    // among the tags ends in the general subtitle.
    if (listFilter == 3 && tagId && items) {
        for (const TagRecord& tag : items->tags())
            if (tag.id == tagId)
                return QStringLiteral("#") + tag.name + QStringLiteral(" 项目");
    }
    return QStringLiteral("项目列表");
}

namespace {
// The function-local static is constructed on first use, so an opener can be registered at any
// point of start-up, whatever the order of static initialisation.
std::function<void(QWidget*)>& settingsSheetOpener()
{
    static std::function<void(QWidget*)> opener;
    return opener;
}
}  // namespace

void setSettingsSheetOpener(std::function<void(QWidget*)> opener) { settingsSheetOpener() = std::move(opener); }

void openSettingsSheet(QWidget* context)
{
    if (settingsSheetOpener())
        settingsSheetOpener()(context);
    else
        logDebug(QStringLiteral("设置页尚未注册"));
}

// The page is created with no parent passed here, so the caller has to place it in a widget tree
// or delete it.
QWidget* buildWorkspacePanel(const WorkspaceState& state, std::function<void()> close)
{
    const std::optional<PanelRoute> shown = state.shownPanel();
    if (!shown)
        return nullptr;
    switch (*shown) {
    case PanelRoute::add:
        return new AddItemPage(state.addItemType.value_or(QString()), std::move(close));
    case PanelRoute::edit:
        return new EditItemPage(*state.editItemId, std::move(close));
    case PanelRoute::detail:
        return new ItemDetailPage(*state.detailItemId, std::move(close));
    }
    return nullptr;
}

VaultWorkspace::VaultWorkspace(AppContext* context, QWidget* parent)
    : QWidget(parent), context_(context ? context : appNavigatorKey().currentContext())
{
    setObjectName(QStringLiteral("VaultWorkspace"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The callback reads state_ when it runs, not when it is created, so each frame it builds gets
    // the state of that moment.
    builder_ = new SizeClassBuilder(
        [this](WindowSizeClass size) -> QWidget* {
            switch (size) {
            case WindowSizeClass::xs:
            case WindowSizeClass::sm:
                return new CompactMainLayout(this, state_);
            case WindowSizeClass::md:
                return new MediumMainLayout(this, state_);
            case WindowSizeClass::lg:
            case WindowSizeClass::xl:
                break;
            }
            return new MainLayout(this, state_);
        },
        this);
    layout->addWidget(builder_);
    // The keys are watched before any control sees them: the focus may be in the list, in a
    // panel, or nowhere (after a panel closed).
    qApp->installEventFilter(this);
}

bool VaultWorkspace::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the events of the whole application. Qt hands a key to the native window
    // object before the widget, and the isWidgetType test turns that one away, which also makes
    // the cast below valid.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !isVisible())
        return QWidget::eventFilter(watched, event);
    auto* target = static_cast<QWidget*>(watched);
    // Only the key's first receiver counts (the focus widget, or the window when none has the
    // focus), not the parents it propagates to; and a key for a dialog, a menu or another
    // screen is theirs.
    QWidget* focused = window()->focusWidget();
    const bool first = focused ? target == focused : (target == window() || target == this);
    if (!first || !(target == this || isAncestorOf(target) || target == window()))
        return QWidget::eventFilter(watched, event);
    // When the target is the window itself, the walk never meets the workspace and ends at the
    // null parent.
    for (const QWidget* w = target; w && w != this; w = w->parentWidget())
        if (qobject_cast<const QDialog*>(w))
            return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Without the keypad flag, a keypad key counts as unmodified, while Shift+F5 still does not
    // refresh.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    bool handled = false;
    if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier)
        handled = closePanelByKey();
    else if (key->matches(QKeySequence::Find))
        handled = focusSearchByKey();
    else if (key->key() == Qt::Key_F5 && modifiers == Qt::NoModifier)
        handled = refreshByKey();
    // Returning true keeps the key from the focused widget. An Escape with no panel open is not
    // handled and goes on to it.
    return handled || QWidget::eventFilter(watched, event);
}

bool VaultWorkspace::closePanelByKey()
{
    if (!state_.shownPanel())
        return false;
    // A visible form is closed through its own runClose, not by changing the state here, and the
    // key counts as used whatever the form then does.
    for (ItemFormPage* form : findChildren<ItemFormPage*>())
        if (form->isVisible()) {
            form->runClose();
            return true;
        }
    closePanel();
    return true;
}

bool VaultWorkspace::focusSearchByKey()
{
    for (ItemListPage* list : findChildren<ItemListPage*>())
        if (list->isVisible() && list->searchField() && list->searchField()->isVisible()) {
            list->searchField()->setFocus(Qt::ShortcutFocusReason);
            // Selecting the old query lets the next typed character replace it.
            list->searchField()->selectAll();
            return true;
        }
    return false;
}

bool VaultWorkspace::refreshByKey()
{
    // The list under a panel (the compact frame keeps it) refreshes too.
    ItemListPage* shown = nullptr;
    // The first list is only a fallback that a visible one replaces: hidden A then visible B gives
    // B, visible A then hidden B keeps A.
    for (ItemListPage* list : findChildren<ItemListPage*>())
        if (!shown || list->isVisible())
            shown = list;
    if (!shown)
        return false;
    shown->refreshFromPull();
    return true;
}

ItemListState* VaultWorkspace::itemListState() const { return context_ ? context_->itemListState : nullptr; }
WindowSizeClass VaultWorkspace::sizeClass() const { return builder_->sizeClass(); }
QWidget* VaultWorkspace::frame() const { return builder_->content(); }

// The state is stored before the frame and the listeners hear of it, so state() already returns
// the new value to them. Nothing is compared, so applying an equal state notifies too.
void VaultWorkspace::apply(const WorkspaceState& next)
{
    state_ = next;
    if (auto* frame = qobject_cast<WorkspaceFrame*>(builder_->content()))
        frame->setState(state_);
    emit stateChanged();
}

void VaultWorkspace::openDetailPanel(qint64 itemId)
{
    WorkspaceState next = state_;
    next.openDetailPanel(itemId);
    apply(next);
}

void VaultWorkspace::openEditPanel(qint64 itemId)
{
    WorkspaceState next = state_;
    next.openEditPanel(itemId);
    apply(next);
}

void VaultWorkspace::openAddPanel(const QString& itemType)
{
    WorkspaceState next = state_;
    next.openAddPanel(itemType);
    apply(next);
}

void VaultWorkspace::closePanel()
{
    WorkspaceState next = state_;
    next.closePanel();
    apply(next);
}

void VaultWorkspace::selectListFilter(int listFilter, std::optional<qint64> tagId)
{
    WorkspaceState next = state_;
    next.selectListFilter(listFilter, tagId);
    apply(next);
}

void VaultWorkspace::lockAndLeave()
{
    // Locking is called before navigating, so a failed navigation is logged but does not stop the
    // lock.
    lockVault(context_);
    if (auto navigator = appNavigatorKey().navigator())
        if (auto failure = navigator->navigateAndClear(kVaultRoute))
            logError(QStringLiteral("返回保险库页面失败: ") + *failure);
}

void VaultWorkspace::signOutAndLeave()
{
    // The workspace goes with the route stack; it must still be shown to navigate.
    const QPointer<VaultWorkspace> self(this);
    // The predicate captures the guarded pointer instead of this, so it can still be called after
    // the workspace is deleted and then returns false.
    signOutFromSettings(context_, [self] { return !self.isNull(); });
}

// The search starts at the parent, so a workspace is not its own enclosing one, and a null widget
// gives null.
VaultWorkspace* VaultWorkspace::enclosing(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* workspace = qobject_cast<VaultWorkspace*>(w))
            return workspace;
    return nullptr;
}

}  // namespace tamsora
