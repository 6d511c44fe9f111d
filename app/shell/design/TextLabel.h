#pragma once
// A plain-text label in one style of the type scale and a palette colour. It lays its lines
// out at the style's line height, can wrap, can stop after a number of lines, and ends cut
// text with an ellipsis. Its colour is read from the current palette when it paints.

#include "shell/design/AppPalette.h"
#include "shell/design/AppTypography.h"

#include <QStringList>
#include <QWidget>

class QPainter;

namespace tamsora {

// Lines of `text` laid out at `width` (word boundaries first, anywhere when a word is too
// long); with maxLines > 0 at most that many, the last one cut with an ellipsis when text
// remains.
QStringList layoutTextLines(const QString& text, const QFont& font, double width, int maxLines);

class TextLabel : public QWidget {
    Q_OBJECT
public:
    explicit TextLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);
    TextLabel(const QString& text, const TextStyle& style, ColorRef color, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    const TextStyle& textStyle() const { return style_; }
    void setTextStyle(const TextStyle& style);
    // The colour; null means the style's own colour.
    void setColor(ColorRef color);
    QColor resolvedColor() const;
    // What paintEvent paints, onto a painter whose origin is the widget's top left: for a
    // view that paints the widget for many rows of its own.
    void paintOn(QPainter& p) const;

    // Wrapping onto several lines (off: one line, cut with an ellipsis when too narrow).
    void setWordWrap(bool on);
    bool wordWrap() const { return wrap_; }
    // At most this many lines; 0 means no limit.
    void setMaxLines(int lines);
    int maxLines() const { return maxLines_; }
    void setAlignment(Qt::Alignment alignment);

    // The lines as shown at the current width.
    QStringList visibleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrap_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    QStringList linesFor(double width) const;
    int lineHeight() const;

    QString text_;
    TextStyle style_;
    ColorRef color_;
    bool wrap_ = false;
    int maxLines_ = 0;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

}  // namespace tamsora
