#include "shell/design/RoundedSurface.h"

#include "shell/design/CurrentTheme.h"

#include <QPainter>

namespace tamsora {

void paintRoundedSurface(QPainter& painter, const QRectF& box, const QColor& fill, double radius, const QColor& border,
                         double borderWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    QRectF shape = box;
    if (border.isValid()) {
        const double inset = borderWidth / 2;
        shape.adjust(inset, inset, -inset, -inset);
        painter.setPen(QPen(border, borderWidth));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.drawRoundedRect(shape, radius, radius);
    painter.restore();
}

RoundedSurface::RoundedSurface(ColorRef fill, double radius, QWidget* parent)
    : QWidget(parent), fill_(std::move(fill)), radius_(radius)
{
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void RoundedSurface::setFill(ColorRef fill)
{
    fill_ = std::move(fill);
    update();
}

void RoundedSurface::setRadius(double radius)
{
    radius_ = radius;
    update();
}

void RoundedSurface::setBorder(ColorRef color, double width)
{
    border_ = std::move(color);
    borderWidth_ = width;
    update();
}

void RoundedSurface::paintEvent(QPaintEvent*)
{
    const AppPalette& palette = paletteOf(this);
    QPainter painter(this);
    paintRoundedSurface(painter, QRectF(rect()), fill_.resolve(palette), radius_, border_.resolve(palette),
                        borderWidth_);
}

}  // namespace tamsora
