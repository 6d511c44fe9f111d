#include "shell/design/TextField.h"

#include "shell/design/AppIcons.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QValidator>

#include <cmath>

namespace tamsora {

namespace {

constexpr int kMinHeight = 48;
constexpr int kAffixBox = 48;
constexpr int kLabelX = 16;

// A one-line field keeps what ".*" matches without dot-all: line terminators typed or pasted
// are dropped.
class LineBreakFilter : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        int before = 0;
        QString out;
        out.reserve(input.size());
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029)) {
                if (i < pos)
                    ++before;
                continue;
            }
            out += c;
        }
        input = out;
        pos = std::max(0, pos - before);
        return Acceptable;
    }
};

}  // namespace

FieldBorder outlinedFieldBorder(const QColor& color, double width)
{
    FieldBorder b;
    b.color = color;
    b.width = width;
    return b;
}

AppTextField::AppTextField(const QString& label, const QString& hint, QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), label_(label), hint_(hint), fill_([](const AppPalette& p) {
          return p.isDark() ? p.backgroundElevated : p.backgroundCard;
      })
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusProxy(edit_);
    edit_->setFrame(false);
    edit_->setValidator(new LineBreakFilter(edit_));
    edit_->installEventFilter(this);
    edit_->setAccessibleName(label);
    connect(edit_, &QLineEdit::textEdited, this, &AppTextField::textEdited);
    connect(edit_, &QLineEdit::textChanged, this, qOverload<>(&QWidget::update));
    connect(edit_, &QLineEdit::returnPressed, this, [this] { onSubmitted(); });
    QPointer<AppTextField> self(this);
    onThemeChange(this, [self] {
        if (self) {
            self->restyleEdit();
            self->update();
        }
    });
    setTextStyle(textStyle_);
}

void AppTextField::onSubmitted() { emit submitted(edit_->text()); }

void AppTextField::restyleEdit()
{
    const AppPalette& p = paletteOf();
    const QColor text = isEnabled() ? p.textPrimary : p.textTertiary;
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; "
                                        "margin: 0; color: %1; selection-background-color: %2; "
                                        "selection-color: %3; lineedit-password-character: 8226; }")
                             .arg(cssColor(text), cssColor(withOpacity(p.primary, 0.30)), cssColor(p.textPrimary)));
}

void AppTextField::setLabel(const QString& label)
{
    label_ = label;
    edit_->setAccessibleName(label);
    updateGeometry();
    relayout();
    update();
}

void AppTextField::setHint(const QString& hint)
{
    hint_ = hint;
    update();
}

void AppTextField::setPrefixIcon(std::optional<char32_t> icon)
{
    prefix_ = icon;
    relayout();
    update();
}

void AppTextField::setSuffixWidget(QWidget* widget)
{
    if (suffix_ && suffix_ != widget)
        suffix_->deleteLater();
    suffix_ = widget;
    if (suffix_) {
        suffix_->setParent(this);
        suffix_->show();
    }
    relayout();
}

void AppTextField::setErrorText(const QString& error)
{
    if (error == error_)
        return;
    error_ = error;
    updateGeometry();
    relayout();
    update();
}

void AppTextField::setHelperText(const QString& helper)
{
    helper_ = helper;
    updateGeometry();
    update();
}

void AppTextField::setFill(ColorRef fill)
{
    fill_ = std::move(fill);
    update();
}

void AppTextField::setContentPadding(int horizontal, int vertical)
{
    padH_ = horizontal;
    padV_ = vertical;
    updateGeometry();
    relayout();
}

void AppTextField::setTextStyle(const TextStyle& style)
{
    textStyle_ = style;
    edit_->setFont(fontFor(style));
    updateGeometry();
    relayout();
}

bool AppTextField::isLabelFloating() const
{
    return !label_.isEmpty() && (edit_->hasFocus() || !edit_->text().isEmpty());
}

