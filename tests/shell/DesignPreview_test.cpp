// A page with every shared control, built in both themes at a narrow, a medium and a wide
// window. With TAMSORA_DESIGN_SHOTS=<folder> it also saves a screenshot of each, to look at.
#include "shell/design/AppIcons.h"
#include "shell/design/AppTheme.h"
#include "shell/design/Badges.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/LayoutMetrics.h"
#include "shell/design/NoticeBanner.h"
#include "shell/design/PageFrame.h"
#include "shell/design/Panels.h"
#include "shell/design/SectionHeader.h"
#include "shell/design/Settings.h"
#include "shell/design/SidebarNavItem.h"
#include "shell/design/SnackBar.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"
#include "shell/design/ToggleSwitch.h"
#include "shell/design/UiKit.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tamsora;

namespace {

// Children in rows that wrap at the available width.
class FlowLayout : public QLayout {
public:
    // Passing the parent on to QLayout installs this as the parent's layout, so no setLayout()
    // call is needed.
    explicit FlowLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing)
    {
        // place() works on the bare rectangle and knows nothing of margins, so they have to stay
        // at zero for the measured height to be right.
        setContentsMargins(0, 0, 0, 0);
    }
    // A layout owns its items but not the widgets inside them; those belong to the parent widget.
    ~FlowLayout() override { qDeleteAll(items_); }
    // QLayout::addWidget() wraps each widget in an item and hands it over here.
    void addItem(QLayoutItem* item) override { items_ << item; }
    // value() returns null for an index out of range, which is how Qt recognises the end when it
    // walks through a layout.
    QLayoutItem* itemAt(int i) const override { return items_.value(i); }
    // The caller becomes the owner of the item. The range check is needed because QList::takeAt()
    // requires a valid index.
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    int count() const override { return static_cast<int>(items_.size()); }
    QSize sizeHint() const override { return minimumSize(); }
    // Only the largest single item counts, not the sum, since in a narrow box each item can have a
    // row to itself. The height of all rows together comes from heightForWidth().
    QSize minimumSize() const override
    {
        QSize s;
        for (auto* i : items_)
            s = s.expandedTo(i->minimumSize());
        return s;
    }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same routine that positions the items, so the height promised for a width
    // matches the layout made at that width.
    int heightForWidth(int w) const override { return place(QRect(0, 0, w, 0), false); }
    void setGeometry(const QRect& r) override
    {
        // The base class stores the rectangle, so geometry() keeps returning the current value.
        QLayout::setGeometry(r);
        place(r, true);
    }

private:
    // Places items from left to right and returns the height used. With width 100, gap 8 and items
    // of 40x20, 40x30 and 40x20, the second ends at 88 and fits. The third would end at 136, so it
    // starts a new row at y = 30 + 8 = 38, and the result is 58.
    int place(const QRect& r, bool apply) const
    {
        int x = r.x();
        int y = r.y();
        int line = 0;
        for (auto* item : items_) {
            const QSize s = item->sizeHint();
            // The first test keeps an item that is wider than the whole row from wrapping when it
            // already starts a row, which would only add an empty one. QRect::right() is one less
            // than x + width, hence the + 1.
            if (x > r.x() && x + s.width() > r.right() + 1) {
                x = r.x();
                y += line + gap_;
                line = 0;
            }
            if (apply)
                item->setGeometry(QRect(QPoint(x, y), s));
            x += s.width() + gap_;
            // The tallest item sets the height of the row. Shorter ones stay aligned to its top.
            line = std::max(line, s.height());
        }
        // Subtracting the start turns a position into a height, so the result does not depend on
        // where the box sits. With no items it is 0.
        return y + line - r.y();
    }
    QList<QLayoutItem*> items_;
    int gap_;
};

