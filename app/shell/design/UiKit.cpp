#include "shell/design/UiKit.h"

#include "shell/design/CurrentTheme.h"
#include "shell/design/TextField.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextCursor>
#include <QVariantAnimation>

#include <algorithm>

#include <cmath>

namespace tamsora {

namespace {

// Source-over of `top` on `bottom`.
QColor composite(const QColor& bottom, const QColor& top)
{
    if (!top.isValid() || top.alpha() == 0)
        return bottom;
    if (!bottom.isValid() || bottom.alpha() == 0)
        return top;
    const double ta = top.alphaF();
    const double ba = bottom.alphaF();
    const double a = ta + ba * (1 - ta);
    auto ch = [&](double t, double b) { return (t * ta + b * ba * (1 - ta)) / a; };
    QColor out;
    out.setRgbF(ch(top.redF(), bottom.redF()), ch(top.greenF(), bottom.greenF()), ch(top.blueF(), bottom.blueF()), a);
    return out;
}

QString fontRules(const TextStyle& style)
{
    return QStringLiteral("font-family: \"%1\"; font-size: %2px; font-weight: %3;")
        .arg(uiFontFamilies().first())
        .arg(qRound(style.size))
        .arg(style.weight);
}

}  // namespace

QString ButtonStyle::styleSheet() const
{
    const int ow = outline.isValid() ? static_cast<int>(std::ceil(outlineWidth)) : 0;
    const QString outlineCss =
        ow > 0 ? QStringLiteral("%1px solid %2").arg(ow).arg(cssColor(outline)) : QStringLiteral("none");
    const QColor disOutline = disabledOutline.isValid() ? disabledOutline : outline;
    const QString disOutlineCss =
        ow > 0 ? QStringLiteral("%1px solid %2").arg(ow).arg(cssColor(disOutline)) : QStringLiteral("none");
    const int minH = std::max(0, minimumSize.height() - 2 * ow);
    const int minW = std::max(0, minimumSize.width() - 2 * ow - 2 * paddingHorizontal);
    QString css;
    css += QStringLiteral("QAbstractButton { background: %1; color: %2; border: %3; border-radius: %4px; "
                          "padding: %5px %6px; min-height: %7px; min-width: %8px; %9 }\n")
               .arg(cssColor(background), cssColor(foreground), outlineCss)
               .arg(radius)
               .arg(paddingVertical)
               .arg(paddingHorizontal)
               .arg(minH)
               .arg(minW)
               .arg(fontRules(textStyle));
    css += QStringLiteral("QAbstractButton:focus { background: %1; outline: none; }\n")
               .arg(cssColor(composite(background, focusedOverlay)));
    css += QStringLiteral("QAbstractButton:hover { background: %1; }\n")
               .arg(cssColor(composite(background, hoveredOverlay)));
    css += QStringLiteral("QAbstractButton:pressed { background: %1; }\n")
               .arg(cssColor(composite(background, pressedOverlay)));
    css += QStringLiteral("QAbstractButton:disabled { background: %1; color: %2; border: %3; }\n")
               .arg(cssColor(disabledBackground), cssColor(disabledForeground), disOutlineCss);
    return css;
}

ButtonStyle filledButtonStyle(const QColor& background, const QColor& disabledBackground,
                              const QColor& disabledForeground, const QColor& foreground, QSize minimumSize,
                              const TextStyle& textStyle)
{
    ButtonStyle s;
    s.background = background;
    s.disabledBackground = disabledBackground;
    s.foreground = foreground;
    s.disabledForeground = disabledForeground;
    s.pressedOverlay = withOpacity(foreground, 0.10);
    s.hoveredOverlay = withOpacity(foreground, 0.08);
    s.focusedOverlay = withOpacity(foreground, 0.10);
    s.elevation = 0;
    s.paddingHorizontal = 24;
    s.paddingVertical = 0;
    s.minimumSize = minimumSize;
    s.radius = 20;
    s.textStyle = textStyle;
    return s;
}

ButtonStyle primaryButtonStyle(const AppPalette& p)
{
    return filledButtonStyle(p.primary, p.primaryDisabled, withOpacity(p.textOnAccent, 0.72), p.textOnAccent,
                             QSize(0, 48), AppTypography::labelLarge);
}

ButtonStyle dangerButtonStyle(const AppPalette& p)
{
    return filledButtonStyle(p.error, withOpacity(p.error, 0.48), withOpacity(p.onError, 0.72), p.onError, QSize(0, 48),
                             AppTypography::labelLarge);
}

ButtonStyle secondaryButtonStyle(const AppPalette& p, int height)
{
    ButtonStyle s;
    s.background = Qt::transparent;
    s.disabledBackground = Qt::transparent;
    s.foreground = p.primary;
    s.disabledForeground = p.textTertiary;
    s.pressedOverlay = withOpacity(p.primary, 0.10);
    s.hoveredOverlay = withOpacity(p.primary, 0.08);
    s.focusedOverlay = withOpacity(p.primary, 0.10);
    s.paddingHorizontal = 24;
    s.paddingVertical = 0;
    s.minimumSize = QSize(0, height);
    s.outline = withOpacity(p.primary, 0.40);
    s.outlineWidth = 1;
    s.radius = 20;
    s.textStyle = AppTypography::labelLarge;
    return s;
}

ButtonStyle textButtonStyle(const AppPalette& p)
{
    ButtonStyle s;
    s.background = Qt::transparent;
    s.disabledBackground = Qt::transparent;
    s.foreground = p.primary;
    s.disabledForeground = p.textTertiary;
    s.pressedOverlay = p.primarySubtle;
    s.hoveredOverlay = p.primarySubtle;
    s.focusedOverlay = p.primarySubtle;
    s.paddingHorizontal = 8;
    s.paddingVertical = 0;
    s.minimumSize = QSize(0, 32);
    s.radius = 20;
    s.textStyle = AppTypography::labelLarge;
    return s;
}

QEasingCurve standardCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.2, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return curve;
}

