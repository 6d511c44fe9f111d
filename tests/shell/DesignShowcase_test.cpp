// The design showcase page: its rules (codes, chip, metrics rows), the page at a window width,
// the strength bars in both palettes, and, with TAMSORA_DESIGN_SHOWCASE_SHOTS=<folder>, a
// picture of each tab at 500 and 1500 wide in both themes.
#include "ThemePictures.h"

#include "shell/design/AppPalette.h"
#include "shell/design/Badges.h"
#include "shell/design/ClickableSurface.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/DesignShowcasePage.h"
#include "shell/design/LayoutMetrics.h"
#include "shell/design/ShowcaseControls.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace tamsora;

namespace {

QString specValue(const LayoutMetrics& metrics, const QString& label)
{
    for (const auto& [name, value] : windowSpecRows(metrics))
        if (name == label)
            return value;
    return QStringLiteral("<none>");
}

// The current theme is one object shared by the whole process. Resetting it in TearDown, which
// also runs after a failed ASSERT, keeps a dark palette from leaking into the next test.
class ThemeGuard : public ::testing::Test {
protected:
    void TearDown() override { currentTheme().setTheme(Brightness::light, std::nullopt); }
};

}  // namespace

TEST(DesignShowcaseRules, SwatchCodesDropTheAlphaDigits)
{
    // The alpha byte 0x14 is dropped and only the six colour digits stay. The third case holds the
    // padding: red and green are zero and still print as 0000 before 0A.
    EXPECT_EQ(swatchCode(QColor::fromRgba(0x140A59F7u)), QStringLiteral("#0A59F7"));
    EXPECT_EQ(swatchCode(AppPalette::light().primarySubtle), QStringLiteral("#0A59F7"));
    EXPECT_EQ(swatchCode(QColor::fromRgba(0xFF00000Au)), QStringLiteral("#00000A"));
    // The code is written on top of its swatch, so its colour follows the swatch's lightness:
    // white on the dark blue, near-black on white.
    EXPECT_EQ(swatchCodeColor(QColor(0xFF001A54u)), QColor(Qt::white));
    EXPECT_EQ(swatchCodeColor(QColor(0xFFFFFFFFu)), QColor(0xFF1A1A1Au));
    // A see-through colour is judged as it shows: faint blue over white is light.
    EXPECT_EQ(swatchCodeColor(QColor::fromRgba(0x140A59F7u), Qt::white), QColor(0xFF1A1A1Au));
    // At alpha 20 of 255 over black the blue blends to about (1, 7, 19), which is dark, so the
    // same colour now needs white text.
    EXPECT_EQ(swatchCodeColor(QColor::fromRgba(0x140A59F7u), Qt::black), QColor(Qt::white));
}

TEST(DesignShowcaseRules, ChipAndWindowRowsFollowTheWidth)
{
    // An empty contentWidth leaves that row unchecked. Below 600 the content may be as wide as the
    // window, and 500.7 must show as 500: the fraction is cut off, not rounded up to 501.
    const struct {
        double width;
        QString chip;
        QString scaffold;
        QString contentWidth;
    } cases[] = {
        {1300, QStringLiteral("LG · 12 列"), QStringLiteral("侧边导航"), {}},
        {500, QStringLiteral("SM · 4 列"), QStringLiteral("底部页签"), QStringLiteral("500")},
        {500.7, QStringLiteral("SM · 4 列"), QStringLiteral("底部页签"), QStringLiteral("500")},
        {700, QStringLiteral("MD · 8 列"), QStringLiteral("紧凑侧边栏"), {}},
        {1500, QStringLiteral("XL · 12 列"), QStringLiteral("侧边导航 + 详情栏"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const LayoutMetrics metrics = computeLayoutMetrics(c.width);
        EXPECT_EQ(sizeClassChipLabel(metrics), c.chip);
        EXPECT_EQ(specValue(metrics, QStringLiteral("骨架形态")), c.scaffold);
        if (!c.contentWidth.isEmpty()) {
            EXPECT_EQ(specValue(metrics, QStringLiteral("内容最大宽")), c.contentWidth);
        }
    }
    // The row shows twice the padding of one side: at 1500 the layout metrics hold 32 and 16,
    // which become 64 and 32.
    EXPECT_EQ(specValue(computeLayoutMetrics(1500), QStringLiteral("页面边距")), QStringLiteral("64 横 / 32 纵"));
    EXPECT_EQ(specValue(computeLayoutMetrics(1300), QStringLiteral("栅格")), QStringLiteral("12 列 · 间距 24"));
    // Four boxes have three gaps between them: (1000 - 3 * 16) / 4 = 238.
    EXPECT_DOUBLE_EQ(gridBoxWidth(1000, 4, 16), 238);
    // The gaps alone need 48, more than the 10 there are, so the width stops at zero and never
    // turns negative.
    EXPECT_DOUBLE_EQ(gridBoxWidth(10, 4, 16), 0);
}

TEST_F(ThemeGuard, StrengthBarsUseTheLevelColourInBothPalettes)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        currentTheme().setTheme(brightness, std::nullopt);
        const AppPalette& palette = AppPalette::forBrightness(brightness);
        // Level 0 fills no segment, so all four keep the divider colour and only the label carries
        // the error colour.
        StrengthLevelBar none(0, QStringLiteral("极弱"));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(none.segmentColor(i), palette.divider);
        EXPECT_EQ(none.labelColor(), palette.error);

        // Level 3 fills the segments 0 to 2 and leaves the fourth empty. The expected blue is a
        // literal because it is the same in both palettes.
        StrengthLevelBar good(3, QStringLiteral("良"));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(good.segmentColor(i), QColor(0xFF0A59F7u));
        EXPECT_EQ(good.segmentColor(3), palette.divider);

        // A level beyond the scale is cut to 4, which fills the last segment too and turns it to
        // the success colour.
        StrengthLevelBar clamped(9, QStringLiteral("强"));
        EXPECT_EQ(clamped.level(), 4);
        EXPECT_EQ(clamped.segmentColor(3), palette.success);
    }
}

