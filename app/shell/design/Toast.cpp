#include "shell/design/Toast.h"

#include "shell/design/AppIcons.h"
#include "shell/design/AppTypography.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/OverlayHost.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace tamsora {

namespace {

constexpr int kPadH = 16;
constexpr int kPadV = 12;
constexpr int kIcon = 24;
constexpr int kGap = 12;
constexpr double kRadius = 32;

ToastType normalized(ToastType type) { return static_cast<int>(type) > 2 ? ToastType::info : type; }

QFont messageFont() { return fontFor(AppTypography::bodyMedium); }

}  // namespace

char32_t toastIcon(ToastType type)
{
    switch (normalized(type)) {
    case ToastType::success:
        return icons::checkCircleOutline;
    case ToastType::error:
        return icons::errorOutline;
    case ToastType::warn:
        return icons::warningAmberOutlined;
    case ToastType::info:
        return icons::infoOutline;
    }
    return icons::infoOutline;
}

ToastWidget::ToastWidget(const QString& message, ToastType type, QWidget* parent)
    : QWidget(parent), message_(message), type_(normalized(type))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(message);
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

QColor ToastWidget::boxColor() const
{
    const AppPalette& p = paletteOf();
    switch (type_) {
    case ToastType::success:
        return p.success;
    case ToastType::error:
        return p.error;
    case ToastType::warn:
        return p.warning;
    case ToastType::info:
        return p.info;
    }
    return p.info;
}

QMargins ToastWidget::shadowMargins() const { return tamsora::shadowMargins(cardShadows(AppShadows::raised).first()); }

QStringList ToastWidget::linesFor(int boxWidth) const
{
    const double textWidth = boxWidth - 2 * kPadH - kIcon - kGap;
    return layoutTextLines(message_, messageFont(), textWidth, kMaxLines);
}

int ToastWidget::heightForBox(int boxWidth) const
{
    const int lines = static_cast<int>(linesFor(boxWidth).size());
    const int text = lines * static_cast<int>(AppTypography::bodyMedium.lineHeight);
    const QMargins m = shadowMargins();
    return std::max(text, kIcon) + 2 * kPadV + m.top() + m.bottom();
}

void ToastWidget::setOpacity(double opacity)
{
    opacity_ = opacity;
    update();
}

void ToastWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(opacity_);
    const QRectF box = QRectF(rect()).marginsRemoved(shadowMargins());
    for (const BoxShadow& s : cardShadows(AppShadows::raised))
        paintBoxShadow(p, box, kRadius, s);
    p.setPen(Qt::NoPen);
    p.setBrush(boxColor());
    p.drawRoundedRect(box, kRadius, kRadius);

    const QColor white = QColor::fromRgba(0xFFFFFFFF);
    const QStringList lines = linesFor(static_cast<int>(box.width()));
    const int lh = static_cast<int>(AppTypography::bodyMedium.lineHeight);
    const double content = std::max<double>(lines.size() * lh, kIcon);
    const double top = box.top() + (box.height() - content) / 2.0;
    AppIcons::paint(p, QRectF(box.left() + kPadH, box.top() + (box.height() - kIcon) / 2.0, kIcon, kIcon),
                    toastIcon(type_), white);
    const QFont f = messageFont();
    const QFontMetricsF fm(f);
    p.setFont(f);
    p.setPen(white);
    double y = top + (content - lines.size() * lh) / 2.0;
    for (const QString& line : lines) {
        p.drawText(QPointF(box.left() + kPadH + kIcon + kGap, y + (lh - fm.height()) / 2.0 + fm.ascent()), line);
        y += lh;
    }
}

void showToast(QWidget* context, const QString& message, ToastType type)
{
    toastOverlay().show(context, message, type);
}

ToastOverlay& toastOverlay()
{
    static ToastOverlay* overlay = new ToastOverlay;  // lives as long as the process
    return *overlay;
}

void ToastOverlay::show(QWidget* context, const QString& message, ToastType type)
{
    overlay::followWindowOf(context, window_, this);
    queue_.enqueue({message, type});
    if (!current_)
        showNext();
}

void ToastOverlay::clear()
{
    queue_.clear();
    if (hold_)
        hold_->deleteLater();
    if (fade_)
        fade_->stop();
    if (current_)
        current_->deleteLater();
    current_ = nullptr;
}

void ToastOverlay::showNext()
{
    if (current_)
        return;  // one at a time; the one on screen moves the queue on when it goes
    while (!queue_.isEmpty() && !window_)
        queue_.dequeue();  // no window left to show them over
    if (queue_.isEmpty())
        return;
    const Pending next = queue_.dequeue();
    auto* toast = new ToastWidget(next.message, next.type, window_);
    current_ = toast;
    place();
    toast->show();
    toast->raise();
    emit toastShown(next.message);

    auto* fade = overlay::opacityFade(toast, 0.0, 1.0, std::max(1, timing_.fadeMs));
    fade_ = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);

    auto* hold = new QTimer(toast);
    hold_ = hold;
    hold->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; a toast stays at least its whole time.
    hold->setTimerType(Qt::PreciseTimer);
    connect(hold, &QTimer::timeout, this, &ToastOverlay::startFadeOut);
    hold->start(timing_.showMs);
    // A toast whose window goes away ends with it; the queue moves on.
    connect(toast, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &ToastOverlay::showNext); });
}

void ToastOverlay::startFadeOut()
{
    ToastWidget* toast = current_;
    if (!toast)
        return;
    if (fade_)
        fade_->stop();
    auto* fade = overlay::opacityFade(toast, toast->opacity(), 0.0, std::max(1, timing_.fadeMs));
    fade_ = fade;
    connect(fade, &QVariantAnimation::finished, this, &ToastOverlay::finish);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ToastOverlay::finish()
{
    ToastWidget* toast = current_;
    if (!toast)
        return;
    const QString message = toast->message();
    toast->hide();
    toast->deleteLater();  // its destroyed() moves the queue on
    emit toastHidden(message);
}

void ToastOverlay::place()
{
    if (!current_ || !window_)
        return;
    const int boxWidth = std::max(0, window_->width() - 2 * kInset);
    const QMargins m = current_->shadowMargins();
    current_->setGeometry(kInset - m.left(), kTop - m.top(), boxWidth + m.left() + m.right(),
                          current_->heightForBox(boxWidth));
}

bool ToastOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

}  // namespace tamsora