// Every icon of the catalogue with its code point.
class IconSheet : public QWidget {
public:
    IconSheet()
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // sizePolicy() returns a copy, so the flag is set on that copy and written back.
        QSizePolicy p = sizePolicy();
        p.setHeightForWidth(true);
        setSizePolicy(p);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // At least one column, or a width below one cell would lead to a division by zero.
        const int cols = std::max(1, w / kCell);
        // Rounds up, so a partly filled last row still gets its height. At width 400 there are 400
        // / 56 = 7 columns; 15 entries would then need (15 + 6) / 7 = 3 rows, or 144 pixels.
        return static_cast<int>((AppIcons::entries().size() + cols - 1) / cols) * kRow;
    }
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Must stay the same formula as in heightForWidth(). With fewer columns here, the last
        // rows would fall outside the reserved height.
        const int cols = std::max(1, width() / kCell);
        // Read at each paint, so a repaint after a theme change uses the new colours.
        const AppPalette& pal = paletteOf();
        p.setFont(fontFor(AppTypography::labelSmall));
        int i = 0;
        for (const IconEntry& e : AppIcons::entries()) {
            const int x = (i % cols) * kCell;
            const int y = (i / cols) * kRow;
            // Centres the 24 pixel icon in its 56 pixel cell, 16 from the left and 4 from the top.
            // The code point below it covers 30 to 44, which leaves 4 pixels before the next row
            // at 48.
            AppIcons::paint(p, QRectF(x + (kCell - 24) / 2.0, y + 4, 24, 24), e.code, pal.textPrimary);
            p.setPen(pal.textTertiary);
            p.drawText(QRect(x, y + 30, kCell, 14), Qt::AlignCenter,
                       QString::number(static_cast<uint>(e.code), 16).toUpper());
            ++i;
        }
    }

private:
    static constexpr int kCell = 56;
    static constexpr int kRow = 48;
};

// The layout is already installed on the box, so addWidget() also makes the box the parent of each
// widget. The caller only has to place the box.
QWidget* flow(QList<QWidget*> widgets, int spacing = 12)
{
    auto* box = new QWidget;
    auto* layout = new FlowLayout(box, spacing);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    return box;
}

// The style is a plain function pointer, so a lambda fits only if it captures nothing. Style
// functions with a further parameter, such as styleSecondaryButton, have to be wrapped in one.
QPushButton* button(const QString& text, void (*style)(QAbstractButton*), bool enabled = true)
{
    auto* b = new QPushButton(text);
    style(b);
    b->setEnabled(enabled);
    return b;
}

SettingsRow* row(const QString& title, const QString& subtitle, char32_t icon, QWidget* trailing = nullptr,
                 bool destructive = false, bool enabled = true)
{
    SettingsRowOptions o;
    o.title = title;
    o.subtitle = subtitle;
    o.icon = icon;
    o.trailing = trailing;
    o.destructive = destructive;
    // Destructive rows act on the spot and show no chevron; the others do, unless a trailing
    // widget takes its place.
    o.showChevron = !destructive;
    o.enabled = enabled;
    o.onTap = [] {};
    return new SettingsRow(o);
}

