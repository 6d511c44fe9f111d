#include "shell/design/Badges.h"

#include "shell/design/AppIcons.h"
#include "shell/design/AppTypography.h"
#include "shell/design/CurrentTheme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tamsora {

namespace {

constexpr int kChipPadH = 8;
constexpr int kChipPadV = 4;
constexpr int kChipIcon = 12;
constexpr int kChipGap = 4;

QFont chipFont() { return fontFor(AppTypography::labelSmall.withWeight(600)); }

}  // namespace

StatusChip::StatusChip(const QString& label, std::optional<char32_t> icon, ColorRef color, bool filled, QWidget* parent)
    : QWidget(parent), label_(label), icon_(icon), color_(std::move(color)), filled_(filled)
{
    setFont(chipFont());
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void StatusChip::setLabel(const QString& label)
{
    label_ = label;
    updateGeometry();
    update();
}

QColor StatusChip::backgroundColor() const
{
    const QColor c = color_.resolve();
    return filled_ ? c : withOpacity(c, 0.12);
}

QColor StatusChip::outlineColor() const
{
    const QColor c = color_.resolve();
    return filled_ ? QColor(Qt::transparent) : withOpacity(c, 0.24);
}

QColor StatusChip::contentColor() const
{
    const QColor c = color_.resolve();
    if (!filled_)
        return c;
    return estimateBrightness(c) == Brightness::dark ? QColor::fromRgba(0xFFFFFFFF) : QColor::fromRgba(0xFF1A1A1A);
}

QSize StatusChip::sizeHint() const
{
    const QFontMetricsF fm(font());
    const double text = fm.horizontalAdvance(label_);
    const int iconPart = icon_ ? kChipIcon + kChipGap : 0;
    const int lineHeight = static_cast<int>(AppTypography::labelSmall.lineHeight);
    return QSize(2 * kChipPadH + iconPart + static_cast<int>(std::ceil(text)) + 1, 2 * kChipPadV + lineHeight);
}

QSize StatusChip::minimumSizeHint() const
{
    const int iconPart = icon_ ? kChipIcon + kChipGap : 0;
    return QSize(2 * kChipPadH + iconPart + 12, sizeHint().height());
}

void StatusChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintOn(p);
}

void StatusChip::paintOn(QPainter& p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(outlineColor(), 1));
    p.setBrush(backgroundColor());
    p.drawRoundedRect(box, 8, 8);
    const QColor content = contentColor();
    double x = kChipPadH;
    if (icon_) {
        AppIcons::paint(p, QRectF(x, (height() - kChipIcon) / 2.0, kChipIcon, kChipIcon), *icon_, content,
                        layoutDirection() == Qt::RightToLeft);
        x += kChipIcon + kChipGap;
    }
    p.setPen(content);
    p.setFont(font());
    const QFontMetricsF fm(font());
    const double room = width() - x - kChipPadH;
    const QString shown = fm.elidedText(label_, Qt::ElideRight, std::max(1.0, room));
    const double baseline = (height() - fm.height()) / 2.0 + fm.ascent();
    p.drawText(QPointF(x, baseline), shown);
}

CountBadge::CountBadge(int count, int cap, QWidget* parent) : QWidget(parent), count_(count), cap_(cap)
{
    setFont(chipFont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

QString CountBadge::textFor(int count, int cap)
{
    return count <= 99 ? QString::number(count) : QString::number(cap) + QLatin1Char('+');
}

void CountBadge::setCount(int count)
{
    count_ = count;
    updateGeometry();
    update();
}

QSize CountBadge::sizeHint() const
{
    const QFontMetricsF fm(font());
    const int w = static_cast<int>(std::ceil(fm.horizontalAdvance(text()))) + 2 * 4;
    const int h = static_cast<int>(AppTypography::labelSmall.lineHeight) + 2 * 1;
    return QSize(std::max(16, w), h);
}

void CountBadge::paintEvent(QPaintEvent*)
{
    const AppPalette& pal = paletteOf();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.primary);
    const double r = height() / 2.0;
    p.drawRoundedRect(QRectF(rect()), r, r);
    p.setPen(pal.textOnAccent);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace tamsora
