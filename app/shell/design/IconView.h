#pragma once
// Icon widgets: a glyph of the icon catalogue in a palette colour, and the icon button of
// top bars and fields (48 x 48, icon 24, a primarySubtle overlay on hover, radius 8).

#include "shell/design/AppPalette.h"

#include <QAbstractButton>
#include <QWidget>

class QPainter;

namespace tamsora {

class IconView : public QWidget {
    Q_OBJECT
public:
    IconView(char32_t code, int size, ColorRef color, QWidget* parent = nullptr);

    char32_t code() const { return code_; }
    void setCode(char32_t code);
    void setColor(ColorRef color);
    QColor resolvedColor() const { return color_.resolve(); }
    int iconSize() const { return size_; }

    QSize sizeHint() const override { return {size_, size_}; }

    // What paintEvent paints, onto a painter whose origin is the widget's top left: for a
    // view that paints the widget for many rows of its own.
    void paintOn(QPainter& p) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t code_;
    int size_;
    ColorRef color_;
};

class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    IconButton(char32_t code, const QString& tooltip, ColorRef color = ColorRef(&AppPalette::textPrimary),
               QWidget* parent = nullptr);

    char32_t code() const { return code_; }
    void setCode(char32_t code);
    void setColor(ColorRef color);
    // Button box and glyph size (48 and 24 unless set).
    void setSizes(int box, int glyph);

    QSize sizeHint() const override { return {box_, box_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    char32_t code_;
    ColorRef color_;
    int box_ = 48;
    int glyph_ = 24;
    bool hovered_ = false;
};

}  // namespace tamsora