// The window serves only to read the layout metrics and does not become the parent of the result,
// so the caller has to put the returned page into a layout. The metrics are read once: resize the
// window first, as a later change does not alter the choices made here.
QWidget* buildPreview(QWidget* window)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    const LayoutMetrics m = layoutMetricsOf(window);
    column->addSpacing(80);  // where the toast shows
    auto* header =
        new SectionHeader(QStringLiteral("按钮与输入"), QStringLiteral("主 40/48 高；一屏最多一个强调按钮"), 0xEE3C);
    column->addWidget(header);

    // Kept in a variable because its busy state is set once the row has been built.
    auto* busy = button(QStringLiteral("提交"), stylePrimaryButton);
    auto* secondary40 = new QPushButton(QStringLiteral("重试"));
    secondary40->setIcon(AppIcons::icon(icons::refresh, &AppPalette::primary));
    styleSecondaryButton(secondary40, 40);
    column->addWidget(
        flow({button(QStringLiteral("保存"), stylePrimaryButton),
              button(QStringLiteral("取消"), [](QAbstractButton* b) { styleSecondaryButton(b); }),
              button(QStringLiteral("了解更多"), styleTextButton), button(QStringLiteral("删除"), styleDangerButton),
              button(QStringLiteral("禁用"), stylePrimaryButton, false), busy, secondary40,
              new IconButton(icons::moreVert, QStringLiteral("更多"))}));
    setButtonBusy(busy, true);

    auto* account = new LabeledTextField(QStringLiteral("账号"), QStringLiteral("请输入手机号"));
    account->setPrefixIcon(0xF290);
    auto* filled = new LabeledTextField(QStringLiteral("保险库名称"));
    filled->setText(QStringLiteral("个人保险库"));
    auto* password = new PasswordField(QStringLiteral("密码"), QStringLiteral("请输入密码"));
    password->setErrorText(QStringLiteral("密码长度不足 8 位"));
    // Starts unmasked, so that both looks of a password field are on the page.
    auto* shown = new PasswordField(QStringLiteral("主密码"), QString(), false);
    shown->setText(QStringLiteral("Rb3@tH8!zQ5&wN1*eJ4%"));
    for (QWidget* w : {static_cast<QWidget*>(account), static_cast<QWidget*>(filled), static_cast<QWidget*>(password),
                       static_cast<QWidget*>(shown)})
        column->addWidget(w);

    // Chips and badges vary in width, so they go into the wrapping row to stay inside the
    // narrowest window. One chip prints the size class and the column count, which lets a
    // screenshot tell which layout it shows.
    auto* chips = flow(
        {new StatusChip(QStringLiteral("网站"), 0xE366, &AppPalette::primary),
         new StatusChip(QStringLiteral("已收藏"), 0xE5F9, &AppPalette::warning),
         new StatusChip(QStringLiteral("已归档"), 0xEE82, &AppPalette::textSecondary),
         new StatusChip(QStringLiteral("主账号"), 0xE699, &AppPalette::primary, true),
         new StatusChip(QStringLiteral("%1 · %2 列").arg(memberName(m.windowSize).toUpper()).arg(m.gridSpec.columns),
                        0xE0A3, &AppPalette::primary),
         new CountBadge(6, 99), new CountBadge(128, 99), new ToggleSwitch(true), new ToggleSwitch(false)},
        8);
    column->addWidget(chips);

    auto* section = new SettingsSection(QStringLiteral("安全设置"), 0xF379);
    section->addRow(
        row(QStringLiteral("生物识别解锁"), QStringLiteral("使用指纹快速进入保险库"), 0xE287, new ToggleSwitch(true)));
    section->addRow(row(QStringLiteral("自动锁定"), QStringLiteral("后台 5 分钟后锁定"), 0xF44A));
    // The last argument disables the row, to show the muted look beside the enabled ones.
    section->addRow(row(QStringLiteral("开机自动启动"), QStringLiteral("系统启动时自动运行Tamsora"), 0xF00B8, nullptr,
                        false, false));
    section->addRow(row(QStringLiteral("删除保险库"), QStringLiteral("此操作不可恢复"), 0xF695, nullptr, true));
    column->addWidget(section);

    column->addWidget(
        new NoticeBanner(QStringLiteral("保险库将在 5 分钟后自动锁定，请及时保存修改。"), QStringLiteral("安全提醒")));
    column->addWidget(new NoticeBanner(QStringLiteral("网络连接不可用，已保留本地修改。"), QStringLiteral("同步失败"),
                                       icons::errorOutline, &AppPalette::error));

    auto* panels = new QWidget;
    auto* panelRow = new QHBoxLayout(panels);
    panelRow->setContentsMargins(0, 0, 0, 0);
    panelRow->setSpacing(12);
    auto* empty = new SurfaceCard(new MessagePanel(QStringLiteral("暂无密码项目"),
                                                   QStringLiteral("新建一个项目，开始集中管理你的凭据。"), 0xE3B1),
                                  QMargins());
    auto* error = new SurfaceCard(new LoadErrorPanel(QStringLiteral("网络不可用，请稍后再试")), QMargins());
    auto* loading = new SurfaceCard(new LoadingPanel, QMargins());
    loading->setElevated(true);
    panelRow->addWidget(empty, 1);
    panelRow->addWidget(error, 1);
    if (m.windowSize != WindowSizeClass::sm && m.windowSize != WindowSizeClass::xs)
        panelRow->addWidget(loading, 1);
    column->addWidget(panels);

    auto* nav = new SurfaceCard(QMargins(12, 12, 12, 12));
    nav->contentLayout()->setSpacing(4);
    // The trailing true marks this entry as selected; the other two show the normal look.
    nav->contentLayout()->addWidget(
        new SidebarNavItem(QStringLiteral("所有项目"), 0xE2EA, new CountBadge(42, 99), true));
    nav->contentLayout()->addWidget(new SidebarNavItem(QStringLiteral("收藏的项目"), 0xE5FD));
    // The long name has to compete with a badge for the 260 pixels set on the card below, which
    // shows how the label copes with too little room.
    nav->contentLayout()->addWidget(
        new SidebarNavItem(QStringLiteral("#工作与学习资料（一个很长的标签名称）"), 0xE640, new CountBadge(7, 99)));
    auto* mono = new SurfaceCard(
        new TextLabel(QStringLiteral("Rb3@tH8!zQ5&wN1*eJ4%"), AppTypography::mono, &AppPalette::textPrimary),
        QMargins(16, 16, 16, 16));
    // Takes a palette member and not a colour, so the same call serves both themes.
    mono->setBackground(&AppPalette::backgroundSunken);
    auto* navRow = new QWidget;
    auto* navLayout = new QHBoxLayout(navRow);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->setSpacing(12);
    nav->setFixedWidth(260);
    // Top alignment keeps each card at its own height. Without it, the shorter card would be
    // stretched to match the taller one.
    navLayout->addWidget(nav, 0, Qt::AlignTop);
    navLayout->addWidget(mono, 1, Qt::AlignTop);
    column->addWidget(navRow);

    auto* iconCard = new SurfaceCard(new IconSheet, QMargins(8, 8, 8, 8));
    column->addWidget(iconCard);

    PageFrameOptions options;
    options.title = QStringLiteral("组件预览");
    options.actions = {new IconButton(icons::settingsOutlined, QStringLiteral("设置"))};
    return new PageFrame(body, options);
}

