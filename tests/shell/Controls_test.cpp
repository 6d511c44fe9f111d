/*
 * Drives the shared controls with simulated clicks, key presses and clipboard pastes, then checks
 * the state they report: resolved colours, sizes, texts, child widgets and signal counts, not
 * pixels. Expected colours mostly come from paletteOf() at the moment of the check, so they follow
 * the palette that is current then. The tests share two process-wide settings, the theme and the
 * page closer, and the fixture resets both after each test. Tests that depend on focus or on
 * laid-out geometry show a window first, wait until it is exposed and let pending events run
 * before they assert.
 */
#include "shell/design/AppIcons.h"
#include "shell/design/Badges.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/NoticeBanner.h"
#include "shell/design/PageFrame.h"
#include "shell/design/Panels.h"
#include "shell/design/SectionHeader.h"
#include "shell/design/Settings.h"
#include "shell/design/SidebarNavItem.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/ToggleSwitch.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tamsora;

namespace {

// Tests change the theme and the page closer without undoing it themselves. Both outlive a test
// body, so a new test that touches either one should use this fixture too.
class ControlsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The notice banner test leaves the dark palette installed. Without this reset, a test
        // that runs later in the same process would resolve dark colours.
        currentTheme().setTheme(Brightness::light, std::nullopt);
        // The page frame test installs a closer that captures a local variable by reference.
        // Replacing it with an empty function keeps that reference from being used after the test
        // has returned.
        setPageCloser({});
    }
};

}  // namespace

TEST_F(ControlsTest, PasswordFieldTogglesItsMaskAndReportsTheNewFlag)
{
    // The third argument starts the field masked. The icon shows the present state while the
    // tooltip names what a click will do, so a masked field pairs visibilityOff with the text for
    // showing the password.
    PasswordField field(QStringLiteral("主密码"), QStringLiteral("请输入主密码"), true);
    // Connected before the first click, so the count of 2 below covers exactly the two clicks.
    QSignalSpy changes(&field, &PasswordField::obscuredChanged);
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field.toggleButton()->code(), icons::visibilityOff);
    EXPECT_EQ(field.toggleButton()->toolTip(), QStringLiteral("显示密码"));

    QTest::mouseClick(field.toggleButton(), Qt::LeftButton);
    EXPECT_FALSE(field.isObscured());
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(field.toggleButton()->code(), icons::visibility);
    EXPECT_EQ(field.toggleButton()->toolTip(), QStringLiteral("隐藏密码"));

    QTest::mouseClick(field.toggleButton(), Qt::LeftButton);
    EXPECT_TRUE(field.isObscured());
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Password);
    // ASSERT, because at(0) and at(1) below need both entries to exist. The signal carries the
    // flag after the change: false for the first click, true for the second.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_FALSE(changes.at(0).at(0).toBool());
    EXPECT_TRUE(changes.at(1).at(0).toBool());
}

// setObscured() has to compare with the flag the caller passed last, not with what is shown.
// Traced: built with true, toggled to shown, true again is ignored, false is taken as new, and
// true then masks the field. Comparing with the shown state instead would mask the field at the
// first setObscured(true) and undo the user's toggle.
TEST_F(ControlsTest, PasswordFieldTakesTheCallersFlagOnlyWhenItChanges)
{
    PasswordField field(QStringLiteral("密码"), QString(), true);
    field.toggleObscured();  // shown now, the caller did not store it
    field.setObscured(true);  // rebuilt with the same flag as before: no change
    EXPECT_FALSE(field.isObscured());
    // The field is already unmasked here, so the visible state stays the same. The call matters
    // because it makes false the last flag passed, which lets the next setObscured(true) count as
    // a change.
    field.setObscured(false);  // a different flag replaces the shown one
    EXPECT_FALSE(field.isObscured());
    field.setObscured(true);
    EXPECT_TRUE(field.isObscured());
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Password);
}

