#include "shell/design/ShowcaseControls.h"

#include "shell/design/AppIcons.h"
#include "shell/design/AppTypography.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"
#include "shell/design/WrapLayout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tamsora {
namespace {

constexpr int kSwatchWidth = 168;
constexpr int kSwatchHeight = 56;
constexpr int kSegments = 4;

QString integerText(double value) { return QString::number(static_cast<long long>(std::floor(value))); }

// A rounded box of the colour with its code at the bottom left.
class SwatchBox final : public QWidget {
public:
    SwatchBox(QColor color, QWidget* parent) : QWidget(parent), color_(std::move(color))
    {
        setFixedSize(kSwatchWidth, kSwatchHeight);
        onThemeChange(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(paletteOf(this).border, 1));
        p.setBrush(color_);
        p.drawRoundedRect(box, 12, 12);
        p.setFont(fontFor(AppTypography::labelSmall));
        p.setPen(swatchCodeColor(color_, paletteOf(this).backgroundBase));
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignBottom, swatchCode(color_));
    }

private:
    QColor color_;
};

// The four segments of a strength bar; each fades to its colour over 200 ms.
class StrengthSegments final : public QWidget {
public:
    StrengthSegments(int level, QWidget* parent)
        : QWidget(parent), level_(level), animation_(new QVariantAnimation(this))
    {
        setFixedHeight(4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        animation_->setDuration(200);
        animation_->setEasingCurve(standardCurve());
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            progress_ = v.toDouble();
            update();
        });
        onThemeChange(this, [this] { update(); });
        animation_->start();
    }

    QColor target(int index) const
    {
        const AppPalette& palette = paletteOf(this);
        return index < level_ ? levelColor(palette, level_) : palette.divider;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double gap = 4;
        const double w = (width() - gap * (kSegments - 1)) / kSegments;
        const QColor rest = paletteOf(this).divider;
        for (int i = 0; i < kSegments; ++i) {
            const QColor to = target(i);
            QColor c;
            c.setRgbF(rest.redF() + (to.redF() - rest.redF()) * progress_,
                      rest.greenF() + (to.greenF() - rest.greenF()) * progress_,
                      rest.blueF() + (to.blueF() - rest.blueF()) * progress_,
                      rest.alphaF() + (to.alphaF() - rest.alphaF()) * progress_);
            p.setBrush(c);
            p.drawRoundedRect(QRectF(i * (w + gap), 0, w, height()), 2, 2);
        }
    }

private:
    int level_;
    double progress_ = 0;
    QVariantAnimation* animation_;
};

// A box of the card background with a level's shadows painted around it.
class ShadowBox final : public QWidget {
public:
    ShadowBox(double scale, QWidget* parent) : QWidget(parent), scale_(scale)
    {
        setFixedSize(120, 72);
        applyCardShadows(this, scale_);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(paletteOf(this).backgroundCard);
        p.drawRoundedRect(QRectF(rect()), 16, 16);
        p.setFont(fontFor(AppTypography::labelSmall));
        p.setPen(paletteOf(this).textTertiary);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("AppShadows"));
    }

private:
    double scale_;
};

QVBoxLayout* titleColumn(QWidget* parent, const QString& title, const TextStyle& titleStyle, ColorRef titleColor,
                         const QString& subtitle)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* titleLabel = new TextLabel(title, titleStyle, std::move(titleColor), parent);
    column->addWidget(titleLabel);
    if (!subtitle.isEmpty())
        column->addWidget(new TextLabel(subtitle, AppTypography::bodySmall, parent));
    for (int i = 0; i < column->count(); ++i)
        ClickableSurface::passThrough(column->itemAt(i)->widget());
    return column;
}

IconView* chevron(QWidget* parent)
{
    auto* view = new IconView(icons::chevronRight, 20, &AppPalette::textTertiary, parent);
    ClickableSurface::passThrough(view);
    return view;
}

}  // namespace

QString swatchCode(const QColor& color)
{
    const QString argb = QStringLiteral("%1").arg(color.rgba(), 8, 16, QLatin1Char('0')).toUpper();
    return u'#' + argb.mid(2);
}

QColor swatchCodeColor(const QColor& color, const QColor& background)
{
    const double a = color.alphaF();
    QColor shown;
    shown.setRgbF(color.redF() * a + background.redF() * (1 - a), color.greenF() * a + background.greenF() * (1 - a),
                  color.blueF() * a + background.blueF() * (1 - a));
    return estimateBrightness(shown) == Brightness::dark ? QColor(Qt::white) : QColor(0xFF1A1A1Au);
}

QString sizeClassChipLabel(const LayoutMetrics& metrics)
{
    return memberName(metrics.windowSize).toUpper() + QStringLiteral(" · ") + QString::number(metrics.gridSpec.columns)
           + QStringLiteral(" 列");
}

QString scaffoldLabel(ScaffoldKind kind)
{
    switch (kind) {
    case ScaffoldKind::bottomTabs:
        return QStringLiteral("底部页签");
    case ScaffoldKind::navigationRail:
        return QStringLiteral("紧凑侧边栏");
    case ScaffoldKind::sideNavigation:
        return QStringLiteral("侧边导航");
    case ScaffoldKind::threeColumn:
        return QStringLiteral("侧边导航 + 详情栏");
    }
    return {};
}

