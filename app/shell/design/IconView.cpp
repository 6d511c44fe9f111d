/*
 * Paints catalogue glyphs in a palette colour, as a passive icon or as a clickable button with a
 * state overlay. Colours are kept as ColorRef and resolved at each paint, so a theme change needs
 * only a repaint, which both constructors connect to. Setters store the new value and schedule an
 * update.
 */
#include "shell/design/IconView.h"

#include "shell/design/AppIcons.h"
#include "shell/design/CurrentTheme.h"

#include <QEnterEvent>
#include <QPainter>

namespace tamsora {

IconView::IconView(char32_t code, int size, ColorRef color, QWidget* parent)
    : QWidget(parent), code_(code), size_(size), color_(std::move(color))
{
    setFixedSize(size, size);
    // Clicks and hover pass through to the widget underneath, so an icon laid over a clickable
    // surface does not swallow them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void IconView::setCode(char32_t code)
{
    code_ = code;
    update();
}

void IconView::setColor(ColorRef color)
{
    color_ = std::move(color);
    update();
}

void IconView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintOn(p);
}

void IconView::paintOn(QPainter& p) const
{
    AppIcons::paint(p, rect(), code_, color_.resolve(), layoutDirection() == Qt::RightToLeft);
}

IconButton::IconButton(char32_t code, const QString& tooltip, ColorRef color, QWidget* parent)
    : QAbstractButton(parent), code_(code), color_(std::move(color))
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(box_, box_);
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void IconButton::setCode(char32_t code)
{
    code_ = code;
    update();
}

void IconButton::setColor(ColorRef color)
{
    color_ = std::move(color);
    update();
}

void IconButton::setSizes(int box, int glyph)
{
    box_ = box;
    glyph_ = glyph;
    setFixedSize(box_, box_);
    update();
}

void IconButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void IconButton::paintEvent(QPaintEvent*)
{
    const AppPalette& pal = paletteOf();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Keyboard focus shows the same overlay as hover; a press takes precedence over both, and a
    // disabled button shows none.
    if (isEnabled() && (hovered_ || isDown() || hasFocus())) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? pal.statePressed : pal.primarySubtle);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    QColor c = color_.resolve(pal);
    // Scales the colour's own alpha instead of replacing it: 0.5 becomes 0.19.
    if (!isEnabled())
        c = withOpacity(c, c.alphaF() * 0.38);
    // Centres the glyph in the box: 48 and 24 leave 12 on each side.
    const QRectF glyph((width() - glyph_) / 2.0, (height() - glyph_) / 2.0, glyph_, glyph_);
    AppIcons::paint(p, glyph, code_, c, layoutDirection() == Qt::RightToLeft);
}

}  // namespace tamsora