ButtonStyle compactTextButtonStyle(const AppPalette& palette)
{
    ButtonStyle style = textButtonStyle(palette);
    style.foreground = palette.primary;
    style.disabledForeground = palette.textTertiary;
    style.paddingHorizontal = 12;
    style.paddingVertical = 0;
    style.minimumSize = QSize(0, 32);
    style.radius = 8;
    style.outline = QColor();
    return style;
}

QColor levelColor(const AppPalette& palette, int level)
{
    switch (std::clamp(level, 0, 4)) {
    case 0:
    case 1:
        return palette.error;
    case 2:
        return palette.warning;
    case 3:
        return QColor(0x0A, 0x59, 0xF7);
    default:
        return palette.success;
    }
}

ButtonStyle primaryButtonStyle() { return primaryButtonStyle(paletteOf()); }
ButtonStyle dangerButtonStyle() { return dangerButtonStyle(paletteOf()); }
ButtonStyle secondaryButtonStyle(int height) { return secondaryButtonStyle(paletteOf(), height); }

void applyButtonStyle(QAbstractButton* button, std::function<ButtonStyle(const AppPalette&)> style)
{
    QPointer<QAbstractButton> guard(button);
    onThemeChange(button, [guard, style = std::move(style)] {
        if (!guard)
            return;
        const ButtonStyle s = style(paletteOf());
        guard->setStyleSheet(s.styleSheet());
        guard->setMinimumHeight(s.minimumSize.height());
        guard->setCursor(Qt::PointingHandCursor);
    });
}

void stylePrimaryButton(QAbstractButton* button)
{
    applyButtonStyle(button, [](const AppPalette& p) { return primaryButtonStyle(p); });
}

void styleDangerButton(QAbstractButton* button)
{
    applyButtonStyle(button, [](const AppPalette& p) { return dangerButtonStyle(p); });
}

void styleSecondaryButton(QAbstractButton* button, int height)
{
    applyButtonStyle(button, [height](const AppPalette& p) { return secondaryButtonStyle(p, height); });
}

void styleTextButton(QAbstractButton* button)
{
    applyButtonStyle(button, [](const AppPalette& p) { return textButtonStyle(p); });
}

