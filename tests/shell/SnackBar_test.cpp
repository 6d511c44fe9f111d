/*
 * Shows snack bars through the shared host that snackBarHost() returns, over a real 800 x 600
 * widget. Host and theme are reached through global accessors, so what one test leaves there would
 * be seen by the next; the fixture therefore empties the host before and after each test and puts
 * the light theme back. Showing and hiding run through the event loop, which is why the tests wait
 * on signals and visibility rather than checking at once.
 */
#include "shell/design/CurrentTheme.h"
#include "shell/design/SnackBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tamsora;

namespace {

class SnackBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        snackBarHost().clear();
        window_.resize(800, 600);
        window_.show();
    }
    void TearDown() override
    {
        snackBarHost().clear();
        currentTheme().setTheme(Brightness::light, std::nullopt);
        // deleteLater() only takes effect when its event is handled, so widgets given up by
        // clear() are deleted here, while window_ still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QWidget window_;
};

}  // namespace

TEST_F(SnackBarTest, FloatsAtTheBottomAndShowsOneAtATime)
{
    QSignalSpy shown(&snackBarHost(), &SnackBarHost::shown);
    QSignalSpy hidden(&snackBarHost(), &SnackBarHost::hidden);
    showSnackBar(&window_, QStringLiteral("导出成功"), 100);
    showSnackBar(&window_, QStringLiteral("导入失败: 文件格式不正确"), 100);
    ASSERT_NE(snackBarHost().current(), nullptr);
    EXPECT_EQ(snackBarHost().pendingCount(), 1);
    SnackBarWidget* bar = snackBarHost().current();
    const QRect box = bar->geometry().marginsRemoved(bar->shadowMargins());
    EXPECT_EQ(box.left(), SnackBarHost::kInset);
    // QRect::bottom() is top + height - 1, hence the extra 1: in this 600 high window the box ends
    // at 599 - kInset.
    EXPECT_EQ(box.bottom(), window_.height() - SnackBarHost::kInset - 1);
    EXPECT_EQ(box.width(), window_.width() - 2 * SnackBarHost::kInset);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hidden.count() == 2; }, 5000));
    ASSERT_EQ(shown.count(), 2);
    EXPECT_EQ(shown.at(1).at(0).toString(), QStringLiteral("导入失败: 文件格式不正确"));
}

TEST_F(SnackBarTest, ActionRunsAndDismisses)
{
    int undone = 0;
    QSignalSpy hidden(&snackBarHost(), &SnackBarHost::hidden);
    // A minute on show is far longer than the waits below, so the bar can only leave because of
    // the click.
    showSnackBar(&window_, QStringLiteral("已删除"), 60000,
                 SnackBarAction{QStringLiteral("撤销"), [&undone] { ++undone; }});
    auto* button = qobject_cast<QAbstractButton*>(snackBarHost().current()->actionButton());
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 2000));
    button->click();
    EXPECT_EQ(undone, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hidden.count() == 1; }, 2000));
}

TEST_F(SnackBarTest, ActionColourFollowsTheInverseSurface)
{
    currentTheme().setPalette(AppPalette::light());  // dark inverse surface
    EXPECT_EQ(snackBarActionColor().rgba(), 0xFF5C96FFu);
    currentTheme().setPalette(AppPalette::dark());  // light inverse surface
    EXPECT_EQ(snackBarActionColor().rgba(), 0xFF0A59F7u);
}
