#pragma once
// A choice in a picker list: an icon on a small tinted box, a title over a hint line, on an
// elevated card with a 1 px outline. The whole card is the tap target.

#include "shell/design/AppTypography.h"
#include "shell/design/ClickableSurface.h"

#include <QMargins>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace tamsora {

class TextLabel;

// A rounded box in `fill` with the icon centred on it in `iconColor`. Clicks pass through
// to the surface under it.
class TintedIconBox final : public QWidget {
public:
    struct Look {
        int side = 40;
        int iconSize = 22;
        double radius = 10;
        ColorRef iconColor;
        ColorRef fill;
    };

    TintedIconBox(char32_t icon, Look look, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

class ChoiceTile final : public ClickableSurface {
public:
    struct Look {
        TintedIconBox::Look iconBox;
        QMargins padding;
        int textSpacing = 2;
        TextStyle titleStyle;
        bool chevron = false;  // a trailing chevron after the texts
    };

    ChoiceTile(char32_t icon, const QString& title, const QString& hint, const Look& look, QWidget* parent = nullptr);

    TextLabel* titleLabel() const { return title_; }
    TextLabel* hintLabel() const { return hint_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* title_;
    TextLabel* hint_;
};

// Makes `scroll` a frameless, see-through list that scrolls only up and down, and gives the
// column its tiles go in: on a see-through widget named `name` (its parentWidget()), 8 px
// apart, `margins` around them. The caller hands that widget to `scroll` once it is filled.
QVBoxLayout* choiceTileColumn(QScrollArea* scroll, const QString& name, QMargins margins);

}  // namespace tamsora
