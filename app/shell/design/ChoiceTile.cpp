#include "shell/design/ChoiceTile.h"

#include "shell/design/AppIcons.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tamsora {

TintedIconBox::TintedIconBox(char32_t icon, Look look, QWidget* parent) : QWidget(parent), look_(std::move(look))
{
    setFixedSize(look_.side, look_.side);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new IconView(icon, look_.iconSize, look_.iconColor, this), 0, Qt::AlignCenter);
    ClickableSurface::passThrough(this);
}

void TintedIconBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRoundedSurface(painter, QRectF(rect()), look_.fill.resolve(paletteOf(this)), look_.radius);
}

ChoiceTile::ChoiceTile(char32_t icon, const QString& title, const QString& hint, const Look& look, QWidget* parent)
    : ClickableSurface(parent)
{
    setRadius(12);
    setFill(&AppPalette::backgroundElevated, &AppPalette::backgroundElevated);
    setAccessibleName(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(look.padding);
    row->setSpacing(0);
    row->addWidget(new TintedIconBox(icon, look.iconBox, this), 0, Qt::AlignVCenter);
    row->addSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(look.textSpacing);
    title_ = new TextLabel(title, look.titleStyle, ColorRef(&AppPalette::textPrimary), this);
    hint_ = new TextLabel(hint, AppTypography::bodySmall, ColorRef(&AppPalette::textSecondary), this);
    for (TextLabel* text : {title_, hint_}) {
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        ClickableSurface::passThrough(text);
        texts->addWidget(text);
    }
    row->addLayout(texts, 1);
    if (look.chevron) {
        row->addSpacing(8);
        auto* chevron = new IconView(icons::chevronRight, 24, &AppPalette::textSecondary, this);
        ClickableSurface::passThrough(chevron);
        row->addWidget(chevron, 0, Qt::AlignVCenter);
    }
}

void ChoiceTile::paintEvent(QPaintEvent* event)
{
    ClickableSurface::paintEvent(event);
    QPainter painter(this);
    paintRoundedSurface(painter, QRectF(rect()), QColor(), 12, paletteOf(this).border);
}

QVBoxLayout* choiceTileColumn(QScrollArea* scroll, const QString& name, QMargins margins)
{
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* list = new QWidget;
    list->setObjectName(name);
    list->setStyleSheet(QStringLiteral("#%1 { background: transparent; }").arg(name));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(margins);
    column->setSpacing(8);
    return column;
}

}  // namespace tamsora
