#include "shell/design/CurrentTheme.h"

#include <QEasingCurve>
#include <QPointF>
#include <QVariantAnimation>

namespace tamsora {

const AppPalette& CurrentTheme::palette() const
{
    return palette_ ? *palette_ : AppPalette::forBrightness(brightness_);
}

void CurrentTheme::setTheme(Brightness brightness, std::optional<AppPalette> palette)
{
    if (animation_)
        animation_->stop();
    brightness_ = palette ? palette->brightness : brightness;
    palette_ = std::move(palette);
    emit changed();
}

bool CurrentTheme::isAnimating() const { return animation_ && animation_->state() == QAbstractAnimation::Running; }

void CurrentTheme::animateTo(const AppPalette& target, int durationMs)
{
    if (durationMs <= 0) {
        setPalette(target);
        return;
    }
    if (animation_)
        animation_->stop();
    from_ = palette();
    to_ = target;
    auto* animation = new QVariantAnimation(this);
    animation_ = animation;
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(durationMs);
    // The standard curve of the motion scale: cubic-bezier(0.2, 0, 0.2, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.2, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    animation->setEasingCurve(curve);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const AppPalette blended = lerpPalette(from_, &to_, v.toDouble());
        brightness_ = blended.brightness;
        palette_ = blended;
        emit changed();
    });
    connect(animation, &QVariantAnimation::finished, this, [this, animation] {
        if (animation_ != animation)
            return;
        brightness_ = to_.brightness;
        palette_ = to_;
        emit changed();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

CurrentTheme& currentTheme()
{
    static CurrentTheme* theme = new CurrentTheme;  // lives as long as the process
    return *theme;
}

const AppPalette& paletteOf(const QWidget*) { return currentTheme().palette(); }

void onThemeChange(QObject* owner, std::function<void()> apply)
{
    apply();
    QObject::connect(&currentTheme(), &CurrentTheme::changed, owner, std::move(apply));
}

}  // namespace tamsora
