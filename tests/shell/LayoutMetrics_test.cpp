/*
 * Checks how a window width becomes layout values, and how widgets keep up when that width
 * changes. The plain functions are compared with a table whose widths sit on both sides of the
 * limits 320, 600, 840 and 1440. The later tests resize real widgets and count signals or
 * rebuilds, which shows both that a change arrives and that an unimportant one stays quiet. They
 * run the event loop between resizes, so that each size is handled on its own before the next one
 * replaces it.
 */
#include "shell/design/LayoutMetrics.h"

#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tamsora;

namespace {

struct Row {
    double width;
    WindowSizeClass size;
    GridSpec grid;
    AxisPadding padding;
    double outerMargin;
    double maxContent;  // < 0: the width itself
    double dialog;  // < 0: the width itself
    ScaffoldKind scaffold;
    int columns;
};

using S = WindowSizeClass;
using K = ScaffoldKind;

// Each limit belongs to the class above it: 319.9 is still xs and 320 is already sm. The rows of
// xs and sm differ only in the class, and those of lg and xl only in class, scaffold and column
// count, so a change to one row often needs its neighbours changed too.
const Row kRows[] = {
    {0, S::xs, {4, 16, 16}, {16, 8}, 16, -1, -1, K::bottomTabs, 1},
    {319.9, S::xs, {4, 16, 16}, {16, 8}, 16, -1, -1, K::bottomTabs, 1},
    {320, S::sm, {4, 16, 16}, {16, 8}, 16, -1, -1, K::bottomTabs, 1},
    {500, S::sm, {4, 16, 16}, {16, 8}, 16, -1, -1, K::bottomTabs, 1},
    {599.9, S::sm, {4, 16, 16}, {16, 8}, 16, -1, -1, K::bottomTabs, 1},
    {600, S::md, {8, 16, 24}, {24, 12}, 24, 720, 560, K::navigationRail, 2},
    {700, S::md, {8, 16, 24}, {24, 12}, 24, 720, 560, K::navigationRail, 2},
    {839.9, S::md, {8, 16, 24}, {24, 12}, 24, 720, 560, K::navigationRail, 2},
    {840, S::lg, {12, 24, 32}, {32, 16}, 32, 840, 640, K::sideNavigation, 3},
    {1300, S::lg, {12, 24, 32}, {32, 16}, 32, 840, 640, K::sideNavigation, 3},
    {1439.9, S::lg, {12, 24, 32}, {32, 16}, 32, 840, 640, K::sideNavigation, 3},
    {1440, S::xl, {12, 24, 32}, {32, 16}, 32, 840, 640, K::threeColumn, 4},
    {2560, S::xl, {12, 24, 32}, {32, 16}, 32, 840, 640, K::threeColumn, 4},
};

}  // namespace

TEST(LayoutMetrics, EveryValueFollowsTheWidthTable)
{
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.width);
        const LayoutMetrics m = computeLayoutMetrics(r.width);
        EXPECT_EQ(m.windowSize, r.size);
        EXPECT_EQ(windowSizeFor(r.width), r.size);
        EXPECT_EQ(m.gridSpec, r.grid);
        EXPECT_EQ(m.pagePadding, r.padding);
        EXPECT_DOUBLE_EQ(m.outerMargin, r.outerMargin);
        // The negative mark stands for the row's own width: the row for 500 expects 500 here and
        // for the dialog, while the row for 700 expects the fixed 720 and 560.
        EXPECT_DOUBLE_EQ(m.maxContentWidth, r.maxContent < 0 ? r.width : r.maxContent);
        EXPECT_DOUBLE_EQ(m.dialogWidth, r.dialog < 0 ? r.width : r.dialog);
        EXPECT_EQ(m.scaffoldKind, r.scaffold);
        EXPECT_EQ(m.columns, r.columns);
    }
}

TEST(LayoutMetrics, ScreenTypeIsAClassificationOfTheWidth)
{
    // These limits are separate from those of the size classes: 1599 and 1600 are both xl in width
    // class, yet they are different screen types.
    const std::pair<double, ScreenType> cases[] = {
        {200, ScreenType::mobile},  {599, ScreenType::mobile},   {700, ScreenType::foldable},
        {1000, ScreenType::tablet}, {1599, ScreenType::desktop}, {1600, ScreenType::largeDesktop},
    };
    for (const auto& [w, type] : cases)
        EXPECT_EQ(screenTypeFor(w), type) << w;
}

