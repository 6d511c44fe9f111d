/*
 * Turns a window width into a size class and from that into all layout values, and keeps widgets
 * up to date as the width changes. The first half is pure functions without state.
 * LayoutMetricsWatcher filters events of its widget and of the window around it, and compares each
 * new width with the last before it signals. SizeClassBuilder listens to a watcher and replaces
 * its content only when the class differs.
 */
#include "shell/design/LayoutMetrics.h"

#include <QEvent>
#include <QHashFunctions>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace tamsora {

namespace {

// Whole numbers keep one decimal, so 16 gives "16.0"; other values get the shortest text that
// reads back as the same number, so 16.5 gives "16.5". The finite and 1e15 checks keep infinities,
// NaN and very large values out of the fixed format.
QString realText(double v)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(v, 'f', 1);
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

QString memberName(WindowSizeClass size)
{
    switch (size) {
    case WindowSizeClass::xs:
        return QStringLiteral("xs");
    case WindowSizeClass::sm:
        return QStringLiteral("sm");
    case WindowSizeClass::md:
        return QStringLiteral("md");
    case WindowSizeClass::lg:
        return QStringLiteral("lg");
    case WindowSizeClass::xl:
        return QStringLiteral("xl");
    }
    return {};
}

QString toString(WindowSizeClass size) { return QStringLiteral("WindowSizeClass.") + memberName(size); }

QString toString(ScaffoldKind kind)
{
    switch (kind) {
    case ScaffoldKind::bottomTabs:
        return QStringLiteral("ScaffoldKind.bottomTabs");
    case ScaffoldKind::navigationRail:
        return QStringLiteral("ScaffoldKind.navigationRail");
    case ScaffoldKind::sideNavigation:
        return QStringLiteral("ScaffoldKind.sideNavigation");
    case ScaffoldKind::threeColumn:
        return QStringLiteral("ScaffoldKind.threeColumn");
    }
    return {};
}

QString toString(ScreenType type)
{
    switch (type) {
    case ScreenType::mobile:
        return QStringLiteral("ScreenType.mobile");
    case ScreenType::foldable:
        return QStringLiteral("ScreenType.foldable");
    case ScreenType::tablet:
        return QStringLiteral("ScreenType.tablet");
    case ScreenType::desktop:
        return QStringLiteral("ScreenType.desktop");
    case ScreenType::largeDesktop:
        return QStringLiteral("ScreenType.largeDesktop");
    }
    return {};
}

QString GridSpec::toString() const
{
    return QStringLiteral("GridSpec(columns: %1, gutter: %2, margin: %3)")
        .arg(columns)
        .arg(realText(gutter), realText(margin));
}

// Hashes the same three fields that the defaulted equality compares, so equal specs hash equally;
// a field added to GridSpec belongs here too.
size_t qHash(const GridSpec& spec, size_t seed) noexcept
{
    return qHashMulti(seed, spec.columns, spec.gutter, spec.margin);
}

// The tests run in ascending order, so each one needs only its upper bound: 599.5 is sm, 600 is
// md.
WindowSizeClass windowSizeFor(double w)
{
    if (w < 320)
        return WindowSizeClass::xs;
    if (w < 600)
        return WindowSizeClass::sm;
    if (w < 840)
        return WindowSizeClass::md;
    if (w < 1440)
        return WindowSizeClass::lg;
    return WindowSizeClass::xl;
}

LayoutMetrics computeLayoutMetrics(double w)
{
    LayoutMetrics m;
    m.windowSize = windowSizeFor(w);
    switch (m.windowSize) {
    case WindowSizeClass::xs:
    case WindowSizeClass::sm:
        m.gridSpec = {4, 16, 16};
        m.pagePadding = {16, 8};
        m.outerMargin = 16;
        // Content and dialogs fill the window in these two classes, so the metrics differ at each
        // width, not only at a breakpoint.
        m.maxContentWidth = w;
        m.dialogWidth = w;
        m.scaffoldKind = ScaffoldKind::bottomTabs;
        m.columns = 1;
        break;
    case WindowSizeClass::md:
        m.gridSpec = {8, 16, 24};
        m.pagePadding = {24, 12};
        m.outerMargin = 24;
        m.maxContentWidth = 720;
        m.dialogWidth = 560;
        m.scaffoldKind = ScaffoldKind::navigationRail;
        m.columns = 2;
        break;
    case WindowSizeClass::lg:
    case WindowSizeClass::xl:
        m.gridSpec = {12, 24, 32};
        m.pagePadding = {32, 16};
        m.outerMargin = 32;
        m.maxContentWidth = 840;
        m.dialogWidth = 640;
        m.scaffoldKind = m.windowSize == WindowSizeClass::xl ? ScaffoldKind::threeColumn : ScaffoldKind::sideNavigation;
        m.columns = m.windowSize == WindowSizeClass::xl ? 4 : 3;
        break;
    }
    return m;
}

ScreenType screenTypeFor(double w)
{
    switch (windowSizeFor(w)) {
    case WindowSizeClass::xs:
    case WindowSizeClass::sm:
        return ScreenType::mobile;
    case WindowSizeClass::md:
        return ScreenType::foldable;
    case WindowSizeClass::lg:
        return ScreenType::tablet;
    case WindowSizeClass::xl:
        // The one split that the size class does not carry: 1440 up to 1600 is desktop, 1600 and
        // above largeDesktop.
        return w >= 1600 ? ScreenType::largeDesktop : ScreenType::desktop;
    }
    return ScreenType::mobile;
}

double windowWidthOf(const QWidget* widget)
{
    // Without a widget the width is 0, which classifies as xs.
    if (!widget)
        return 0;
    return widget->window()->width();
}

LayoutMetrics layoutMetricsOf(const QWidget* widget) { return computeLayoutMetrics(windowWidthOf(widget)); }

// The watcher is a child of the widget it follows, so the plain widget_ pointer stays valid.
// Nothing can be connected during construction, so the starting state has to be read from width()
// and metrics().
LayoutMetricsWatcher::LayoutMetricsWatcher(QWidget* widget) : QObject(widget), widget_(widget)
{
    widget_->installEventFilter(this);
    rehook();
    width_ = windowWidthOf(widget_);
    metrics_ = computeLayoutMetrics(width_);
}

// Re-parenting or showing the widget can put it in another window, so the window is looked up
// again before its own events are handled. Events are only observed and go on to the base class.
bool LayoutMetricsWatcher::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (watched == widget_ && (type == QEvent::ParentChange || type == QEvent::Show))
        rehook();
    if (watched == window_ && (type == QEvent::Resize || type == QEvent::Show))
        refresh();
    return QObject::eventFilter(watched, event);
}

