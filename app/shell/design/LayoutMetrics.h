#pragma once
// Every size that depends on the window comes from one pure function of the window's
// logical width: the size class, the grid, paddings, widths, navigation frame and column
// count. Breakpoints follow the window width, never the platform.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>

namespace tamsora {

enum class WindowSizeClass { xs, sm, md, lg, xl };
enum class ScaffoldKind { bottomTabs, navigationRail, sideNavigation, threeColumn };
enum class ScreenType { mobile, foldable, tablet, desktop, largeDesktop };

// "WindowSizeClass.xs", "ScaffoldKind.bottomTabs", "ScreenType.mobile", ...
QString toString(WindowSizeClass size);
QString toString(ScaffoldKind kind);
QString toString(ScreenType type);
// The member name alone ("xs", "bottomTabs", ...).
QString memberName(WindowSizeClass size);

struct GridSpec {
    int columns = 0;
    double gutter = 0;  // logical px between columns
    double margin = 0;  // logical px at the grid's outer edges

    bool operator==(const GridSpec& other) const = default;
    // "GridSpec(columns: 8, gutter: 16.0, margin: 24.0)"
    QString toString() const;
};

size_t qHash(const GridSpec& spec, size_t seed = 0) noexcept;

// A padding that is the same on both sides of each axis.
struct AxisPadding {
    double horizontal = 0;  // on the left and on the right
    double vertical = 0;  // at the top and at the bottom

    bool operator==(const AxisPadding& other) const = default;
};

struct LayoutMetrics {
    WindowSizeClass windowSize = WindowSizeClass::xs;
    GridSpec gridSpec;
    AxisPadding pagePadding;
    double outerMargin = 0;  // spacing between page blocks
    double maxContentWidth = 0;  // the widest a page's content may grow
    double dialogWidth = 0;  // the widest a form may grow
    ScaffoldKind scaffoldKind = ScaffoldKind::bottomTabs;
    int columns = 1;  // columns of card flows

    bool operator==(const LayoutMetrics& other) const = default;
};

// Breakpoints 320, 600, 840 and 1440; each bound is inclusive below and exclusive above.
WindowSizeClass windowSizeFor(double width);
LayoutMetrics computeLayoutMetrics(double width);
// A classification only; nothing in LayoutMetrics depends on it.
ScreenType screenTypeFor(double width);

// The metrics of the window the widget is shown in (its top-level widget's width).
double windowWidthOf(const QWidget* widget);
LayoutMetrics layoutMetricsOf(const QWidget* widget);

// Follows the width of the window a widget is shown in, also across re-parenting, and
// reports when the width or the metrics change.
class LayoutMetricsWatcher : public QObject {
    Q_OBJECT
public:
    explicit LayoutMetricsWatcher(QWidget* widget);

    double width() const { return width_; }
    const LayoutMetrics& metrics() const { return metrics_; }

signals:
    void widthChanged(double width);
    void metricsChanged(const tamsora::LayoutMetrics& metrics);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rehook();
    void refresh();

    QWidget* widget_;
    QPointer<QWidget> window_;
    double width_ = -1;
    LayoutMetrics metrics_;
};

// Shows what its builder returns for the size class of the current window width and builds
// it again when the window crosses into another size class. (Within one class the content
// stays, with its state.)
class SizeClassBuilder : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(WindowSizeClass)>;
    explicit SizeClassBuilder(Builder builder, QWidget* parent = nullptr);

    WindowSizeClass sizeClass() const { return sizeClass_; }
    QWidget* content() const { return content_; }

signals:
    void rebuilt(tamsora::WindowSizeClass sizeClass);

private:
    void rebuild(WindowSizeClass sizeClass);

    Builder builder_;
    LayoutMetricsWatcher* watcher_;
    QPointer<QWidget> content_;
    WindowSizeClass sizeClass_ = WindowSizeClass::xs;
    bool built_ = false;
};

}  // namespace tamsora