// Sections and the gaps between them are added in the order in which they appear, so each
// addSpacing() belongs to the sections on either side of it.
QWidget* buildSettingsPreview()
{
    auto* frame = new VaultSettingsFrame;
    auto* sync = new SettingsSection(QStringLiteral("同步"), 0xF0207);
    sync->addRow(row(QStringLiteral("立即同步保险库数据"), QStringLiteral("上次同步：刚刚"), 0xF0207, nullptr));
    frame->addSection(sync);
    frame->addSpacing(16);
    auto* io = new SettingsSection(QStringLiteral("导入导出"), 0xF811);
    io->addRow(row(QStringLiteral("导入数据"), QStringLiteral("从其他密码管理器导入"), 0xF05B));
    io->addRow(row(QStringLiteral("导出密码库"), QStringLiteral("保存保险库数据备份"), 0xF05D));
    frame->addSection(io);
    frame->addSpacing(16);
    auto* danger = new SettingsSection(QStringLiteral("危险操作"), 0xF02A0);
    danger->addRow(
        row(QStringLiteral("删除保险库"), QStringLiteral("删除后无法恢复，请谨慎操作"), 0xF695, nullptr, true));
    frame->addSection(danger);
    return frame;
}

// The body carries no margins of its own, as the frame around it supplies the padding.
QWidget* buildFormPreview()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new PasswordField(QStringLiteral("当前密码"), QStringLiteral("请输入当前密码")));
    column->addWidget(new PasswordField(QStringLiteral("新密码"), QStringLiteral("请输入新密码")));
    auto* save = new QPushButton(QStringLiteral("确认修改"));
    stylePrimaryButton(save);
    column->addWidget(save);
    ScrollPageFrameOptions options;
    options.title = QStringLiteral("修改密码");
    return new ScrollPageFrame(body, options);
}

struct Shot {
    int width;
    Brightness brightness;
};

}  // namespace

