#pragma once
// The controls that only the design showcase page uses: section titles, colour swatches, the
// four-segment strength bar, sample settings and item rows, shadow samples, label/value rows,
// and the pure rules behind what they show, so the rules can be checked without a window.

#include "shell/design/AppPalette.h"
#include "shell/design/ClickableSurface.h"
#include "shell/design/LayoutMetrics.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace tamsora {

// "#" and the colour's value in upper-case hexadecimal, without its alpha digits.
QString swatchCode(const QColor& color);
// The text colour of a swatch's code: white on a dark colour, #FF1A1A1A on a light one. A
// see-through colour is judged as it shows, over the page's background.
QColor swatchCodeColor(const QColor& color, const QColor& background = Qt::white);
// The top bar's chip: "LG · 12 列".
QString sizeClassChipLabel(const LayoutMetrics& metrics);
// The scaffold's name as the page shows it ("底部页签", "紧凑侧边栏", ...).
QString scaffoldLabel(ScaffoldKind kind);
// The label/value rows of the live window metrics, in the page's order.
QList<QPair<QString, QString>> windowSpecRows(const LayoutMetrics& metrics);
// The width of one grid box when `columns` boxes share `available` with `gutter` between them.
double gridBoxWidth(double available, int columns, double gutter);

// The title in titleMedium and, when given, 2 px below it the subtitle in bodySmall; 12 px
// below the whole.
class SpecSectionTitle : public QWidget {
    Q_OBJECT
public:
    explicit SpecSectionTitle(const QString& title, const QString& subtitle = QString(), QWidget* parent = nullptr);
};

struct NamedColor {
    QString name;
    QColor color;
};

// Swatches 168 wide in wrapping rows 12 apart: a 56-high box of the colour with its code,
// then the name.
class ColorSwatchGroup : public QWidget {
    Q_OBJECT
public:
    explicit ColorSwatchGroup(QList<NamedColor> entries, QWidget* parent = nullptr);
};

// Four pill segments 4 px apart, the first `level` of them in the level's colour (each change
// animated over 200 ms), then 12 px and the label in the level's colour.
class StrengthLevelBar : public QWidget {
    Q_OBJECT
public:
    StrengthLevelBar(int level, const QString& label, QWidget* parent = nullptr);
    int level() const { return level_; }
    // The colour segment `index` shows once its animation has ended.
    QColor segmentColor(int index) const;
    QColor labelColor() const;

private:
    int level_;
};

struct SampleSettingTileOptions {
    QString title;
    QString subtitle;
    char32_t icon = 0;
    QWidget* trailing = nullptr;  // none: a chevron
    std::function<void()> onTap;
    bool destructive = false;
};

class SampleSettingTile : public ClickableSurface {
    Q_OBJECT
public:
    explicit SampleSettingTile(SampleSettingTileOptions options, QWidget* parent = nullptr);
};

class SampleItemRow : public QWidget {
    Q_OBJECT
public:
    SampleItemRow(char32_t icon, const QString& title, const QString& subtitle, QWidget* parent = nullptr);
};

// A 120 x 72 card box with the shadows of one level, then the level's name.
class ElevationSample : public QWidget {
    Q_OBJECT
public:
    ElevationSample(const QString& name, double shadowScale, QWidget* parent = nullptr);
};

// The label in bodySmall in a 128-wide column, the value in bodyMedium w600 in textPrimary.
class SpecRow : public QWidget {
    Q_OBJECT
public:
    SpecRow(const QString& label, const QString& value, QWidget* parent = nullptr);
    QString value() const { return value_; }

private:
    QString value_;
};

}  // namespace tamsora