QList<QPair<QString, QString>> windowSpecRows(const LayoutMetrics& m)
{
    const AxisPadding& pad = m.pagePadding;
    return {
        {QStringLiteral("windowSize"), memberName(m.windowSize)},
        {QStringLiteral("栅格"),
         QString::number(m.gridSpec.columns) + QStringLiteral(" 列 · 间距 ") + integerText(m.gridSpec.gutter)},
        {QStringLiteral("页面边距"), integerText(pad.horizontal * 2) + QStringLiteral(" 横 / ")
                                         + integerText(pad.vertical * 2) + QStringLiteral(" 纵")},
        {QStringLiteral("区块间距"), integerText(m.outerMargin)},
        {QStringLiteral("内容最大宽"), integerText(m.maxContentWidth)},
        {QStringLiteral("表单最大宽"), integerText(m.dialogWidth)},
        {QStringLiteral("列数（卡片流）"), QString::number(m.columns)},
        {QStringLiteral("骨架形态"), scaffoldLabel(m.scaffoldKind)},
    };
}

double gridBoxWidth(double available, int columns, double gutter)
{
    if (columns <= 0)
        return 0;
    return std::max(0.0, (available - (columns - 1) * gutter) / columns);
}

SpecSectionTitle::SpecSectionTitle(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(2);
    column->addWidget(new TextLabel(title, AppTypography::titleMedium, this));
    if (!subtitle.isEmpty()) {
        auto* sub = new TextLabel(subtitle, AppTypography::bodySmall, this);
        sub->setWordWrap(true);
        column->addWidget(sub);
    }
}

ColorSwatchGroup::ColorSwatchGroup(QList<NamedColor> entries, QWidget* parent) : QWidget(parent)
{
    auto* wrap = new WrapLayout(this, 12, 12);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const NamedColor& entry : entries) {
        auto* swatch = new QWidget(this);
        swatch->setObjectName(QStringLiteral("swatch"));
        swatch->setFixedWidth(kSwatchWidth);
        auto* column = new QVBoxLayout(swatch);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* box = new SwatchBox(entry.color, swatch);
        box->setObjectName(swatchCode(entry.color));
        column->addWidget(box);
        auto* name = new TextLabel(entry.name, AppTypography::bodySmall, &AppPalette::textPrimary, swatch);
        column->addWidget(name);
        wrap->addWidget(swatch);
    }
}

StrengthLevelBar::StrengthLevelBar(int level, const QString& label, QWidget* parent)
    : QWidget(parent), level_(std::clamp(level, 0, kSegments))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new StrengthSegments(level_, this), 1, Qt::AlignVCenter);
    auto* text = new TextLabel(label, AppTypography::labelSmall.withWeight(600),
                               ColorRef([level = level_](const AppPalette& p) { return levelColor(p, level); }), this);
    text->setObjectName(QStringLiteral("strengthLabel"));
    row->addWidget(text);
}

QColor StrengthLevelBar::segmentColor(int index) const
{
    const AppPalette& palette = paletteOf(this);
    return index < level_ ? levelColor(palette, level_) : palette.divider;
}

QColor StrengthLevelBar::labelColor() const { return levelColor(paletteOf(this), level_); }

SampleSettingTile::SampleSettingTile(SampleSettingTileOptions options, QWidget* parent) : ClickableSurface(parent)
{
    setFill(Qt::transparent, Qt::transparent);
    setMinimumHeight(56);
    const ColorRef accent = options.destructive ? ColorRef(&AppPalette::error) : ColorRef(&AppPalette::primary);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* icon = new IconView(options.icon, 20, accent, this);
    passThrough(icon);
    row->addWidget(icon);
    const ColorRef titleColor = options.destructive ? ColorRef(&AppPalette::error) : ColorRef(&AppPalette::textPrimary);
    row->addLayout(titleColumn(this, options.title, AppTypography::bodyLarge, titleColor, options.subtitle), 1);
    if (options.trailing) {
        options.trailing->setParent(this);
        row->addWidget(options.trailing);
    } else {
        row->addWidget(chevron(this));
    }
    if (options.onTap)
        connect(this, &QAbstractButton::clicked, this, options.onTap);
}

SampleItemRow::SampleItemRow(char32_t icon, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    setMinimumHeight(72);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* box = new QWidget(this);
    box->setFixedSize(40, 40);
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(new IconView(icon, 20, &AppPalette::primary, box), 0, Qt::AlignCenter);
    onThemeChange(box, [box] {
        box->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 12px;").arg(cssColor(paletteOf(box).primarySubtle)));
    });
    row->addWidget(box);
    row->addLayout(titleColumn(this, title, AppTypography::bodyLarge, &AppPalette::textPrimary, subtitle), 1);
    row->addWidget(chevron(this));
}

ElevationSample::ElevationSample(const QString& name, double shadowScale, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new ShadowBox(shadowScale, this));
    column->addWidget(new TextLabel(name, AppTypography::labelSmall, this));
}

SpecRow::SpecRow(const QString& label, const QString& value, QWidget* parent) : QWidget(parent), value_(value)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(0);
    auto* name = new TextLabel(label, AppTypography::bodySmall, this);
    name->setFixedWidth(128);
    row->addWidget(name);
    row->addWidget(new TextLabel(value, AppTypography::bodyMedium.withWeight(600), &AppPalette::textPrimary, this), 1);
}

}  // namespace tamsora