TEST(DesignPreview, PageBuildsInBothThemesAtThreeWidths)
{
    // Done once before the loop, so that every window below is built with the application theme
    // already in place.
    installAppTheme(*qApp);
    // Without the variable the folder is empty: the checks still run, but no image is written.
    const QString folder = qEnvironmentVariable("TAMSORA_DESIGN_SHOTS");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    // Applies to all passes, and is put back to the default values after the loop.
    toastOverlay().setTiming({60000, 1});
    for (const Shot shot : {Shot{500, Brightness::light}, Shot{700, Brightness::light}, Shot{1500, Brightness::light},
                            Shot{500, Brightness::dark}, Shot{700, Brightness::dark}, Shot{1500, Brightness::dark}}) {
        // Adds the width to each failure message, since all passes share the same checks.
        SCOPED_TRACE(shot.width);
        // Set before the page is built, and followed by a round of events so that whatever the
        // change has posted is handled before new widgets exist.
        currentTheme().setPalette(AppPalette::forBrightness(shot.brightness));
        QApplication::processEvents();
        // The window lives for one pass only and takes the whole page with it, so no widget of the
        // page carries over to the next width or theme.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The width must be set before buildPreview(), which picks its layout from this window.
        // The height is provisional and is replaced below.
        window.resize(shot.width, 800);
        QWidget* page = buildPreview(&window);
        layout->addWidget(page);
        // Makes the window as tall as the page needs at this width, so that a single grab shows
        // all of it. heightForWidth() returns -1 when the layout has no such height, and the lower
        // limit of 600 covers that case as well.
        const int height = std::max(600, window.heightForWidth(shot.width));
        window.resize(shot.width, height);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        showToast(&window, QStringLiteral("已复制到剪贴板，30 秒后自动清除"));
        showSnackBar(&window, QStringLiteral("导出成功: tamsora_vault_export.json"), 60000,
                     SnackBarAction{QStringLiteral("打开"), {}});
        // Runs the event loop while waiting, unlike a plain sleep, so layouts, paints and timers
        // proceed before the picture is taken.
        QTest::qWait(300);
        const QPixmap pixmap = window.grab();
        ASSERT_FALSE(pixmap.isNull());
        // A pixmap is measured in device pixels. At a ratio of 2 a window 500 wide gives 1000, and
        // dividing brings it back to 500.
        EXPECT_EQ(pixmap.width() / pixmap.devicePixelRatio(), shot.width);
        // Nothing in the page is pushed outside the window.
        for (QWidget* w : page->findChildren<QWidget*>()) {
            // Hidden widgets may never have been laid out, and the toast and the snack bar float
            // above the page, so none of them says anything about how the page fits.
            if (!w->isVisible() || qobject_cast<ToastWidget*>(w) || qobject_cast<SnackBarWidget*>(w))
                continue;
            // Widgets are nested to various depths, so each position is first converted to window
            // coordinates.
            const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
            // QRect::right() is the last pixel inside: at width 500, a widget flush with the edge
            // has 499. The comparison lets 500 pass and reports 501, together with the class name
            // of the widget.
            EXPECT_LE(r.right(), shot.width) << w->metaObject()->className();
        }
        if (!folder.isEmpty()) {
            const QString name =
                QStringLiteral("%1/preview-%2-%3.png")
                    .arg(folder)
                    .arg(shot.width)
                    .arg(shot.brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light"));
            // Only the full picture is checked for a successful save. The tiles are cut every 640
            // device pixels, and the last one takes what is left: a height of 1500 gives parts 1
            // to 3 of 640, 640 and 220.
            EXPECT_TRUE(pixmap.save(name));
            // Tiles of the tall page, to look at in full size.
            for (int y = 0, part = 1; y < pixmap.height(); y += 640, ++part)
                pixmap.copy(0, y, pixmap.width(), std::min(640, pixmap.height() - y))
                    .save(QString(name).replace(QStringLiteral(".png"), QStringLiteral("-part%1.png").arg(part)));
        }
        // Both hosts are shared by the whole process, so they are emptied while this window still
        // exists and before the next pass shows its own messages.
        toastOverlay().clear();
        snackBarHost().clear();

        // The settings frame and a scrolling form, side by side at the same width.
        QWidget pages;
        auto* pagesLayout = new QHBoxLayout(&pages);
        pagesLayout->setContentsMargins(0, 0, 0, 0);
        pagesLayout->setSpacing(0);
        auto* left = new QWidget;
        auto* leftLayout = new QVBoxLayout(left);
        leftLayout->setContentsMargins(0, 0, 0, 0);
        leftLayout->addWidget(buildSettingsPreview());
        pagesLayout->addWidget(left, 1);
        pages.resize(shot.width, 640);
        pages.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
        // The form is a top-level window of its own and is saved separately from the settings
        // page.
        QWidget form;
        auto* formLayout = new QVBoxLayout(&form);
        formLayout->setContentsMargins(0, 0, 0, 0);
        formLayout->addWidget(buildFormPreview());
        form.resize(shot.width, 400);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(50);
        if (!folder.isEmpty()) {
            // Shared by both pictures of a pass, so they sort alike: settings-700-dark.png and
            // form-700-dark.png.
            const QString suffix =
                QStringLiteral("%1-%2.png")
                    .arg(shot.width)
                    .arg(shot.brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light"));
            EXPECT_TRUE(pages.grab().save(folder + QStringLiteral("/settings-") + suffix));
            EXPECT_TRUE(form.grab().save(folder + QStringLiteral("/form-") + suffix));
        }
    }
    // There is no fixture here to clean up, so the test itself resets the timing and the theme for
    // later tests in the same process.
    toastOverlay().setTiming({});
    currentTheme().setTheme(Brightness::light, std::nullopt);
}
