#pragma once
// The screen of an unlocked vault. It owns the vault's navigation state (which list, what
// the side panel shows) and nothing else, and lays itself out in one of three frames by the
// window's size class: compact (below 600), medium (600 to 839) and wide (840 and wider).
// Items come from ItemListState through the list page and the panels.

#include "shell/design/LayoutMetrics.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tamsora {

struct AppContext;
class ItemListState;

enum class PanelRoute { add, edit, detail };

// The navigation state. The operations keep the invariant: with no panel, no panel subject;
// with a panel, only that panel's subject.
struct WorkspaceState {
    int listFilter = 0;
    std::optional<qint64> selectedTagId;
    std::optional<PanelRoute> panelRoute;
    std::optional<QString> addItemType;
    std::optional<qint64> editItemId;
    std::optional<qint64> detailItemId;

    bool operator==(const WorkspaceState&) const = default;

    void openDetailPanel(qint64 itemId);
    void openEditPanel(qint64 itemId);
    void openAddPanel(const QString& itemType);
    void closePanel();
    void selectListFilter(int listFilter, std::optional<qint64> tagId);

    // The panel the state shows: add, edit with an id, detail with an id; else none.
    std::optional<PanelRoute> shownPanel() const;
};

// The compact top bar's subtitle: "收藏项目", "归档项目", "#<tag> 项目" or "项目列表".
QString compactViewSubtitle(int listFilter, std::optional<qint64> tagId, const ItemListState* items);

// The settings sheet is opened through one function, which the settings screens register.
void setSettingsSheetOpener(std::function<void(QWidget* context)> opener);
void openSettingsSheet(QWidget* context);

class VaultWorkspace : public QWidget {
    Q_OBJECT
public:
    // The context of the shell's navigator unless one is given.
    explicit VaultWorkspace(AppContext* context = nullptr, QWidget* parent = nullptr);

    const WorkspaceState& state() const { return state_; }
    AppContext* context() const { return context_; }
    ItemListState* itemListState() const;
    WindowSizeClass sizeClass() const;
    // The frame shown now (CompactMainLayout, MediumMainLayout or MainLayout).
    QWidget* frame() const;

    void openDetailPanel(qint64 itemId);
    void openEditPanel(qint64 itemId);
    void openAddPanel(const QString& itemType);
    void closePanel();
    void selectListFilter(int listFilter, std::optional<qint64> tagId = std::nullopt);

    // Locks the vault and goes back to the vault gate; signs the user out and goes to the
    // sign-in page.
    void lockAndLeave();
    void signOutAndLeave();

    // The workspace that holds `widget`, or null.
    static VaultWorkspace* enclosing(const QWidget* widget);

    // The desktop keys: Escape closes the side panel as a back request does, Ctrl+F puts the
    // focus in the shown list's search field, F5 refreshes the list as a pull does. They act
    // while the focus is in the workspace (or nowhere in its window), never under a dialog.
    // True when the key did something.
    bool closePanelByKey();
    bool focusSearchByKey();
    bool refreshByKey();

signals:
    void stateChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(const WorkspaceState& next);

    AppContext* context_;
    WorkspaceState state_;
    SizeClassBuilder* builder_;
};

// The panel for the state, with `close` as its close action, or null when none is open.
QWidget* buildWorkspacePanel(const WorkspaceState& state, std::function<void()> close);

}  // namespace tamsora
