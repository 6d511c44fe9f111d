#include "shell/design/ClickableSurface.h"

#include "shell/design/CurrentTheme.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace tamsora {

namespace {

QColor mix(const QColor& a, const QColor& b, double t)
{
    auto ch = [t](int x, int y) { return qRound(x + (y - x) * t); };
    return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()), ch(a.alpha(), b.alpha()));
}

}  // namespace

ClickableSurface::ClickableSurface(QWidget* parent) : QAbstractButton(parent), animation_(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    animation_->setDuration(200);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        selection_ = v.toDouble();
        update();
    });
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void ClickableSurface::setRadius(double radius)
{
    radius_ = radius;
    update();
}

void ClickableSurface::setFill(ColorRef resting, ColorRef selected)
{
    resting_ = std::move(resting);
    selectedFill_ = std::move(selected);
    update();
}

void ClickableSurface::setSelected(bool selected, bool animate)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    animation_->stop();
    if (animate && isVisible()) {
        animation_->setStartValue(selection_);
        animation_->setEndValue(selected ? 1.0 : 0.0);
        animation_->start();
    } else {
        selection_ = selected ? 1.0 : 0.0;
        update();
    }
}

void ClickableSurface::showSelection(double progress)
{
    animation_->stop();
    selected_ = progress >= 0.5;
    selection_ = std::clamp(progress, 0.0, 1.0);
    update();
}

void ClickableSurface::setInteractive(bool interactive)
{
    interactive_ = interactive;
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(interactive ? Qt::TabFocus : Qt::NoFocus);
    update();
}

bool ClickableSurface::hitButton(const QPoint& pos) const { return interactive_ && QAbstractButton::hitButton(pos); }

void ClickableSurface::passThrough(QWidget* child) { child->setAttribute(Qt::WA_TransparentForMouseEvents); }

QSize ClickableSurface::sizeHint() const { return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint(); }

QSize ClickableSurface::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QAbstractButton::minimumSizeHint();
}

void ClickableSurface::setHovered(bool hovered)
{
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    update();
}

void ClickableSurface::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ClickableSurface::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ClickableSurface::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (isEnabled() && interactive_)
            click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ClickableSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintOn(p);
}

void ClickableSurface::paintOn(QPainter& p) const
{
    const AppPalette& pal = paletteOf();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF r(rect());
    const QColor fill = mix(resting_.resolve(pal), selectedFill_.resolve(pal), selection_);
    if (fill.alpha() > 0) {
        p.setBrush(fill);
        p.drawRoundedRect(r, radius_, radius_);
    }
    if (isEnabled() && interactive_) {
        QColor overlay;
        if (isDown())
            overlay = pal.statePressed;
        else if (hovered_ || hasFocus())
            overlay = pal.stateHover;
        if (overlay.isValid()) {
            p.setBrush(overlay);
            p.drawRoundedRect(r, radius_, radius_);
        }
    }
}

}  // namespace tamsora