TEST_F(ControlsTest, OneLineFieldsDropLineBreaks)
{
    PasswordField password(QStringLiteral("密码"));
    LabeledTextField name(QStringLiteral("保险库名称"));
    // The casts give the braced list one element type. The two pointers have different types, and
    // the loop could not deduce a common one by itself.
    for (AppTextField* field : {static_cast<AppTextField*>(&password), static_cast<AppTextField*>(&name)}) {
        // A line break is removed, not turned into a space: "ab\ncd" has to arrive as "abcd".
        QApplication::clipboard()->setText(QStringLiteral("ab\ncd"));
        field->lineEdit()->paste();
        EXPECT_EQ(field->text(), QStringLiteral("abcd"));
        // Pasting inserts at the cursor, so text left over from the first paste would make the
        // second result "abcdxyz".
        field->lineEdit()->clear();
        // Covers the two-character \r\n and the Unicode line separator U+2028. All three
        // characters go, which leaves "xyz".
        QApplication::clipboard()->setText(QStringLiteral("x\r\ny\u2028z"));
        field->lineEdit()->paste();
        EXPECT_EQ(field->text(), QStringLiteral("xyz"));
        field->lineEdit()->clear();
    }
}

TEST_F(ControlsTest, PasswordFieldSubmitsAndValidates)
{
    PasswordField field(QStringLiteral("密码"));
    QSignalSpy submitted(&field, &AppTextField::submitted);
    field.setText(QStringLiteral("secret"));
    // The key goes to the inner line edit, while the signal comes from the field around it and
    // carries the text at that moment.
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    ASSERT_EQ(submitted.count(), 1);
    EXPECT_EQ(submitted.at(0).at(0).toString(), QStringLiteral("secret"));

    // A validator returns the message to show, or an empty string when the value is fine. "secret"
    // has 6 characters and gets the message; "long enough" has 11 and passes.
    field.setValidator([](const QString& v) { return v.size() < 8 ? QStringLiteral("密码长度不足 8 位") : QString(); });
    // Setting the validator does not clear the text, so this judges the "secret" entered above. A
    // failure returns false and also leaves its mark on the field, as the message and as the error
    // colour of the outline.
    EXPECT_FALSE(field.validate());
    EXPECT_EQ(field.errorText(), QStringLiteral("密码长度不足 8 位"));
    EXPECT_EQ(field.currentBorder().color, paletteOf().error);
    field.setText(QStringLiteral("long enough"));
    EXPECT_TRUE(field.validate());
    EXPECT_TRUE(field.errorText().isEmpty());
}

