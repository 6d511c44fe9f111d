#include "shell/design/TextLabel.h"

#include "shell/design/CurrentTheme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace tamsora {

QStringList layoutTextLines(const QString& text, const QFont& font, double width, int maxLines)
{
    QStringList lines;
    const QFontMetricsF fm(font);
    width = std::max(1.0, width);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (int pi = 0; pi < paragraphs.size(); ++pi) {
        const QString& paragraph = paragraphs[pi];
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            any = true;
            line.setLineWidth(width);
            const bool last = maxLines > 0 && lines.size() == maxLines - 1;
            const bool moreText = line.textStart() + line.textLength() < paragraph.size() || pi + 1 < paragraphs.size();
            if (last && moreText) {
                // The rest of the text goes into this last line, cut with an ellipsis.
                QString rest = paragraph.mid(line.textStart());
                for (int later = pi + 1; later < paragraphs.size(); ++later)
                    rest += QLatin1Char(' ') + paragraphs[later];
                lines << fm.elidedText(rest.simplified(), Qt::ElideRight, width);
                layout.endLayout();
                return lines;
            }
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (!any)
            lines << QString();
        if (maxLines > 0 && lines.size() >= maxLines)
            break;
    }
    return lines;
}

TextLabel::TextLabel(const QString& text, const TextStyle& style, QWidget* parent)
    : TextLabel(text, style, ColorRef(), parent)
{}

TextLabel::TextLabel(const QString& text, const TextStyle& style, ColorRef color, QWidget* parent)
    : QWidget(parent), text_(text), style_(style), color_(std::move(color))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    restyle();
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void TextLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

void TextLabel::setTextStyle(const TextStyle& style)
{
    style_ = style;
    restyle();
}

void TextLabel::setColor(ColorRef color)
{
    color_ = std::move(color);
    update();
}

QColor TextLabel::resolvedColor() const
{
    if (!color_.isNull())
        return color_.resolve();
    if (style_.color)
        return paletteOf().*style_.color;
    return paletteOf().textPrimary;
}

void TextLabel::setWordWrap(bool on)
{
    wrap_ = on;
    // A wrapping label must be allowed the height its width asks for.
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(on ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(on);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void TextLabel::setMaxLines(int lines)
{
    maxLines_ = std::max(0, lines);
    updateGeometry();
    update();
}

void TextLabel::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void TextLabel::restyle()
{
    setFont(fontFor(style_));
    updateGeometry();
    update();
}

int TextLabel::lineHeight() const
{
    const QFontMetricsF fm(font());
    return static_cast<int>(std::ceil(std::max(style_.lineHeight, fm.height())));
}

QStringList TextLabel::linesFor(double width) const
{
    if (!wrap_) {
        const QFontMetricsF fm(font());
        const QString one = QString(text_).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return {fm.elidedText(one, Qt::ElideRight, std::max(1.0, width))};
    }
    return layoutTextLines(text_, font(), width, maxLines_);
}

QStringList TextLabel::visibleLines() const
{
    const QMargins m = contentsMargins();
    return linesFor(width() - m.left() - m.right());
}

QSize TextLabel::sizeHint() const
{
    const QFontMetricsF fm(font());
    const QMargins m = contentsMargins();
    double w = 0;
    for (const auto& para : text_.split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(para));
    const int lineCount = wrap_ ? static_cast<int>(std::max<qsizetype>(1, text_.count(QLatin1Char('\n')) + 1)) : 1;
    const int shown = maxLines_ > 0 ? std::min(lineCount, maxLines_) : lineCount;
    return QSize(static_cast<int>(std::ceil(w)) + 1 + m.left() + m.right(),
                 shown * lineHeight() + m.top() + m.bottom());
}

QSize TextLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    // Too little room cuts the text with an ellipsis instead of pushing the layout.
    const QFontMetricsF fm(font());
    const int ellipsis = static_cast<int>(std::ceil(fm.horizontalAdvance(QStringLiteral("…"))));
    return QSize(std::min(sizeHint().width(), ellipsis + m.left() + m.right()),
                 wrap_ ? heightForWidth(sizeHint().width()) : sizeHint().height());
}

int TextLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const auto lines = linesFor(width - m.left() - m.right());
    return static_cast<int>(lines.size()) * lineHeight() + m.top() + m.bottom();
}

void TextLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintOn(p);
}

void TextLabel::paintOn(QPainter& p) const
{
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(resolvedColor());
    p.setFont(font());
    const QRect area = contentsRect();
    const QStringList lines = linesFor(area.width());
    const int lh = lineHeight();
    const QFontMetricsF fm(font());
    const double block = static_cast<double>(lines.size()) * lh;
    double top = area.top() + std::max(0.0, (area.height() - block) / 2.0);
    for (const QString& line : lines) {
        const double baseline = top + (lh - fm.height()) / 2.0 + fm.ascent();
        const double advance = fm.horizontalAdvance(line);
        double x = area.left();
        if (alignment_ & Qt::AlignHCenter)
            x += (area.width() - advance) / 2.0;
        else if (alignment_ & Qt::AlignRight)
            x += area.width() - advance;
        p.drawText(QPointF(x, baseline), line);
        top += lh;
    }
}

void TextLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

}  // namespace tamsora