CircularProgress::CircularProgress(int diameter, double strokeWidth, ColorRef color, QWidget* parent)
    : QWidget(parent),
      diameter_(diameter),
      stroke_(strokeWidth),
      color_(std::move(color)),
      animation_(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(1333 * 4);  // four rotations of the growing and shrinking arc
    animation_->setLoopCount(-1);
    connect(animation_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void CircularProgress::setColor(ColorRef color)
{
    color_ = std::move(color);
    update();
}

void CircularProgress::showEvent(QShowEvent* event)
{
    animation_->start();
    QWidget::showEvent(event);
}

void CircularProgress::hideEvent(QHideEvent* event)
{
    animation_->stop();
    QWidget::hideEvent(event);
}

void CircularProgress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_.resolve(), stroke_);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    const double inset = stroke_ / 2.0;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // An arc that grows and shrinks (between 30 and 270 degrees) while the whole turns.
    const double v = animation_->currentValue().toDouble() * 4.0;  // four cycles per loop
    const double phase = v - std::floor(v) + 0.25;  // starts half grown
    const double span = -(30.0 + 240.0 * (0.5 - 0.5 * std::cos(2.0 * M_PI * phase)));
    const double start = 90.0 - v * 360.0 * 1.25;
    p.drawArc(r, static_cast<int>(start * 16), static_cast<int>(span * 16));
}

CircularProgress* busySpinner(ColorRef color, QWidget* parent)
{
    return new CircularProgress(20, 2.0, std::move(color), parent);
}

namespace {

const char* kBusyText = "tamsoraBusyText";
const char* kBusyIcon = "tamsoraBusyIcon";
const char* kBusyEnabled = "tamsoraBusyEnabled";
const char* kBusySpinner = "tamsoraBusySpinner";

}  // namespace

bool isButtonBusy(const QAbstractButton* button)
{
    return button
           && button->findChild<CircularProgress*>(QLatin1String(kBusySpinner), Qt::FindDirectChildrenOnly) != nullptr;
}