FieldBorder AppTextField::currentBorder() const
{
    const AppPalette& p = paletteOf();
    const bool focused = edit_->hasFocus();
    if (!isEnabled())
        return outlinedFieldBorder(p.divider, 1);
    if (!error_.isEmpty())
        return outlinedFieldBorder(p.error, focused ? 2 : 1);
    if (focused)
        return outlinedFieldBorder(p.primary, 2);
    return outlinedFieldBorder(p.border, 1);
}

int AppTextField::boxHeight() const
{
    return std::max(kMinHeight, 2 * padV_ + static_cast<int>(std::ceil(textStyle_.lineHeight)));
}

int AppTextField::boxTop() const { return label_.isEmpty() ? 0 : 8; }

int AppTextField::inputStart() const { return prefix_ ? kAffixBox : padH_; }

int AppTextField::inputEnd() const { return width() - (suffix_ ? kAffixBox : padH_); }

QSize AppTextField::sizeHint() const
{
    int h = boxTop() + boxHeight();
    if (!error_.isEmpty() || !helper_.isEmpty())
        h += 4 + static_cast<int>(AppTypography::bodySmall.lineHeight);
    return QSize(280, h);
}

QSize AppTextField::minimumSizeHint() const { return QSize(120, sizeHint().height()); }

void AppTextField::resizeEvent(QResizeEvent* event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void AppTextField::relayout()
{
    const int lh = static_cast<int>(std::ceil(textStyle_.lineHeight));
    const int box = boxHeight();
    const int top = boxTop();
    edit_->setGeometry(inputStart(), top + (box - lh) / 2, std::max(10, inputEnd() - inputStart()), lh);
    if (suffix_)
        suffix_->setGeometry(width() - kAffixBox, top + (box - kAffixBox) / 2, kAffixBox, kAffixBox);
}

bool AppTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void AppTextField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        restyleEdit();
        update();
    }
    QWidget::changeEvent(event);
}