TEST_F(ThemeGuard, PageShowsTheLiveMetricsAndTheGridOfTheWindow)
{
    DesignShowcasePage page;
    page.resize(1300, 900);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QTRY_COMPARE(page.sizeChip()->label(), QStringLiteral("LG · 12 列"));
    EXPECT_EQ(page.selectedTab(), 0);
    EXPECT_TRUE(page.tabChips().at(0)->isSelected());

    page.tabChips().at(4)->click();
    EXPECT_EQ(page.selectedTab(), 4);
    EXPECT_TRUE(page.tabChips().at(4)->isSelected());
    EXPECT_FALSE(page.tabChips().at(0)->isSelected());
    // The width 1300 is in the lg class, hence twelve boxes. They are found by object name at any
    // depth below the body, and the check is retried while the event loop brings the new tab in.
    QTRY_COMPARE(page.body()->findChildren<QWidget*>(QStringLiteral("gridBox")).size(), 12);
    QList<QWidget*> boxes = page.body()->findChildren<QWidget*>(QStringLiteral("gridBox"));
    // findChildren gives the order of the object tree, not of the screen. The gaps below are only
    // right between neighbours, so the boxes are sorted from left to right first.
    std::sort(boxes.begin(), boxes.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    // Until the layout has run the boxes have no useful geometry, and measuring then would compare
    // meaningless positions.
    QTRY_VERIFY(boxes.first()->width() > 0);
    for (qsizetype i = 1; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i]->x() - (boxes[i - 1]->x() + boxes[i - 1]->width()), 24);
    // Twelve boxes rarely divide the room into whole pixels. With 1000 to share, (1000 - 11 * 24)
    // / 12 is 61.33, so some boxes get 61 and others 62; a larger difference means an uneven grid.
    const int spread = boxes.last()->width() - boxes.first()->width();
    EXPECT_LE(std::abs(spread), 1);

    // A narrower window rebuilds the chip and the grid for its own size class.
    page.resize(500, 900);
    QTRY_COMPARE(page.sizeChip()->label(), QStringLiteral("SM · 4 列"));
    // The boxes are looked up again because the pointers gathered above belong to the earlier
    // grid, which the rebuild replaces.
    QTRY_COMPARE(page.body()->findChildren<QWidget*>(QStringLiteral("gridBox")).size(), 4);
    EXPECT_EQ(page.selectedTab(), 4);
}

TEST_F(ThemeGuard, EveryTabInBothThemesAtTwoWidths)
{
    const QString folder = test::themedPicturesFolder("TAMSORA_DESIGN_SHOWCASE_SHOTS");
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        currentTheme().setTheme(brightness, std::nullopt);
        for (const int width : {500, 1500}) {
            DesignShowcasePage page;
            page.resize(width, 1000);
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
            for (int tab = 0; tab < DesignShowcasePage::tabNames().size(); ++tab) {
                page.selectTab(tab);
                QApplication::processEvents();
                // Every tab has content that takes room at every width.
                QTRY_VERIFY(page.body()->height() > 200);
                EXPECT_LE(page.body()->width(), width);
                // Without a folder the size checks above are the whole test for this tab, and
                // nothing is drawn or written.
                if (folder.isEmpty())
                    continue;
                QTest::qWait(400);  // the motion and strength bars finish before the picture
                const QWidget* content = page.scrollArea()->widget();
                QPixmap picture(QSize(width, content->height() + 56 * 2));
                picture.fill(Qt::transparent);
                // The scroll area is made as high as its content, so that the picture holds the
                // whole tab and not just the part that fits in a 1000 pixel window.
                page.scrollArea()->setFixedHeight(content->height());
                page.resize(width, content->height() + 56 * 2);
                // The new sizes reach the child widgets through the event loop; rendering before
                // that would draw the old layout.
                QApplication::processEvents();
                page.render(&picture);
                picture.save(QStringLiteral("%1/design-%2-%3-%4.png")
                                 .arg(folder)
                                 .arg(tab)
                                 .arg(width)
                                 .arg(test::themeName(brightness)));
                // setFixedHeight set both the minimum and the maximum, so both are released.
                // Otherwise the next tab would be laid out and measured at this tab's height.
                page.scrollArea()->setMinimumHeight(0);
                page.scrollArea()->setMaximumHeight(QWIDGETSIZE_MAX);
                page.resize(width, 1000);
            }
        }
    }
}
