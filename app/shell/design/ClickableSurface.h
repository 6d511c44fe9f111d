#pragma once
// A pressable surface that hosts a layout of child widgets: a rounded fill (animated between
// its resting and selected colours), the hover fill while the pointer is over it and the
// pressed fill while it is held. Children do not take the clicks unless they are controls.

#include "shell/design/AppPalette.h"

#include <QAbstractButton>

class QPainter;
class QVariantAnimation;

namespace tamsora {

class ClickableSurface : public QAbstractButton {
    Q_OBJECT
public:
    explicit ClickableSurface(QWidget* parent = nullptr);

    void setRadius(double radius);
    void setFill(ColorRef resting, ColorRef selected);
    void setSelected(bool selected, bool animate = true);
    bool isSelected() const { return selected_; }
    // The fill part way from the resting (0) to the selected colour (1), without animating:
    // for a view that paints the surface for rows of its own and animates them itself.
    void showSelection(double progress);
    bool isHovered() const { return hovered_; }
    // The hover fill without the pointer over the surface, for a view that paints the
    // surface in place of rows under the pointer.
    void setHovered(bool hovered);
    // A surface without an action: no hover or pressed fill, and clicks are not taken.
    void setInteractive(bool interactive);
    bool isInteractive() const { return interactive_; }

    // Makes a decorative child transparent for the pointer, so the surface gets the click.
    static void passThrough(QWidget* child);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What paintEvent paints, onto a painter whose origin is the widget's top left: for a
    // view that paints the widget for many rows of its own.
    virtual void paintOn(QPainter& p) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    double radius_ = 0;
    ColorRef resting_{Qt::transparent};
    ColorRef selectedFill_{Qt::transparent};
    bool selected_ = false;
    bool hovered_ = false;
    bool interactive_ = true;
    double selection_ = 0;  // 0 resting .. 1 selected
    QVariantAnimation* animation_;
};

}  // namespace tamsora
