#pragma once
// One item of the list (avatar, name and sub-name, favourite and archived chips, chevron),
// and the dialog that chooses the type of a new item.

#include "core/items/ItemRecord.h"
#include "shell/design/ClickableSurface.h"
#include "shell/design/OverlayDialog.h"

#include <QDialog>

#include <functional>

class QSpacerItem;

namespace tamsora {

class ItemAvatar;
class StatusChip;
class TextLabel;

class ItemListRow : public QWidget {
    Q_OBJECT
public:
    ItemListRow(const ItemRecord& item, std::function<void()> onTap, bool selected, bool wideMargins,
                QWidget* parent = nullptr);

    // Shows another item: the item list paints all its rows with one row widget.
    void showItem(const ItemRecord& item, bool selected);
    // The outer margins of the medium and wider size classes (8 left and right), or none.
    void setWideMargins(bool wide);
    // The pointer's look on the surface: over it, or pressing it.
    void setPointerLook(bool hovered, bool pressed);

    std::optional<qint64> itemId() const { return itemId_; }
    void setRowSelected(bool selected);
    bool isRowSelected() const { return selected_; }

    ClickableSurface* surface() const { return surface_; }
    TextLabel* nameLabel() const { return name_; }
    TextLabel* subNameLabel() const { return subName_; }
    // Places the parts for the row's size now, also while the row is hidden.
    void layOut();
    // Paints the row as its widgets paint themselves, onto a painter whose origin is the
    // row's top left: the item list paints all its rows so.
    void paintOn(QPainter& p) const;

    // The chips shown, "收藏" first.
    QList<StatusChip*> chips() const;
    ItemAvatar* avatar() const { return avatar_; }

private:
    void restyle();

    std::optional<qint64> itemId_;
    bool selected_;
    bool wideMargins_ = false;
    ClickableSurface* surface_;
    ItemAvatar* avatar_;
    TextLabel* name_;
    TextLabel* subName_;
    class IconView* chevron_;
    StatusChip* favouriteChip_;
    StatusChip* archivedChip_;
    QSpacerItem* favouriteGap_;
};

// Drawn inside the window over a scrim (a separate window would need a compositor for its
// rounded corners); a tap on the scrim closes it.
class ItemTypePicker : public OverlayDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 400;

    // At most 400 wide and 0.7 x the window's height high.
    ItemTypePicker(std::function<void(const QString& typeKey)> onChosen, QWidget* context);

    QList<QAbstractButton*> tiles() const { return tiles_; }
    QStringList tileKeys() const { return keys_; }
    // Closes the dialog, then hands the key to the add action.
    void chooseItemType(const QString& typeKey);

    int cardMaxHeightFor(int windowHeight) const override;

private:
    std::function<void(const QString&)> onChosen_;
    QList<QAbstractButton*> tiles_;
    QStringList keys_;
};

// Opens the picker over the window of `context`; the chosen type goes to `onChosen`.
ItemTypePicker* showItemTypePicker(QWidget* context, std::function<void(const QString& typeKey)> onChosen);

}  // namespace tamsora