TEST_F(ControlsTest, FieldOutlineFollowsItsState)
{
    QWidget window;
    auto* field = new LabeledTextField(QStringLiteral("账号"), QStringLiteral("请输入手机号"), &window);
    // A second place for the focus, so that the field can lose it on demand. It sits 100 pixels
    // down because no layout keeps the two apart.
    auto* other = new QLineEdit(&window);
    other->move(0, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    other->setFocus();  // showing the window focused the first field
    QApplication::processEvents();
    // The idle outline checked next is only meaningful without focus, so the test stops here if
    // the focus has not moved.
    ASSERT_FALSE(field->lineEdit()->hasFocus());
    EXPECT_EQ(field->currentBorder().color, paletteOf().border);
    EXPECT_DOUBLE_EQ(field->currentBorder().width, 1);
    EXPECT_DOUBLE_EQ(field->currentBorder().radius, 12);
    EXPECT_FALSE(field->isLabelFloating());
    // setFocus() takes effect only when the window is active, which not each platform grants to a
    // test window. The checks on the focused look are therefore made only if the focus really
    // arrived.
    field->lineEdit()->setFocus();
    QApplication::processEvents();
    if (field->lineEdit()->hasFocus()) {
        EXPECT_EQ(field->currentBorder().color, paletteOf().primary);
        EXPECT_DOUBLE_EQ(field->currentBorder().width, 2);
        EXPECT_TRUE(field->isLabelFloating());
    }
    // Focus leaves before the text is set. Otherwise a floating label could be due to the focus
    // and would prove nothing about the value.
    other->setFocus();
    field->setText(QStringLiteral("13800000000"));
    EXPECT_TRUE(field->isLabelFloating());  // a value keeps the label up
    field->setEnabled(false);
    EXPECT_EQ(field->currentBorder().color, paletteOf().divider);
    // Created after setText(), so the count covers only re-enabling the field and the single typed
    // key.
    QSignalSpy edits(field, &AppTextField::textEdited);
    // A disabled widget ignores key events, so the field has to be enabled again before typing.
    field->setEnabled(true);
    field->lineEdit()->setFocus();
    QTest::keyClicks(field->lineEdit(), QStringLiteral("9"));
    EXPECT_EQ(edits.count(), 1);
}

TEST_F(ControlsTest, LoadErrorPanelRetryRunsTheAction)
{
    int retried = 0;
    // One click has to do both: run this action and emit retryRequested. The action captures the
    // counter by reference; the counter is declared first and so outlives the panel.
    LoadErrorPanel panel(QStringLiteral("网络不可用"), [&retried] { ++retried; });
    QSignalSpy spy(&panel, &LoadErrorPanel::retryRequested);
    EXPECT_EQ(panel.panel()->titleLabel()->text(), QStringLiteral("加载失败"));
    EXPECT_EQ(panel.panel()->messageLabel()->text(), QStringLiteral("网络不可用"));
    EXPECT_EQ(panel.panel()->iconView()->code(), 0xE238u);
    EXPECT_EQ(panel.retryButton()->text(), QStringLiteral("重试"));
    EXPECT_EQ(panel.retryButton()->minimumHeight(), 40);
    QTest::mouseClick(panel.retryButton(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(retried, 1);
}

// An empty message or a missing action yields no widget at all, so the accessors return null and
// callers must check before using them.
TEST_F(ControlsTest, MessagePanelWithoutMessageOrActionShowsCircleAndTitle)
{
    MessagePanel panel(QStringLiteral("暂无登录设备"), QString(), 0xE1CC);
    EXPECT_EQ(panel.messageLabel(), nullptr);
    EXPECT_EQ(panel.action(), nullptr);
    // findChildren() searches all levels below the panel, so a message label that was created and
    // merely hidden would raise this count to 2.
    EXPECT_EQ(panel.findChildren<TextLabel*>().size(), 1);
    EXPECT_EQ(panel.iconView()->iconSize(), 32);
}

TEST_F(ControlsTest, CountBadgePrintsTheCapBeyondNinetyNine)
{
    // Each row is count, cap and expected text. The cap itself is still printed as a number: 99
    // gives "99" and 100 gives "99+". The last row shows that the text is built from the cap
    // passed in, as 500 with a cap of 50 gives "50+".
    const std::tuple<int, int, const char*> cases[] = {
        {0, 99, "0"}, {6, 99, "6"}, {99, 99, "99"}, {100, 99, "99+"}, {128, 99, "99+"}, {500, 50, "50+"},
    };
    for (const auto& [count, cap, text] : cases)
        EXPECT_EQ(CountBadge::textFor(count, cap), QString::fromLatin1(text)) << count;
    CountBadge badge(6, 99);
    // The width has only a lower limit, while the height is exact.
    EXPECT_GE(badge.sizeHint().width(), 16);
    EXPECT_EQ(badge.sizeHint().height(), 18);
}

TEST_F(ControlsTest, StatusChipPicksItsTextColourByBrightness)
{
    // With the last argument true the chip is filled: its background is the colour itself, and the
    // text turns light or dark depending on how bright that colour is.
    StatusChip onPrimary(QStringLiteral("主账号"), icons::verified, &AppPalette::primary, true);
    EXPECT_EQ(onPrimary.contentColor().rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(onPrimary.backgroundColor(), paletteOf().primary);
    // A fixed QColor is accepted as well as a palette member. This near-white one forces the dark
    // text colour.
    StatusChip onLight(QStringLiteral("浅色"), std::nullopt, QColor::fromRgba(0xFFF5F5F5), true);
    EXPECT_EQ(onLight.contentColor().rgba(), 0xFF1A1A1Au);
    // Without the fill, text and icon take the colour itself, and the same colour at 12% and 24%
    // opacity makes the background and the outline.
    StatusChip outlined(QStringLiteral("已收藏"), icons::star, &AppPalette::warning);
    EXPECT_EQ(outlined.contentColor(), paletteOf().warning);
    EXPECT_EQ(outlined.backgroundColor(), withOpacity(paletteOf().warning, 0.12));
    EXPECT_EQ(outlined.outlineColor(), withOpacity(paletteOf().warning, 0.24));
    EXPECT_EQ(outlined.sizeHint().height(), 24);
}

TEST_F(ControlsTest, NoticeBannerDefaultsToTheInformationLook)
{
    NoticeBanner banner(QStringLiteral("保险库将在 5 分钟后自动锁定，请及时保存修改。"), QStringLiteral("安全提醒"));
    EXPECT_EQ(banner.iconView()->code(), icons::infoOutline);
    EXPECT_EQ(banner.iconView()->resolvedColor(), paletteOf().info);
    EXPECT_EQ(banner.resolvedBackground(), withOpacity(paletteOf().info, 0.08));
    EXPECT_EQ(banner.resolvedBorder(), withOpacity(paletteOf().info, 0.20));
    // The palette changes while the banner exists, and the banner is not rebuilt. Its colours must
    // therefore be looked up when asked for, and not only the hue changes: the background opacity
    // goes from 0.08 to 0.16 and the border from 0.20 to 0.32.
    currentTheme().setPalette(AppPalette::dark());
    EXPECT_EQ(banner.resolvedBackground(), withOpacity(AppPalette::dark().info, 0.16));
    EXPECT_EQ(banner.resolvedBorder(), withOpacity(AppPalette::dark().info, 0.32));
    // An empty title creates no title label. The dark palette is still current here, which is why
    // the expected icon colour comes from AppPalette::dark().
    NoticeBanner untitled(QStringLiteral("网络连接不可用，已保留本地修改。"), QString(), icons::errorOutline,
                          &AppPalette::error);
    EXPECT_EQ(untitled.titleLabel(), nullptr);
    EXPECT_EQ(untitled.iconView()->resolvedColor(), AppPalette::dark().error);
}

TEST_F(ControlsTest, SettingsRowStates)
{
    int taps = 0;
    SettingsRowOptions off;
    off.title = QStringLiteral("开机自动启动");
    off.subtitle = QStringLiteral("系统启动时自动运行Tamsora");
    off.icon = 0xF00B8;
    off.enabled = false;
    off.onTap = [&taps] { ++taps; };
    SettingsRow disabled(off);
    // The row is never shown or laid out, so it is given a known size that contains the click
    // position below.
    disabled.resize(400, 72);
    QTest::mouseClick(&disabled, Qt::LeftButton, {}, QPoint(100, 30));
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(disabled.titleLabel()->resolvedColor(), paletteOf().textTertiary);

    // The copied options keep the same onTap, which counts into the same variable. The total of 1
    // further down therefore means that only the click on the enabled row got through.
    SettingsRowOptions on = off;
    on.enabled = true;
    SettingsRow enabled(on);
    enabled.resize(400, 72);
    QTest::mouseClick(&enabled, Qt::LeftButton, {}, QPoint(100, 30));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(enabled.titleLabel()->resolvedColor(), paletteOf().textPrimary);
    EXPECT_EQ(enabled.titleLabel()->textStyle().weight, 700);
    // With no trailing widget set and showChevron left at its default, the chevron fills that
    // place. trailingPart() does not promise an IconView, hence the cast and the ASSERT before it
    // is used.
    auto* chevron = qobject_cast<IconView*>(enabled.trailingPart());
    ASSERT_NE(chevron, nullptr);
    EXPECT_EQ(chevron->code(), 0xF63Bu);

    SettingsRowOptions danger;
    danger.title = QStringLiteral("删除保险库");
    danger.subtitle = QStringLiteral("删除后无法恢复，请谨慎操作");
    danger.icon = 0xF695;
    // A destructive row colours its title and icon with the error colour. The box behind the icon
    // then takes errorContainer at 0.72, instead of the icon's own colour at 0.12 as in the plain
    // case at the end of this test.
    danger.destructive = true;
    // Neither a chevron nor a trailing widget leaves trailingPart() null.
    danger.showChevron = false;
    SettingsRow destructive(danger);
    EXPECT_EQ(destructive.titleLabel()->resolvedColor(), paletteOf().error);
    auto* icon = qobject_cast<SettingsRowIcon*>(destructive.leading());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->iconView()->resolvedColor(), paletteOf().error);
    EXPECT_EQ(icon->boxColor(), withOpacity(paletteOf().errorContainer, 0.72));
    EXPECT_EQ(destructive.trailingPart(), nullptr);

    SettingsRowIcon plain(0xF44A, &AppPalette::textSecondary);
    EXPECT_EQ(plain.boxColor(), withOpacity(paletteOf().textSecondary, 0.12));
}

TEST_F(ControlsTest, SettingsSectionPutsDividersBetweenRows)
{
    auto row = [](const char* title) {
        SettingsRowOptions o;
        o.title = QString::fromUtf8(title);
        o.subtitle = QStringLiteral("说明");
        o.icon = 0xF888;
        return new SettingsRow(o);
    };
    // Dividers go between rows only, not above the first or below the last: 1 row gives 0 and 3
    // rows give 2.
    SettingsSection one(QStringLiteral("会话"), 0xF88B, {row("注销退出")});
    EXPECT_EQ(one.rowCount(), 1);
    EXPECT_EQ(one.dividerCount(), 0);
    SettingsSection three(QStringLiteral("账户安全"), 0xF013E, {row("修改密码"), row("登录设备管理"), row("其他")});
    EXPECT_EQ(three.dividerCount(), 2);
    EXPECT_EQ(three.header()->titleLabel()->text(), QStringLiteral("账户安全"));
}

TEST_F(ControlsTest, SidebarNavItemShowsSelection)
{
    SidebarNavItem item(QStringLiteral("收藏的项目"), 0xE5FD);
    QSignalSpy clicks(&item, &QAbstractButton::clicked);
    EXPECT_EQ(item.iconView()->resolvedColor(), paletteOf().textSecondary);
    EXPECT_EQ(item.label()->textStyle().weight, 400);
    // Selection has to reach both child widgets: icon and label switch to the primary colour, and
    // the label's weight goes from 400 to 600.
    item.setItemSelected(true);
    EXPECT_TRUE(item.isSelected());
    EXPECT_EQ(item.iconView()->resolvedColor(), paletteOf().primary);
    EXPECT_EQ(item.label()->resolvedColor(), paletteOf().primary);
    EXPECT_EQ(item.label()->textStyle().weight, 600);
    item.resize(220, 40);
    QTest::mouseClick(&item, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_GE(item.minimumHeight(), 40);
}

TEST_F(ControlsTest, TextLabelWrapsAndStopsAtItsLineLimit)
{
    TextLabel label(QStringLiteral("按保存顺序显示账号、安全和自定义字段，按保存顺序显示账号、安全和自定义字段"),
                    AppTypography::bodySmall);
    label.setWordWrap(true);
    label.setMaxLines(2);
    // The height is asked for at the same width the label then gets. setMaxLines() comes first, so
    // the answer is already limited to two lines of 20 pixels, even though the text would wrap
    // onto more.
    label.resize(120, label.heightForWidth(120));
    const QStringList lines = label.visibleLines();
    // last() needs a non-empty list, so a wrong number of lines ends the test here.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("…")));
    EXPECT_EQ(label.heightForWidth(120), 2 * 20);
    // Without word wrap the label keeps to one line and shortens it with a single ellipsis
    // character, not three dots.
    TextLabel single(QStringLiteral("一个很长很长很长的标题"), AppTypography::bodyMedium);
    single.resize(40, 22);
    EXPECT_TRUE(single.visibleLines().first().endsWith(QStringLiteral("…")));
}

TEST_F(ControlsTest, PageFrameTopBarAndEmbeddedForm)
{
    PageFrameOptions bare;
    // Switching the bar off means it is not created, so topBar() returns null.
    bare.showTopBar = false;
    PageFrame noBar(new QLabel(QStringLiteral("内容")), bare);
    EXPECT_EQ(noBar.topBar(), nullptr);

    QWidget* closed = nullptr;
    // The closer is global and receives the page whose back button was clicked, which lets the
    // test compare it with the frame itself.
    setPageCloser([&closed](QWidget* page) { closed = page; });
    PageFrameOptions titled;
    titled.title = QStringLiteral("设置");
    PageFrame withBar(new QLabel(QStringLiteral("内容")), titled);
    ASSERT_NE(withBar.topBar(), nullptr);
    EXPECT_EQ(withBar.topBar()->backButton()->code(), 0xE092u);
    EXPECT_EQ(withBar.topBar()->height(), 56);
    QTest::mouseClick(withBar.topBar()->backButton(), Qt::LeftButton);
    EXPECT_EQ(closed, &withBar);  // no back action: the page is closed

    int backs = 0;
    // A back action replaces the closer and does not run in addition to it: the counter rises and
    // closed stays null.
    titled.backAction = [&backs] { ++backs; };
    PageFrame custom(new QLabel, titled);
    // The earlier click left this pointing at withBar, which would make the last check fail.
    closed = nullptr;
    QTest::mouseClick(custom.topBar()->backButton(), Qt::LeftButton);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(closed, nullptr);

    PageFrameOptions embedded;
    embedded.embedded = true;
    // Set on purpose to conflict with embedded: the embedded form wins, and no top bar is built.
    embedded.showTopBar = true;
    embedded.embeddedHeader = new QLabel(QStringLiteral("页头"));
    PageFrame pane(new QLabel, embedded);
    EXPECT_TRUE(pane.isEmbeddedForm());
    EXPECT_EQ(pane.topBar(), nullptr);
}

TEST_F(ControlsTest, PageFramesPlaceContentByTheWindowMetrics)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Without margins the frame gets the full window width, so the widths set below are the widths
    // it is judged by.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new QLabel(QStringLiteral("表单"));
    ScrollPageFrameOptions options;
    options.title = QStringLiteral("修改密码");
    auto* frame = new ScrollPageFrame(body, options);
    layout->addWidget(frame);
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(frame->contentPadding(), QMargins(64, 32, 64, 32));
    // Layout requests are posted as events. The body's geometry is final only after they have run.
    QApplication::processEvents();
    // The limit of 640 includes the side padding of 64 + 64 = 128, so the body may be at most 512
    // wide. A 1000 pixel window would otherwise leave it 872.
    EXPECT_LE(body->width() + 128, 640);
    EXPECT_EQ(body->geometry().top(), 32);

    // Each step down in width selects a smaller padding: 64/32 at 1000, 48/24 at 700 and 32/16 at
    // 500.
    window.resize(700, 700);
    QApplication::processEvents();
    EXPECT_EQ(frame->contentPadding(), QMargins(48, 24, 48, 24));
    window.resize(500, 700);
    QApplication::processEvents();
    EXPECT_EQ(frame->contentPadding(), QMargins(32, 16, 32, 16));

    auto* pageBody = new QLabel(QStringLiteral("列表"));
    auto* page = new PageFrame(pageBody);
    layout->addWidget(page);
    // Wide enough for the limit to matter: 1500 less 32 on either side leaves 1436, well over 840,
    // so centring becomes visible.
    window.resize(1500, 700);
    QApplication::processEvents();
    EXPECT_EQ(page->bodyPadding(), QMargins(32, 16, 32, 16));
    EXPECT_DOUBLE_EQ(page->bodyMaxWidth(), 840);
    EXPECT_LE(pageBody->width(), 840);
    const int middle = page->width() / 2;  // in whole pixels, as the geometry is
    // One pixel of tolerance is needed because QRect::center() rounds. In a page 1500 wide, a body
    // 840 wide at x = 330 ends at 1169, and its centre comes out as 749 and not 750.
    EXPECT_NEAR(pageBody->geometry().center().x(), middle, 1);
}

TEST_F(ControlsTest, ScrollPageFrameScrollsATallBodyInsteadOfSquashingIt)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    QList<LabeledTextField*> fields;
    for (int i = 0; i < 12; ++i) {
        fields << new LabeledTextField(QStringLiteral("字段 %1").arg(i));
        column->addWidget(fields.last());
    }
    ScrollPageFrame frame(body);
    // Twelve fields in 300 pixels would have 25 each at best. Squeezing them into the viewport
    // would show as heights below their size hints; a scroll bar maximum above 0 shows that the
    // body kept its height and overflows instead.
    frame.resize(500, 300);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QApplication::processEvents();
    for (auto* f : fields)
        EXPECT_GE(f->height(), f->sizeHint().height());
    EXPECT_GT(frame.scrollArea()->verticalScrollBar()->maximum(), 0);
}

TEST_F(ControlsTest, ToggleSwitchFlipsOnClick)
{
    ToggleSwitch sw(true);
    EXPECT_TRUE(sw.isChecked());
    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_FALSE(sw.isChecked());
    // The switch was never shown or laid out, so this size comes from the control itself.
    EXPECT_EQ(sw.size(), QSize(52, 32));
}

TEST_F(ControlsTest, SurfaceCardDefaultsAndElevation)
{
    SurfaceCard card(QMargins(16, 16, 16, 16));
    EXPECT_EQ(card.resolvedBackground(), paletteOf().backgroundCard);
    EXPECT_EQ(card.resolvedBorder(), paletteOf().border);
    EXPECT_EQ(card.graphicsEffect(), nullptr);  // no shadow unless asked
    // A widget owns its graphics effect and deletes it when it is replaced or removed. Don't keep
    // the pointer across setElevated() calls.
    card.setElevated(true);
    EXPECT_NE(card.graphicsEffect(), nullptr);
    card.setElevated(false);
    EXPECT_EQ(card.graphicsEffect(), nullptr);
}