void LayoutMetricsWatcher::rehook()
{
    QWidget* window = widget_->window();
    if (window != window_) {
        // When the widget is itself the window, one filter serves both roles. Removing it here
        // would also end the ParentChange notices that lead to this method.
        if (window_ && window_ != widget_)
            window_->removeEventFilter(this);
        window_ = window;
        if (window_ != widget_)
            window_->installEventFilter(this);
    }
    refresh();
}

// From 1000 to 1100 only widthChanged fires, since both are lg with equal metrics; from 500 to 550
// both signals fire, because maxContentWidth follows the width. While widthChanged runs, width()
// is already new but metrics() still holds the previous values.
void LayoutMetricsWatcher::refresh()
{
    const double w = windowWidthOf(widget_);
    if (w == width_)
        return;
    width_ = w;
    emit widthChanged(w);
    const LayoutMetrics m = computeLayoutMetrics(w);
    if (m == metrics_)
        return;
    metrics_ = m;
    emit metricsChanged(m);
}

SizeClassBuilder::SizeClassBuilder(Builder builder, QWidget* parent)
    : QWidget(parent), builder_(std::move(builder)), watcher_(new LayoutMetricsWatcher(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(watcher_, &LayoutMetricsWatcher::widthChanged, this, [this](double w) { rebuild(windowSizeFor(w)); });
    rebuild(windowSizeFor(watcher_->width()));
}

void SizeClassBuilder::rebuild(WindowSizeClass sizeClass)
{
    // built_ lets the first call through even when the class equals the initial xs; otherwise a
    // narrow window would start without content.
    if (built_ && sizeClass == sizeClass_)
        return;
    built_ = true;
    sizeClass_ = sizeClass;
    if (content_) {
        // The old content may be on the call stack (a click that resized the window).
        content_->hide();
        // Deletion is deferred, so the old widget has to leave the layout now or it would share
        // the space with its successor.
        layout()->removeWidget(content_);
        content_->deleteLater();
    }
    // A missing builder or a null result leaves the area empty; rebuilt is still emitted.
    QWidget* content = builder_ ? builder_(sizeClass) : nullptr;
    content_ = content;
    if (content)
        layout()->addWidget(content);
    emit rebuilt(sizeClass);
}

}  // namespace tamsora