void setButtonBusy(QAbstractButton* button, bool busy, ColorRef spinnerColor)
{
    if (!button || busy == isButtonBusy(button))
        return;
    if (busy) {
        button->setProperty(kBusyText, button->text());
        button->setProperty(kBusyIcon, button->icon());
        button->setProperty(kBusyEnabled, button->isEnabled());
        const QSize keep = button->size();
        button->setMinimumWidth(std::max(button->minimumWidth(), keep.width()));
        button->setText(QString());
        button->setIcon(QIcon());
        setEnabledKeepingFocus(button, false);
        auto* spinner = busySpinner(std::move(spinnerColor), button);
        spinner->setObjectName(QLatin1String(kBusySpinner));
        auto* layout = button->layout();
        if (!layout) {
            layout = new QHBoxLayout(button);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(spinner);
        layout->setAlignment(spinner, Qt::AlignCenter);
        spinner->show();
    } else {
        if (auto* spinner =
                button->findChild<CircularProgress*>(QLatin1String(kBusySpinner), Qt::FindDirectChildrenOnly))
            delete spinner;
        button->setText(button->property(kBusyText).toString());
        button->setIcon(button->property(kBusyIcon).value<QIcon>());
        setEnabledKeepingFocus(button, button->property(kBusyEnabled).toBool());
    }
}

void setEnabledKeepingFocus(QWidget* widget, bool enabled)
{
    if (!widget)
        return;
    static const char* const kHeldFocus = "tamsoraHeldFocus";
    QWidget* window = widget->window();
    if (!enabled) {
        QWidget* focused = window->focusWidget();
        if (focused && (focused == widget || widget->isAncestorOf(focused))) {
            widget->setProperty(kHeldFocus, QVariant::fromValue(QPointer<QWidget>(focused)));
            focused->clearFocus();
        }
        widget->setEnabled(false);
        return;
    }
    widget->setEnabled(true);
    const QVariant held = widget->property(kHeldFocus);
    if (!held.isValid())
        return;
    widget->setProperty(kHeldFocus, QVariant());
    const QPointer<QWidget> target = held.value<QPointer<QWidget>>();
    if (target && !window->focusWidget() && target->isVisible() && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
}

void focusFieldAtFault(QWidget* field)
{
    if (!field)
        return;
    QWidget* input = field;
    if (auto* text = qobject_cast<AppTextField*>(field))
        input = text->lineEdit();
    input->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(input)) {
        line->deselect();
        line->end(false);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(input)) {
        QTextCursor cursor = plain->textCursor();
        cursor.movePosition(QTextCursor::End);
        plain->setTextCursor(cursor);
    }
    for (QWidget* up = input->parentWidget(); up; up = up->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(up))
            if (scroll->widget() && scroll->widget()->isAncestorOf(input))
                scroll->ensureWidgetVisible(input, 16, 24);
}

QList<BoxShadow> cardShadows(const AppPalette& p, double scale)
{
    BoxShadow s;
    if (p.isDark()) {
        s.color = withOpacity(Qt::black, 0.32 * scale);
        s.offset = QPointF(0, 4 * scale);
        s.blurRadius = 16 * scale;
    } else {
        s.color = withOpacity(p.shadow, 0.14 * scale);
        s.offset = QPointF(0, 6 * scale);
        s.blurRadius = 20 * scale;
    }
    s.spreadRadius = 0;
    return {s};
}

QList<BoxShadow> cardShadows(double scale) { return cardShadows(paletteOf(), scale); }

QMargins shadowMargins(const BoxShadow& s)
{
    const int blur = static_cast<int>(std::ceil(s.blurRadius + s.spreadRadius));
    const int dx = static_cast<int>(std::ceil(std::abs(s.offset.x())));
    const int dy = static_cast<int>(std::ceil(std::abs(s.offset.y())));
    return QMargins(blur + (s.offset.x() < 0 ? dx : 0), blur + (s.offset.y() < 0 ? dy : 0),
                    blur + (s.offset.x() > 0 ? dx : 0), blur + (s.offset.y() > 0 ? dy : 0));
}

namespace {

// Three passes of a box blur approximate a gaussian of the given sigma.
void blurAlpha(QImage& image, double sigma)
{
    const int r = std::max(1, static_cast<int>(std::round(sigma)));
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h;
        const int m = horizontal ? h : w;
        for (int j = 0; j < m; ++j) {
            auto px = [&](int i) -> uchar& {
                uchar* bits = image.bits();
                const int x = horizontal ? i : j;
                const int y = horizontal ? j : i;
                return bits[y * image.bytesPerLine() + x * 4 + 3];
            };
            for (int i = 0; i < n; ++i)
                line[i] = px(i);
            int sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += line[std::clamp(i, 0, n - 1)];
            for (int i = 0; i < n; ++i) {
                px(i) = static_cast<uchar>(sum / (2 * r + 1));
                sum += line[std::min(i + r + 1, n - 1)] - line[std::max(i - r, 0)];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

}  // namespace

void paintBoxShadow(QPainter& painter, const QRectF& box, double radius, const BoxShadow& s)
{
    if (s.color.alpha() == 0 || box.isEmpty())
        return;
    const double sigma = s.blurRadius > 0 ? s.blurRadius * 0.57735 + 0.5 : 0;
    const int pad = static_cast<int>(std::ceil(sigma * 3)) + 1;
    const QRectF shape =
        box.adjusted(-s.spreadRadius, -s.spreadRadius, s.spreadRadius, s.spreadRadius).translated(s.offset);
    QImage image(QSize(static_cast<int>(std::ceil(shape.width())) + 2 * pad,
                       static_cast<int>(std::ceil(shape.height())) + 2 * pad),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter ip(&image);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.setPen(Qt::NoPen);
        ip.setBrush(Qt::black);
        ip.drawRoundedRect(QRectF(pad, pad, shape.width(), shape.height()), radius, radius);
    }
    if (sigma > 0)
        blurAlpha(image, sigma / 1.7);
    // Colour the blurred alpha mask.
    QImage colored(image.size(), QImage::Format_ARGB32_Premultiplied);
    colored.fill(s.color);
    {
        QPainter cp(&colored);
        cp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        cp.drawImage(0, 0, image);
    }
    painter.drawImage(QPointF(shape.left() - pad, shape.top() - pad), colored);
}

void applyCardShadows(QWidget* widget, double scale)
{
    if (scale <= 0) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    QPointer<QWidget> guard(widget);
    auto* effect = new QGraphicsDropShadowEffect(widget);
    widget->setGraphicsEffect(effect);
    QPointer<QGraphicsDropShadowEffect> fx(effect);
    onThemeChange(effect, [fx, scale] {
        if (!fx)
            return;
        const BoxShadow s = cardShadows(scale).first();
        fx->setColor(s.color);
        fx->setOffset(s.offset);
        fx->setBlurRadius(s.blurRadius);
    });
}

}  // namespace tamsora
