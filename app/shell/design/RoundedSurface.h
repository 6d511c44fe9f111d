#pragma once
// The rounded box many controls stand on: a fill, corners of one radius and, when asked, an
// outline. As a painter function for controls that paint more on top, and as a widget that
// paints it behind its children.

#include "shell/design/AppPalette.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace tamsora {

// Paints `box` antialiased in `fill` (none when invalid) with corners of `radius`. A valid
// `border` is stroked `borderWidth` wide inside the edge of `box`, so a box the size of its
// widget keeps the whole line. The painter's state is left as it was.
void paintRoundedSurface(QPainter& painter, const QRectF& box, const QColor& fill, double radius,
                         const QColor& border = QColor(), double borderWidth = 1);

// A widget painting the rounded surface over its whole rect, behind its children, in colours
// read from the palette at every paint and again after a theme change.
class RoundedSurface : public QWidget {
    Q_OBJECT
public:
    RoundedSurface(ColorRef fill, double radius, QWidget* parent = nullptr);

    void setFill(ColorRef fill);
    void setRadius(double radius);
    // A null colour: no outline.
    void setBorder(ColorRef color, double width = 1);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorRef fill_;
    double radius_;
    ColorRef border_;
    double borderWidth_ = 1;
};

}  // namespace tamsora
