#include "shell/design/SurfaceCard.h"

#include "shell/design/CurrentTheme.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/UiKit.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tamsora {

SurfaceCard::SurfaceCard(QMargins padding, QWidget* parent) : QFrame(parent), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(padding);
    layout_->setSpacing(0);
    setAttribute(Qt::WA_StyledBackground, false);
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

SurfaceCard::SurfaceCard(QWidget* child, QMargins padding, QWidget* parent) : SurfaceCard(padding, parent)
{
    setChild(child);
}

void SurfaceCard::setChild(QWidget* child)
{
    if (child)
        layout_->addWidget(child);
}

void SurfaceCard::setBackground(ColorRef color)
{
    background_ = std::move(color);
    update();
}

void SurfaceCard::setBorderColor(ColorRef color)
{
    border_ = std::move(color);
    update();
}

void SurfaceCard::setElevated(bool elevated)
{
    if (elevated == elevated_)
        return;
    elevated_ = elevated;
    applyCardShadows(this, elevated ? AppShadows::panel : 0.0);
}

void SurfaceCard::paintEvent(QPaintEvent*)
{
    const AppPalette& pal = paletteOf();
    QPainter p(this);
    paintRoundedSurface(p, QRectF(rect()), background_.resolve(pal), kRadius, border_.resolve(pal));
}

}  // namespace tamsora
