#pragma once
// Compact labels: the status chip (outlined or filled, with an optional icon) and the count
// badge.

#include "shell/design/AppPalette.h"

#include <QWidget>

#include <optional>

class QPainter;

namespace tamsora {

class StatusChip : public QWidget {
    Q_OBJECT
public:
    StatusChip(const QString& label, std::optional<char32_t> icon = std::nullopt,
               ColorRef color = ColorRef(&AppPalette::primary), bool filled = false, QWidget* parent = nullptr);

    QString label() const { return label_; }
    void setLabel(const QString& label);
    bool isFilled() const { return filled_; }

    // Colours as painted now.
    QColor backgroundColor() const;
    QColor outlineColor() const;
    QColor contentColor() const;  // text and icon
    // What paintEvent paints, onto a painter whose origin is the widget's top left: for a
    // view that paints the widget for many rows of its own.
    void paintOn(QPainter& p) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    std::optional<char32_t> icon_;
    ColorRef color_;
    bool filled_;
};

class CountBadge : public QWidget {
    Q_OBJECT
public:
    CountBadge(int count, int cap, QWidget* parent = nullptr);

    // The count itself up to 99, else the cap followed by "+".
    static QString textFor(int count, int cap);
    QString text() const { return textFor(count_, cap_); }
    void setCount(int count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_;
    int cap_;
};

}  // namespace tamsora
