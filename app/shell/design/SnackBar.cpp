#include "shell/design/SnackBar.h"

#include "shell/design/AppPalette.h"
#include "shell/design/AppTypography.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/OverlayHost.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace tamsora {

namespace {

constexpr int kPadH = 16;
constexpr int kPadV = 14;
constexpr double kRadius = 12;

QFont messageFont() { return fontFor(AppTypography::bodyMedium); }

BoxShadow barShadow() { return cardShadows(AppShadows::panel).first(); }

}  // namespace

QColor snackBarActionColor()
{
    return relativeLuminance(paletteOf().backgroundInverse) > 0.5 ? QColor::fromRgba(0xFF0A59F7)
                                                                  : QColor::fromRgba(0xFF5C96FF);
}

void showSnackBar(QWidget* context, const QString& message, int durationMs, std::optional<SnackBarAction> action)
{
    snackBarHost().show(context, message, durationMs, std::move(action));
}

void showColoredSnackBar(QWidget* context, const QString& message, ColorRef background, int durationMs)
{
    snackBarHost().show(context, message, durationMs, std::nullopt, std::move(background));
}

void SnackBarWidget::setBackground(std::optional<ColorRef> background)
{
    background_ = std::move(background);
    update();
}

SnackBarWidget::SnackBarWidget(const QString& message, std::optional<SnackBarAction> action, QWidget* parent)
    : QWidget(parent), message_(message)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(message);
    if (action) {
        auto* button = new QPushButton(action->label, this);
        applyButtonStyle(button, [](const AppPalette& p) {
            ButtonStyle s;
            s.background = Qt::transparent;
            s.disabledBackground = Qt::transparent;
            s.foreground = snackBarActionColor();
            s.disabledForeground = withOpacity(s.foreground, 0.38);
            s.hoveredOverlay = withOpacity(p.textOnInverse, 0.08);
            s.pressedOverlay = withOpacity(p.textOnInverse, 0.10);
            s.focusedOverlay = s.pressedOverlay;
            s.paddingHorizontal = 8;
            s.minimumSize = QSize(0, 32);
            s.textStyle = AppTypography::labelLarge;
            return s;
        });
        connect(button, &QPushButton::clicked, this, [this, onPressed = action->onPressed] {
            if (onPressed)
                onPressed();
            emit actionPressed();
        });
        actionButton_ = button;
    }
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

QMargins SnackBarWidget::shadowMargins() const { return tamsora::shadowMargins(barShadow()); }

int SnackBarWidget::actionWidth() const { return actionButton_ ? actionButton_->sizeHint().width() + 8 : 0; }

QStringList SnackBarWidget::lines(int boxWidth) const
{
    return layoutTextLines(message_, messageFont(), boxWidth - 2 * kPadH - actionWidth(), 0);
}

int SnackBarWidget::heightForBox(int boxWidth) const
{
    const int text = static_cast<int>(lines(boxWidth).size()) * static_cast<int>(AppTypography::bodyMedium.lineHeight);
    const QMargins m = shadowMargins();
    const int action = actionButton_ ? actionButton_->sizeHint().height() : 0;
    return std::max(text + 2 * kPadV, action + 8) + m.top() + m.bottom();
}

void SnackBarWidget::setOpacity(double opacity)
{
    opacity_ = opacity;
    if (actionButton_)
        actionButton_->setVisible(opacity > 0.05);
    update();
}

void SnackBarWidget::resizeEvent(QResizeEvent* event)
{
    layoutContent();
    QWidget::resizeEvent(event);
}

void SnackBarWidget::layoutContent()
{
    if (!actionButton_)
        return;
    const QRect box = rect().marginsRemoved(shadowMargins());
    const QSize s = actionButton_->sizeHint();
    actionButton_->setGeometry(box.right() - 8 - s.width() + 1, box.center().y() - s.height() / 2, s.width(),
                               s.height());
}

void SnackBarWidget::paintEvent(QPaintEvent*)
{
    const AppPalette& pal = paletteOf();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(opacity_);
    const QRectF box = QRectF(rect()).marginsRemoved(shadowMargins());
    paintBoxShadow(p, box, kRadius, barShadow());
    p.setPen(Qt::NoPen);
    p.setBrush(background_ ? background_->resolve(pal) : pal.backgroundInverse);
    p.drawRoundedRect(box, kRadius, kRadius);
    const QFont f = messageFont();
    const QFontMetricsF fm(f);
    p.setFont(f);
    p.setPen(background_ ? pal.textOnAccent : pal.textOnInverse);
    const QStringList shown = lines(static_cast<int>(box.width()));
    const int lh = static_cast<int>(AppTypography::bodyMedium.lineHeight);
    double y = box.top() + (box.height() - shown.size() * lh) / 2.0;
    for (const QString& line : shown) {
        p.drawText(QPointF(box.left() + kPadH, y + (lh - fm.height()) / 2.0 + fm.ascent()), line);
        y += lh;
    }
}

SnackBarHost& snackBarHost()
{
    static SnackBarHost* host = new SnackBarHost;  // lives as long as the process
    return *host;
}

void SnackBarHost::show(QWidget* context, const QString& message, int durationMs, std::optional<SnackBarAction> action,
                        std::optional<ColorRef> background)
{
    overlay::followWindowOf(context, window_, this);
    queue_.enqueue({message, durationMs, std::move(action), std::move(background)});
    showNext();
}

void SnackBarHost::clear()
{
    queue_.clear();
    if (fade_)
        fade_->stop();
    if (current_)
        current_->deleteLater();
    current_ = nullptr;
    leaving_ = false;
}

void SnackBarHost::showNext()
{
    if (current_)
        return;
    while (!queue_.isEmpty() && !window_)
        queue_.dequeue();
    if (queue_.isEmpty())
        return;
    Pending next = queue_.dequeue();
    auto* bar = new SnackBarWidget(next.message, std::move(next.action), window_);
    bar->setBackground(std::move(next.background));
    current_ = bar;
    leaving_ = false;
    place();
    bar->show();
    bar->raise();
    emit shown(next.message);
    auto* fade = overlay::opacityFade(bar, 0.0, 1.0, kFadeMs);
    fade_ = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    QTimer::singleShot(std::max(0, next.durationMs), bar, [this] { dismiss(); });
    connect(bar, &SnackBarWidget::actionPressed, this, &SnackBarHost::dismiss);
    connect(bar, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &SnackBarHost::showNext); });
}

void SnackBarHost::dismiss()
{
    SnackBarWidget* bar = current_;
    if (!bar || leaving_)
        return;
    leaving_ = true;
    if (fade_)
        fade_->stop();
    auto* fade = overlay::opacityFade(bar, bar->opacity(), 0.0, kFadeMs);
    fade_ = fade;
    connect(fade, &QVariantAnimation::finished, this, [this, bar] {
        const QString message = bar->message();
        bar->hide();
        bar->deleteLater();
        emit hidden(message);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SnackBarHost::place()
{
    if (!current_ || !window_)
        return;
    const int boxWidth = std::max(0, window_->width() - 2 * kInset);
    const QMargins m = current_->shadowMargins();
    const int h = current_->heightForBox(boxWidth);
    current_->setGeometry(kInset - m.left(), window_->height() - kInset - (h - m.top() - m.bottom()) - m.top(),
                          boxWidth + m.left() + m.right(), h);
    current_->layoutContent();
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

}  // namespace tamsora
