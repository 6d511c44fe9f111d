#pragma once
// The card surface: a box in a background colour with a 1 px outline, corner radius 16 and,
// when elevated, the panel shadows; the child sits inside the padding.

#include "shell/design/AppPalette.h"

#include <QFrame>
#include <QMargins>

class QVBoxLayout;

namespace tamsora {

class SurfaceCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kRadius = 16;

    explicit SurfaceCard(QMargins padding, QWidget* parent = nullptr);
    SurfaceCard(QWidget* child, QMargins padding, QWidget* parent = nullptr);

    // The column the child (or children) go into.
    QVBoxLayout* contentLayout() const { return layout_; }
    void setChild(QWidget* child);

    void setBackground(ColorRef color);  // default backgroundCard
    void setBorderColor(ColorRef color);  // default border
    void setElevated(bool elevated);  // the panel shadows
    bool isElevated() const { return elevated_; }
    QColor resolvedBackground() const { return background_.resolve(); }
    QColor resolvedBorder() const { return border_.resolve(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* layout_;
    ColorRef background_{&AppPalette::backgroundCard};
    ColorRef border_{&AppPalette::border};
    bool elevated_ = false;
};

}  // namespace tamsora