void AppTextField::paintEvent(QPaintEvent*)
{
    const AppPalette& pal = paletteOf();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int box = boxHeight();
    const int top = boxTop();
    const FieldBorder border = currentBorder();
    const QRectF outer(0, top, width(), box);
    const double inset = border.width / 2.0;
    const QRectF line = outer.adjusted(inset, inset, -inset, -inset);

    // Fill.
    p.setPen(Qt::NoPen);
    p.setBrush(fill_.resolve(pal));
    p.drawRoundedRect(outer, border.radius, border.radius);

    // Floating label geometry (its gap interrupts the top outline).
    const bool floating = isLabelFloating();
    const QFont labelSmall = fontFor(AppTypography::bodySmall);
    const QFontMetricsF smallFm(labelSmall);
    const double labelWidth = floating ? smallFm.horizontalAdvance(label_) : 0;

    QPainterPath outline;
    outline.addRoundedRect(line, border.radius, border.radius);
    p.save();
    if (floating && labelWidth > 0) {
        QPainterPath clip;
        clip.addRect(QRectF(rect()));
        QPainterPath gap;
        gap.addRect(QRectF(kLabelX - border.gapPadding, top - 1, labelWidth + 2 * border.gapPadding, border.width + 2));
        p.setClipPath(clip.subtracted(gap));
    }
    p.setPen(QPen(border.color, border.width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.restore();

    // Prefix icon.
    if (prefix_)
        AppIcons::paint(p, QRectF((kAffixBox - 24) / 2.0, top + (box - 24) / 2.0, 24, 24), *prefix_, pal.textSecondary,
                        layoutDirection() == Qt::RightToLeft);

    const QRect inputRect = edit_->geometry();
    // Label: inside the field while it rests, on the outline while it floats.
    if (!label_.isEmpty()) {
        if (floating) {
            p.setFont(labelSmall);
            p.setPen(!error_.isEmpty() ? pal.error : (isEnabled() ? pal.primary : pal.textTertiary));
            const double baseline = top - smallFm.height() / 2.0 + smallFm.ascent() + border.width / 2.0;
            p.drawText(QPointF(kLabelX, baseline), label_);
        } else {
            const QFont f = fontFor(AppTypography::bodyMedium);
            const QFontMetricsF fm(f);
            p.setFont(f);
            p.setPen(isEnabled() ? pal.textSecondary : pal.textTertiary);
            const QString shown = fm.elidedText(label_, Qt::ElideRight, inputRect.width());
            p.drawText(QPointF(inputRect.left(), inputRect.center().y() - fm.height() / 2.0 + fm.ascent() + 0.5),
                       shown);
        }
    }
    // Hint: while empty, and only once the label has floated away (or when there is none).
    if (edit_->text().isEmpty() && !hint_.isEmpty() && (label_.isEmpty() || floating)) {
        const QFont f = fontFor(AppTypography::bodyMedium);
        const QFontMetricsF fm(f);
        p.setFont(f);
        p.setPen(pal.textTertiary);
        const QString shown = fm.elidedText(hint_, Qt::ElideRight, inputRect.width());
        p.drawText(QPointF(inputRect.left(), inputRect.center().y() - fm.height() / 2.0 + fm.ascent() + 0.5), shown);
    }
    // Error or helper text under the field.
    const QString below = !error_.isEmpty() ? error_ : helper_;
    if (!below.isEmpty()) {
        p.setFont(labelSmall);
        p.setPen(!error_.isEmpty() ? pal.error : pal.textTertiary);
        const double belowTop = top + box + 4;
        const double lh = AppTypography::bodySmall.lineHeight;
        const QString shown = smallFm.elidedText(below, Qt::ElideRight, width() - 2 * kLabelX);
        p.drawText(QPointF(kLabelX, belowTop + (lh - smallFm.height()) / 2.0 + smallFm.ascent()), shown);
    }
}

LabeledTextField::LabeledTextField(const QString& label, const QString& hint, QWidget* parent)
    : AppTextField(label, hint, parent)
{
    setTextStyle(AppTypography::bodyLarge);
}

PasswordField::PasswordField(const QString& label, const QString& hint, bool obscured, QWidget* parent)
    : AppTextField(label, hint, parent), callerFlag_(obscured), shown_(obscured)
{
    setFill(ColorRef(&AppPalette::backgroundSunken).withOpacity(0.30));
    setContentPadding(16, 14);
    setPrefixIcon(icons::lock);
    toggle_ = new IconButton(icons::visibilityOff, QString(), &AppPalette::textSecondary);
    setSuffixWidget(toggle_);
    lineEdit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    connect(toggle_, &QAbstractButton::clicked, this, &PasswordField::toggleObscured);
    applyObscured();
}

void PasswordField::setObscured(bool obscured)
{
    if (obscured == callerFlag_)
        return;
    callerFlag_ = obscured;
    shown_ = obscured;
    applyObscured();
}

void PasswordField::toggleObscured()
{
    shown_ = !shown_;
    applyObscured();
    emit obscuredChanged(shown_);
}

void PasswordField::applyObscured()
{
    lineEdit()->setEchoMode(shown_ ? QLineEdit::Password : QLineEdit::Normal);
    toggle_->setCode(shown_ ? icons::visibilityOff : icons::visibility);
    const QString tip = shown_ ? QStringLiteral("显示密码") : QStringLiteral("隐藏密码");
    toggle_->setToolTip(tip);
    toggle_->setAccessibleName(tip);
}

bool PasswordField::validate()
{
    const QString failure = validator_ ? validator_(text()) : QString();
    setErrorText(failure);
    return failure.isEmpty();
}

void PasswordField::onSubmitted()
{
    AppTextField::onSubmitted();
    if (action_ == InputAction::next)
        focusNextChild();
}

void PasswordField::showEvent(QShowEvent* event)
{
    AppTextField::showEvent(event);
    if (autofocus_ && !focusedOnce_) {
        focusedOnce_ = true;
        lineEdit()->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace tamsora
