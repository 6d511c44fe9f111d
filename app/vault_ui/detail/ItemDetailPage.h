#pragma once
// The read-only view of one item in the workspace's side panel: a header card (avatar, name,
// type and state chips, type badge), the fields in their saved order, the note, tags and
// times, and a menu with edit, favourite, change log, archive and delete.
//
// The page shows a copy of the item taken from ItemListState when it loads; it does not
// follow later changes of the list, except that it loads again after its own favourite or
// archive. Loading again updates the page in place: the scroll position stays, and a field
// row whose value did not change keeps its reveal state and is not opened again. A back
// request aimed at the page closes it. The actions that wait stop when the page is gone.

#include "core/items/ItemRecord.h"
#include "shell/design/AppPalette.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QMenu;
class QVBoxLayout;

namespace tamsora {

struct ConfirmOptions;
class FieldValueView;
class IconButton;
class ItemListState;
class StatusChip;
class SurfaceCard;
class TextLabel;

// A record time (whole seconds since 1970) in the machine's local time: "yyyy-MM-dd HH:mm".
QString formatUnixTime(qint64 seconds);

class ItemDetailPage : public QWidget {
    Q_OBJECT
public:
    enum class MenuAction { edit, favorite, changeLog, archive, deleteItem };

    struct MenuEntry {
        MenuAction action;
        QString label;
        char32_t icon;
        ColorRef iconColor;
        ColorRef labelColor;
    };

    // The menu's entries for the item shown (none: as for an item that is neither a
    // favourite nor archived).
    static QList<MenuEntry> menuEntriesFor(const std::optional<ItemRecord>& item);

    // `onClose` closes the side panel (the workspace's closePanel).
    ItemDetailPage(qint64 itemId, std::function<void()> onClose, QWidget* parent = nullptr);

    qint64 itemId() const { return itemId_; }
    bool isLoading() const { return loading_; }
    const std::optional<ItemRecord>& item() const { return item_; }
    const QList<FieldRecord>& fields() const { return fields_; }

    // Looks the item up again in ItemListState and shows it: the first time, or when it is no
    // longer held, by building the body; while it is shown, in place.
    void loadItemDetail();

    // The menu, built from the item shown now, popped up under the menu button.
    QMenu* openMenu();
    // Runs a menu entry's operation; the waiting ones run on by themselves.
    void chooseMenuAction(MenuAction action);

    // The menu operations. The waiting ones end when their call (and the read-back) ended,
    // or at once when the page went away meanwhile.
    void openEditFromDetail();
    void showItemHistory();
    QCoro::Task<void> toggleFavourite();
    QCoro::Task<void> toggleArchiveWithConfirm();
    QCoro::Task<void> deleteItemWithConfirm();

    // What the body shows now.
    IconButton* menuButton() const { return menuButton_; }
    TextLabel* notFoundLabel() const { return notFound_; }
    TextLabel* nameLabel() const { return name_; }
    const QList<StatusChip*>& headerChips() const { return chips_; }
    // The icon of the type chip (the first header chip), or none without an item.
    std::optional<char32_t> typeChipIcon() const { return chipIcon_; }
    // The badge's icon, or none when the item has no type.
    std::optional<char32_t> typeBadgeIcon() const { return badgeIcon_; }
    SurfaceCard* fieldCard() const { return fieldCard_; }
    const QList<FieldValueView*>& fieldViews() const { return fieldViews_; }
    TextLabel* remarkLabel() const { return remark_; }
    const QList<StatusChip*>& tagChips() const { return tagChips_; }
    QString createdText() const { return createdText_; }
    QString updatedText() const { return updatedText_; }

private:
    ItemListState* itemListState() const;
    // Awaits a favourite or archive change and tells how it went; after a success the page
    // loads again. `self` is taken before the call starts; nothing is touched when the page
    // went away meanwhile.
    QCoro::Task<void> finishFlagChange(QPointer<ItemDetailPage> self, QCoro::Task<bool> call, QString succeeded,
                                       QString failed);
    // Asks `question` (with "取消" as its no); the item list to change once the user said yes
    // and the page is still there, otherwise null.
    QCoro::Task<ItemListState*> confirmedItemList(ConfirmOptions question);
    void rebuild();
    void updateInPlace();
    void replaceCard(QWidget*& card, QWidget* next);
    QWidget* itemDetailContent();
    QWidget* headerCard(const ItemRecord& item);
    QWidget* fieldListCard();
    QWidget* notesAndTagsCard(const ItemRecord& item);
    QWidget* itemTypeBadge(const ItemRecord& item);
    void clearBodyRefs();

    qint64 itemId_;
    std::function<void()> onClose_;
    std::optional<ItemRecord> item_;
    QList<FieldRecord> fields_;
    bool loading_ = true;

    IconButton* menuButton_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QPointer<QWidget> content_;
    QVBoxLayout* cardsLayout_ = nullptr;  // of the item's cards, while an item is shown
    QWidget* headerCard_ = nullptr;
    QWidget* notesCard_ = nullptr;
    TextLabel* notFound_ = nullptr;
    TextLabel* name_ = nullptr;
    QList<StatusChip*> chips_;
    std::optional<char32_t> chipIcon_;
    std::optional<char32_t> badgeIcon_;
    SurfaceCard* fieldCard_ = nullptr;
    QList<FieldValueView*> fieldViews_;
    TextLabel* remark_ = nullptr;
    QList<StatusChip*> tagChips_;
    QString createdText_;
    QString updatedText_;
};

}  // namespace tamsora
