#pragma once
// The navigation of an open vault: brand header, the three lists, the settings entry and the
// tags that hold items, with their counts. `Sidebar` is the fixed 280-pixel column of the
// medium and wide frames (its tags collapse), `SidebarDrawer` the content of the compact
// frame's drawer (always lists its tags). Both follow ItemListState.

#include "core/items/ItemRecord.h"
#include "shell/design/OncePerTurn.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tamsora {

class ItemListState;
class SidebarNavItem;

// The tags that are listed: item_count above 0 (none counts as 0), in list order.
QList<TagRecord> tagsWithItems(const QList<TagRecord>& tags);
// "-" without a count, the number below 1000, else "999+".
QString tagCountText(const std::optional<qint64>& count);
// The exact count, or "-" without one.
QString tagCountTooltip(const std::optional<qint64>& count);

// Whether the sidebar's tags are expanded: one value for the whole run, never saved.
class TagsExpanded : public QObject {
    Q_OBJECT
public:
    bool value() const { return value_; }
    void setValue(bool value);

signals:
    void changed(bool value);

private:
    bool value_ = true;
};
TagsExpanded& tagsExpanded();

using SelectListAction = std::function<void(int listFilter, std::optional<qint64> tagId)>;

class SidebarContent : public QWidget {
    Q_OBJECT
public:
    enum class Form { sidebar, drawer };

    SidebarContent(Form form, ItemListState* items, int listFilter, std::optional<qint64> selectedTagId,
                   SelectListAction select, std::function<void()> openSettings, QWidget* parent = nullptr);

    // Follows the workspace's selection.
    void setSelection(int listFilter, std::optional<qint64> selectedTagId);

    // The entries as built now (tests and screenshots look at them).
    QList<SidebarNavItem*> listEntries() const { return entries_; }
    QList<SidebarNavItem*> tagRows() const { return tagRows_; }
    QString tagCountChipText() const;
    bool isLoadingRowShown() const;
    bool isTagAreaShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the tag rows show: the tags with items (id, name, count), or the loading row.
    struct ShownTags {
        QList<TagRecord> tags;
        bool loading = false;
        bool operator==(const ShownTags& other) const;
    };
    ShownTags shownTagsNow() const;
    void rebuildTags();
    void restyleSelection();

    Form form_;
    QPointer<ItemListState> items_;
    int listFilter_;
    std::optional<qint64> selectedTagId_;
    SelectListAction select_;
    std::function<void()> openSettings_;
    QList<SidebarNavItem*> entries_;
    QList<SidebarNavItem*> tagRows_;
    QList<std::optional<qint64>> tagRowIds_;
    QWidget* tagHeader_ = nullptr;
    class StatusChip* countChip_ = nullptr;
    class IconButton* collapse_ = nullptr;
    QWidget* tagArea_ = nullptr;
    QVBoxLayout* tagList_ = nullptr;
    QWidget* loadingRow_ = nullptr;
    ShownTags shownTags_;
    // Every change of the items notifies (each search keystroke too): the notifications of
    // one turn are taken once, and the rows are made again only when what they show changed.
    OncePerTurn tagUpdate_{this, [this] {
                               if (shownTagsNow() != shownTags_)
                                   rebuildTags();
                           }};
};

// The fixed column.
class Sidebar : public SidebarContent {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    Sidebar(ItemListState* items, int listFilter, std::optional<qint64> selectedTagId, SelectListAction select,
            std::function<void()> openSettings, QWidget* parent = nullptr);
};

// The drawer's content.
class SidebarDrawer : public SidebarContent {
    Q_OBJECT
public:
    SidebarDrawer(ItemListState* items, int listFilter, std::optional<qint64> selectedTagId, SelectListAction select,
                  std::function<void()> openSettings, QWidget* parent = nullptr);
};

}  // namespace tamsora