TEST(LayoutMetrics, TextFormsNameTheEnumerationAndMember)
{
    EXPECT_EQ(toString(WindowSizeClass::lg), QStringLiteral("WindowSizeClass.lg"));
    EXPECT_EQ(toString(ScaffoldKind::navigationRail), QStringLiteral("ScaffoldKind.navigationRail"));
    EXPECT_EQ(toString(ScreenType::largeDesktop), QStringLiteral("ScreenType.largeDesktop"));
    // The column count is a whole number and prints plainly, while gutter and margin keep one
    // decimal even when it is zero, so 16 reads 16.0.
    EXPECT_EQ((GridSpec{8, 16, 24}).toString(), QStringLiteral("GridSpec(columns: 8, gutter: 16.0, margin: 24.0)"));
    EXPECT_EQ((GridSpec{8, 16, 24.5}).toString(), QStringLiteral("GridSpec(columns: 8, gutter: 16.0, margin: 24.5)"));
}

TEST(LayoutMetrics, GridSpecsCompareAndHashByValue)
{
    const GridSpec a{8, 16.0, 24.0};
    const GridSpec b{8, 16.0, 24.0};
    const GridSpec c{8, 16.0, 24.5};
    EXPECT_EQ(a, b);
    // QSet finds its elements by hash first, so equal specs must hash alike or the set below would
    // hold a and b twice. With c, which differs by half a unit of margin, two elements remain.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, c);
    QSet<GridSpec> set{a, b, c};
    EXPECT_EQ(set.size(), 2);
}

TEST(LayoutMetrics, WatcherFollowsTheWindowWidthOfItsWidget)
{
    QWidget window;
    window.resize(500, 400);
    auto* child = new QWidget(&window);
    // The watcher sits on a child but reads the width of the window around it, so it reports sm
    // for 500 whatever size the child itself has.
    auto& watcher = *new LayoutMetricsWatcher(child);  // owned by the child
    EXPECT_EQ(watcher.metrics().windowSize, WindowSizeClass::sm);
    EXPECT_EQ(layoutMetricsOf(child).windowSize, WindowSizeClass::sm);

    QSignalSpy metrics(&watcher, &LayoutMetricsWatcher::metricsChanged);
    QSignalSpy widths(&watcher, &LayoutMetricsWatcher::widthChanged);
    window.show();
    window.resize(550, 400);  // same class; below 600 the widths are the window's own
    QApplication::processEvents();
    // Showing the window adds no signal because its width is still 500. The step to 550 keeps the
    // class but moves the maximum content width from 500 to 550, so the metrics count as changed
    // too.
    ASSERT_EQ(widths.count(), 1);
    ASSERT_EQ(metrics.count(), 1);
    EXPECT_DOUBLE_EQ(watcher.metrics().maxContentWidth, 550);
    window.resize(1500, 400);
    QApplication::processEvents();
    window.resize(1600, 400);  // same metrics as 1500
    QApplication::processEvents();
    // The widths 550, 1500 and 1600 make three width signals, but the last step leaves every
    // metric equal and so adds no metrics signal.
    EXPECT_EQ(widths.count(), 3);
    ASSERT_EQ(metrics.count(), 2);
    EXPECT_EQ(watcher.metrics().windowSize, WindowSizeClass::xl);

    // Moved into another window, it follows that one.
    QWidget other;
    other.resize(700, 300);
    child->setParent(&other);
    // Changing the parent hides a widget, so it is shown again. No events are processed before the
    // check: the watcher must have the new window's 700 by the time these calls return.
    child->show();
    EXPECT_EQ(watcher.metrics().windowSize, WindowSizeClass::md);
}

TEST(LayoutMetrics, SizeClassBuilderRebuildsOnlyWhenTheClassChanges)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    window.resize(500, 300);
    QList<WindowSizeClass> built;
    auto* builder = new SizeClassBuilder([&built](WindowSizeClass s) {
        built << s;
        return new QLabel(memberName(s));
    });
    layout->addWidget(builder);
    window.show();
    QApplication::processEvents();
    ASSERT_FALSE(built.isEmpty());
    EXPECT_EQ(built.last(), WindowSizeClass::sm);
    // How often the content is built while the window first appears is left open. Later counts are
    // compared with this number instead of a fixed one.
    const auto before = built.size();
    QPointer<QWidget> first = builder->content();

    window.resize(590, 300);
    QApplication::processEvents();
    EXPECT_EQ(built.size(), before);  // still sm: the content and its state stay
    EXPECT_EQ(builder->content(), first.data());

    window.resize(900, 300);
    QApplication::processEvents();
    EXPECT_EQ(built.size(), before + 1);
    EXPECT_EQ(builder->sizeClass(), WindowSizeClass::lg);
    EXPECT_EQ(qobject_cast<QLabel*>(builder->content())->text(), QStringLiteral("lg"));
    // Replaced content is deleted later, and processEvents does not carry out such deletions, so
    // they are sent by hand before the guarded pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}
