#include "shell/design/DesignShowcasePage.h"

#include "shell/design/AppIcons.h"
#include "shell/design/AppTypography.h"
#include "shell/design/Badges.h"
#include "shell/design/ClickableSurface.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/LayoutMetrics.h"
#include "shell/design/MaxWidthLayout.h"
#include "shell/design/NoticeBanner.h"
#include "shell/design/PageFrame.h"
#include "shell/design/Panels.h"
#include "shell/design/Settings.h"
#include "shell/design/ShowcaseControls.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/ToggleSwitch.h"
#include "shell/design/UiKit.h"
#include "shell/design/WrapLayout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace tamsora {
namespace {

struct Token {
    const char* name;
    int value;
};
constexpr Token kSpacing[] = {{"none", 0}, {"xxs", 2},  {"xs", 4},    {"sm", 8},    {"md", 12},     {"lg", 16},
                              {"xl", 24},  {"xxl", 32}, {"xxxl", 40}, {"huge", 48}, {"massive", 64}};
constexpr Token kRadius[] = {{"none", 0}, {"xxs", 4}, {"xs", 8}, {"sm", 12}, {"md", 16}, {"lg", 24}, {"xl", 32}};

struct Motion {
    const char* label;
    int ms;
};
const Motion kMotion[] = {{"instant · 微反馈", 100},    {"fast · 悬停按压", 150}, {"normal · 状态切换", 200},
                          {"medium · 小范围位移", 250}, {"slow · 面板推入", 300}, {"slower · 大范围转场", 350}};

// A pill-shaped bar in primary, 8 high: a fixed length, or a fraction of its own width.
class PillBar final : public QWidget {
public:
    explicit PillBar(QWidget* parent, int length = -1) : QWidget(parent), length_(length)
    {
        setFixedHeight(8);
        if (length_ >= 0)
            setFixedWidth(std::max(length_, 1));
        else
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        onThemeChange(this, [this] { update(); });
    }
    void setFraction(double fraction)
    {
        fraction_ = fraction;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(paletteOf(this).primary);
        const double w = length_ >= 0 ? width() : width() * fraction_;
        p.drawRoundedRect(QRectF(0, 0, w, height()), 4, 4);
    }

private:
    int length_;
    double fraction_ = 1;
};

// A box in primarySubtle, outlined in primary (at an opacity), with a text in its centre.
class OutlinedBox final : public QWidget {
public:
    OutlinedBox(QString text, double radius, double outlineOpacity, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), radius_(radius), opacity_(outlineOpacity)
    {
        onThemeChange(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppPalette& palette = paletteOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(palette.primary, opacity_ * palette.primary.alphaF()), 1));
        p.setBrush(palette.primarySubtle);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
        p.setPen(palette.primary);
        p.setFont(fontFor(opacity_ < 1 ? AppTypography::labelSmall : AppTypography::bodySmall));
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
    double radius_;
    double opacity_;
};

QWidget* row(QWidget* parent, int spacing, QList<QWidget*> children, bool wrap = true)
{
    auto* holder = new QWidget(parent);
    QLayout* layout = wrap ? static_cast<QLayout*>(new WrapLayout(holder, spacing, spacing))
                           : static_cast<QLayout*>(new QHBoxLayout(holder));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* child : children) {
        child->setParent(holder);
        layout->addWidget(child);
    }
    return holder;
}

QWidget* cardWithRows(QWidget* parent, QList<QWidget*> rows)
{
    auto* card = new SurfaceCard(QMargins(), parent);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            card->contentLayout()->addWidget(new DividerLine(0, card));
        rows[i]->setParent(card);
        card->contentLayout()->addWidget(rows[i]);
    }
    return card;
}

QPushButton* sampleButton(QWidget* parent, const QString& label, std::function<ButtonStyle(const AppPalette&)> style)
{
    auto* button = new QPushButton(label, parent);
    applyButtonStyle(button, std::move(style));
    return button;
}

ClickableSurface* tabChip(const QString& label, QWidget* parent)
{
    auto* chip = new ClickableSurface(parent);
    chip->setRadius(8);
    chip->setFill(&AppPalette::backgroundCard, &AppPalette::primarySubtle);
    chip->setMinimumHeight(40);
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(16, 0, 16, 0);
    auto* text = new TextLabel(label, AppTypography::labelMedium, chip);
    text->setColor(ColorRef([chip](const AppPalette& p) { return chip->isSelected() ? p.primary : p.textPrimary; }));
    ClickableSurface::passThrough(text);
    layout->addWidget(text);
    return chip;
}

}  // namespace

const QStringList& DesignShowcasePage::tabNames()
{
    static const QStringList names = {QStringLiteral("色彩"), QStringLiteral("字体"), QStringLiteral("间距圆角"),
                                      QStringLiteral("组件"), QStringLiteral("响应式")};
    return names;
}

DesignShowcasePage::DesignShowcasePage(QWidget* parent) : QWidget(parent), watcher_(new LayoutMetricsWatcher(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* chipHolder = new QWidget(this);
    chipSlot_ = new QHBoxLayout(chipHolder);
    chipSlot_->setContentsMargins(0, 0, 16, 0);
    column->addWidget(new PageTopBar(
        QStringLiteral("Harmony 设计标准"), {chipHolder}, [this] { closePage(this); }, this));

    auto* strip = new QScrollArea(this);
    strip->setFixedHeight(56);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip->setWidgetResizable(true);
    strip->viewport()->setAutoFillBackground(false);
    auto* chips = new QWidget(strip);
    chips->setAutoFillBackground(false);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(16, 8, 16, 8);
    chipRow->setSpacing(8);
    for (qsizetype i = 0; i < tabNames().size(); ++i) {
        ClickableSurface* chip = tabChip(tabNames()[i], chips);
        connect(chip, &QAbstractButton::clicked, this, [this, i] { selectTab(static_cast<int>(i)); });
        chipRow->addWidget(chip);
        tabChips_ << chip;
    }
    chipRow->addStretch(1);
    strip->setWidget(chips);
    column->addWidget(strip);

    scroll_ = makeScrollArea(this);
    holder_ = new QWidget(scroll_);
    holder_->setAutoFillBackground(false);
    place_ = new MaxWidthLayout(holder_);
    place_->setVerticalAlignment(Qt::AlignTop);
    scroll_->setWidget(holder_);
    column->addWidget(scroll_, 1);

    connect(watcher_, &LayoutMetricsWatcher::widthChanged, this, [this] { rebuild(); });
    connect(&currentTheme(), &CurrentTheme::changed, this, [this] { rebuild(); });
    rebuild();
}

StatusChip* DesignShowcasePage::sizeChip() const { return sizeChip_.data(); }

void DesignShowcasePage::selectTab(int index)
{
    if (index < 0 || index >= tabNames().size())
        return;
    selectedTab_ = index;
    animateMotion_ = true;
    rebuild();
}

void DesignShowcasePage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), paletteOf(this).backgroundBase);
}

void DesignShowcasePage::rebuild()
{
    const double width = std::max(watcher_->width(), 0.0);
    const LayoutMetrics metrics = computeLayoutMetrics(width);

    if (sizeChip_)
        delete sizeChip_.data();
    sizeChip_ = new StatusChip(sizeClassChipLabel(metrics), icons::aspectRatio, &AppPalette::primary, false);
    chipSlot_->addWidget(sizeChip_);

    for (qsizetype i = 0; i < tabChips_.size(); ++i)
        tabChips_[i]->setSelected(i == selectedTab_, false);

    const int padH = static_cast<int>(metrics.pagePadding.horizontal);
    const int padV = static_cast<int>(metrics.pagePadding.vertical);
    place_->setContentsMargins(padH, padV, padH, padV);
    place_->setMaxWidth(metrics.maxContentWidth);

    auto* body = new QWidget(holder_);
    body->setObjectName(QStringLiteral("designBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    switch (selectedTab_) {
    case 0:
        buildColours(column);
        break;
    case 1:
        buildType(column);
        break;
    case 2:
        buildSpacing(column);
        break;
    case 3:
        buildComponents(column);
        break;
    default:
        buildResponsive(column);
        break;
    }
    column->addStretch(1);
    animateMotion_ = false;

    if (body_) {
        place_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    body_ = body;
    place_->addWidget(body);
    body->show();
}

void DesignShowcasePage::buildColours(QVBoxLayout* column)
{
    const AppPalette& p = paletteOf(this);
    auto group = [&](const QString& title, const QString& subtitle, QList<NamedColor> colours) {
        column->addWidget(new SpecSectionTitle(title, subtitle));
        column->addWidget(new ColorSwatchGroup(std::move(colours)));
        column->addSpacing(24);
    };
    group(QStringLiteral("语义色彩"), QStringLiteral("业务代码只能使用语义令牌，禁止内联色值"),
          {{QStringLiteral("primary"), p.primary},
           {QStringLiteral("onPrimary"), p.onPrimary},
           {QStringLiteral("primaryPressed"), p.primaryPressed},
           {QStringLiteral("primaryDisabled"), p.primaryDisabled},
           {QStringLiteral("primaryContainer"), p.primaryContainer},
           {QStringLiteral("onPrimaryContainer"), p.onPrimaryContainer},
           {QStringLiteral("primarySubtle"), p.primarySubtle}});
    group(QStringLiteral("文本层级"), QString(),
          {{QStringLiteral("textPrimary"), p.textPrimary},
           {QStringLiteral("textSecondary"), p.textSecondary},
           {QStringLiteral("textTertiary"), p.textTertiary},
           {QStringLiteral("textQuaternary"), p.textQuaternary},
           {QStringLiteral("textLink"), p.textLink}});
    group(QStringLiteral("背景层级"), QStringLiteral("Harmony 用表面亮度差表达层级，而非阴影"),
          {{QStringLiteral("backgroundSunken"), p.backgroundSunken},
           {QStringLiteral("backgroundBase"), p.backgroundBase},
           {QStringLiteral("backgroundCard"), p.backgroundCard},
           {QStringLiteral("backgroundElevated"), p.backgroundElevated},
           {QStringLiteral("backgroundOverlay"), p.backgroundOverlay}});
    group(QStringLiteral("分割线 / 边框"), QString(),
          {{QStringLiteral("divider"), p.divider},
           {QStringLiteral("border"), p.border},
           {QStringLiteral("borderStrong"), p.borderStrong},
           {QStringLiteral("scrim"), p.scrim}});
    group(QStringLiteral("状态色"), QString(),
          {{QStringLiteral("success"), p.success},
           {QStringLiteral("successContainer"), p.successContainer},
           {QStringLiteral("warning"), p.warning},
           {QStringLiteral("warningContainer"), p.warningContainer},
           {QStringLiteral("error"), p.error},
           {QStringLiteral("errorContainer"), p.errorContainer},
           {QStringLiteral("info"), p.info},
           {QStringLiteral("infoContainer"), p.infoContainer}});
    QList<NamedColor> chart;
    for (size_t i = 0; i < p.chart.size(); ++i)
        chart.append({QStringLiteral("chart[%1]").arg(i), p.chart[i]});
    group(QStringLiteral("分类 / 图表色板"), QStringLiteral("用于分类图标、标签色与统计图表"), chart);
    // The brand panel's colours exist only here: the sign-in page's large brand areas.
    const bool dark = p.isDark();
    group(QStringLiteral("品牌深色面板"), QStringLiteral("登录页等大面积品牌色块专用"),
          {{QStringLiteral("brandPanel"), QColor(dark ? 0xFF00102Fu : 0xFF001A54u)},
           {QStringLiteral("brandAccent"), QColor(dark ? 0xFF5C96FFu : 0xFF8FB6FFu)},
           {QStringLiteral("onBrandPanel"), QColor(0xFFFFFFFFu)}});
}

void DesignShowcasePage::buildType(QVBoxLayout* column)
{
    column->addWidget(new SpecSectionTitle(QStringLiteral("字阶"),
                                           QStringLiteral("字体族 HarmonyOS Sans SC，字重仅 w400/w500/w600/w700")));
    const std::pair<const char*, TextStyle> styles[] = {
        {"displayLarge · 40/48 w600", AppTypography::displayLarge},
        {"displayMedium · 32/40 w600", AppTypography::displayMedium},
        {"titleLarge · 24/32 w700", AppTypography::titleLarge},
        {"titleMedium · 20/28 w600", AppTypography::titleMedium},
        {"titleSmall · 18/26 w500", AppTypography::titleSmall},
        {"bodyLarge · 16/24 w400", AppTypography::bodyLarge},
        {"bodyMedium · 14/22 w400", AppTypography::bodyMedium},
        {"bodySmall · 12/20 w400", AppTypography::bodySmall},
        {"labelLarge · 16/24 w600（按钮）", AppTypography::labelLarge},
        {"labelMedium · 14/22 w500", AppTypography::labelMedium},
        {"labelSmall · 10/16 w400", AppTypography::labelSmall},
    };
    for (const auto& [label, style] : styles) {
        column->addWidget(new TextLabel(QString::fromUtf8(label), AppTypography::labelSmall));
        column->addSpacing(4);
        column->addWidget(new TextLabel(QStringLiteral("密码保险库 Tamsora 0123456789"), style));
        column->addSpacing(16);
    }
    column->addSpacing(12);
    column->addWidget(new SpecSectionTitle(QStringLiteral("口令 / 密钥展示"),
                                           QStringLiteral("AppTypography.mono：等宽，字宽稳定，避免肩窥")));
    auto* card = new SurfaceCard(QMargins(16, 16, 16, 16));
    card->setBackground(&AppPalette::backgroundSunken);
    // Demonstration text only: no real secret.
    card->contentLayout()->addWidget(
        new TextLabel(QStringLiteral("Rb3@tH8!zQ5&wN1*eJ4%"), AppTypography::mono, &AppPalette::textPrimary));
    column->addWidget(card);
}

void DesignShowcasePage::buildSpacing(QVBoxLayout* column)
{
    column->addWidget(new SpecSectionTitle(QStringLiteral("间距阶梯"), QStringLiteral("4vp 基础栅格")));
    for (const Token& token : kSpacing) {
        auto* name =
            new TextLabel(QString::fromLatin1(token.name) + QStringLiteral(" · ") + QString::number(token.value),
                          AppTypography::bodySmall);
        name->setFixedWidth(88);
        auto* line = row(nullptr, 0, {name, new PillBar(nullptr, token.value * 4)}, false);
        static_cast<QHBoxLayout*>(line->layout())->addStretch(1);
        column->addWidget(line);
        column->addSpacing(8);
    }

    column->addSpacing(24);
    column->addWidget(new SpecSectionTitle(QStringLiteral("圆角等级"),
                                           QStringLiteral("8 标签 / 12 输入框按钮 / 16 卡片 / 24 弹窗 / 32 面板")));
    QList<QWidget*> radii;
    for (const Token& token : kRadius) {
        auto* sample = new QWidget;
        auto* sampleColumn = new QVBoxLayout(sample);
        sampleColumn->setContentsMargins(0, 0, 0, 0);
        sampleColumn->setSpacing(4);
        auto* box = new OutlinedBox(QString::number(token.value), token.value, 1.0, sample);
        box->setFixedSize(88, 64);
        sampleColumn->addWidget(box);
        sampleColumn->addWidget(new TextLabel(QString::fromLatin1(token.name), AppTypography::labelSmall, sample));
        radii << sample;
    }
    column->addWidget(row(nullptr, 12, radii));

    column->addSpacing(24);
    column->addWidget(
        new SpecSectionTitle(QStringLiteral("阴影层级"), QStringLiteral("卡片默认无阴影；深色模式靠底色差表达层级")));
    column->addWidget(row(nullptr, 16,
                          {new ElevationSample(QStringLiteral("card"), AppShadows::card),
                           new ElevationSample(QStringLiteral("panel"), AppShadows::panel),
                           new ElevationSample(QStringLiteral("raised"), AppShadows::raised),
                           new ElevationSample(QStringLiteral("dialog"), AppShadows::dialog)}));
}

void DesignShowcasePage::buildComponents(QVBoxLayout* column)
{
    auto section = [&](const QString& title, const QString& subtitle, QWidget* content) {
        column->addWidget(new SpecSectionTitle(title, subtitle));
        column->addWidget(content);
        column->addSpacing(24);
    };

    auto* disabled =
        sampleButton(nullptr, QStringLiteral("禁用"), [](const AppPalette& p) { return primaryButtonStyle(p); });
    disabled->setEnabled(false);
    auto* busy =
        sampleButton(nullptr, QStringLiteral("保存"), [](const AppPalette& p) { return primaryButtonStyle(p); });
    setButtonBusy(busy, true);
    section(
        QStringLiteral("按钮"), QStringLiteral("主 40/48 高 · 12 圆角；一屏最多一个强调按钮"),
        row(nullptr, 12,
            {sampleButton(nullptr, QStringLiteral("保存"), [](const AppPalette& p) { return primaryButtonStyle(p); }),
             sampleButton(nullptr, QStringLiteral("取消"), [](const AppPalette& p) { return secondaryButtonStyle(p); }),
             sampleButton(nullptr, QStringLiteral("了解更多"),
                          [](const AppPalette& p) { return compactTextButtonStyle(p); }),
             sampleButton(nullptr, QStringLiteral("删除"), [](const AppPalette& p) { return dangerButtonStyle(p); }),
             disabled, busy}));

    auto* inputs = new QWidget;
    auto* inputColumn = new QVBoxLayout(inputs);
    inputColumn->setContentsMargins(0, 0, 0, 0);
    inputColumn->setSpacing(12);
    auto* account = new AppTextField(QStringLiteral("账号"), QStringLiteral("请输入手机号"), inputs);
    account->setPrefixIcon(icons::phoneAndroidOutlined);
    inputColumn->addWidget(account);
    auto* password = new AppTextField(QStringLiteral("密码"), QStringLiteral("请输入密码"), inputs);
    password->setPrefixIcon(icons::lockOutline);
    password->setSuffixWidget(
        new IconButton(icons::visibilityOffOutlined, QStringLiteral("显示密码"), &AppPalette::textSecondary));
    password->setErrorText(QStringLiteral("密码长度不足 8 位"));
    inputColumn->addWidget(password);
    section(QStringLiteral("输入框"), QStringLiteral("48 高 · 12 圆角 · 聚焦 2vp 宇宙蓝"), inputs);

    section(QStringLiteral("标签 / 徽标"), QString(),
            row(nullptr, 8,
                {new StatusChip(QStringLiteral("网站"), icons::language, &AppPalette::primary),
                 new StatusChip(QStringLiteral("已收藏"), icons::star, &AppPalette::warning),
                 new StatusChip(QStringLiteral("已归档"), icons::archiveOutlined, &AppPalette::textSecondary),
                 new StatusChip(QStringLiteral("主账号"), icons::verified, &AppPalette::primary, true),
                 new CountBadge(6, 99), new CountBadge(128, 99)}));

    auto* bars = new QWidget;
    auto* barColumn = new QVBoxLayout(bars);
    barColumn->setContentsMargins(0, 0, 0, 0);
    barColumn->setSpacing(12);
    const QStringList labels = {QStringLiteral("极弱"), QStringLiteral("弱"), QStringLiteral("中"),
                                QStringLiteral("良"), QStringLiteral("强")};
    for (int level = 0; level < labels.size(); ++level)
        barColumn->addWidget(new StrengthLevelBar(level, labels[level], bars));
    section(QStringLiteral("密码强度"), QStringLiteral("4 段强度条 + 文本标签，颜色不单独承担语义"), bars);

    auto* biometric = new ToggleSwitch(true);
    section(QStringLiteral("设置行"), QString(),
            cardWithRows(nullptr, {new SampleSettingTile({QStringLiteral("生物识别解锁"),
                                                          QStringLiteral("使用指纹快速进入保险库"),
                                                          icons::fingerprint,
                                                          biometric,
                                                          {},
                                                          false}),
                                   new SampleSettingTile({QStringLiteral("自动锁定"),
                                                          QStringLiteral("后台 5 分钟后锁定"),
                                                          icons::timerOutlined,
                                                          nullptr,
                                                          {},
                                                          false}),
                                   new SampleSettingTile({QStringLiteral("删除保险库"),
                                                          QStringLiteral("此操作不可恢复"),
                                                          icons::deleteOutline,
                                                          nullptr,
                                                          {},
                                                          true})}));

    auto* notices = new QWidget;
    auto* noticeColumn = new QVBoxLayout(notices);
    noticeColumn->setContentsMargins(0, 0, 0, 0);
    noticeColumn->setSpacing(12);
    noticeColumn->addWidget(new NoticeBanner(QStringLiteral("保险库将在 5 分钟后自动锁定，请及时保存修改。"),
                                             QStringLiteral("安全提醒"), std::nullopt, &AppPalette::info, notices));
    noticeColumn->addWidget(new NoticeBanner(QStringLiteral("网络连接不可用，已保留本地修改。"),
                                             QStringLiteral("同步失败"), icons::errorOutline, &AppPalette::error,
                                             notices));
    auto* emptyCard = new SurfaceCard(QMargins(), notices);
    emptyCard->setFixedHeight(220);
    emptyCard->contentLayout()->addWidget(new MessagePanel(QStringLiteral("暂无密码项目"),
                                                           QStringLiteral("新建一个项目，开始集中管理你的凭据。"),
                                                           icons::lockOutline, nullptr, emptyCard));
    noticeColumn->addWidget(emptyCard);
    section(QStringLiteral("提示与空态"), QString(), notices);

    section(QStringLiteral("列表项"), QString(),
            cardWithRows(nullptr, {new SampleItemRow(icons::language, QStringLiteral("example.com"),
                                                     QStringLiteral("someone@example.com")),
                                   new SampleItemRow(icons::accountBalanceOutlined, QStringLiteral("示例银行"),
                                                     QStringLiteral("企业网银 · 2FA 已启用"))}));
}

void DesignShowcasePage::buildResponsive(QVBoxLayout* column)
{
    const LayoutMetrics metrics = computeLayoutMetrics(std::max(watcher_->width(), 0.0));

    column->addWidget(
        new SpecSectionTitle(QStringLiteral("当前窗口规格"), QStringLiteral("所有断点都跟随窗口宽度，从不按平台判断")));
    auto* specs = new SurfaceCard(QMargins(16, 16, 16, 16));
    for (const auto& [label, value] : windowSpecRows(metrics))
        specs->contentLayout()->addWidget(new SpecRow(label, value, specs));
    column->addWidget(specs);

    column->addSpacing(24);
    column->addWidget(
        new SpecSectionTitle(QStringLiteral("断点与适配策略"), QStringLiteral("缩放窗口宽度即可实时验证")));
    const std::pair<const char*, const char*> breakpoints[] = {
        {"xs  < 320", "紧凑手机 / 分屏窄边 · 4 列 · 边距 16 · 底部页签"},
        {"sm  320 ~ 599", "标准手机 · 4 列 · 边距 16 · 底部页签"},
        {"md  600 ~ 839", "折叠屏展开态 / 小平板 · 8 列 · 边距 24 · 紧凑侧栏 80"},
        {"lg  840 ~ 1199", "平板 / 折叠屏横屏 · 12 列 · 边距 32 · 侧边导航 232"},
        {"xl  >= 1200", "PC / 大屏 · 12 列 · 边距 32 · 侧边导航 280，>=1440 追加详情栏"},
    };
    for (size_t i = 0; i < std::size(breakpoints); ++i) {
        auto* key = new TextLabel(QString::fromUtf8(breakpoints[i].first), AppTypography::labelMedium);
        key->setFixedWidth(116);
        auto* text = new TextLabel(QString::fromUtf8(breakpoints[i].second), AppTypography::bodySmall);
        text->setWordWrap(true);
        auto* line = row(nullptr, 0, {key, text}, false);
        static_cast<QHBoxLayout*>(line->layout())->setStretch(1, 1);
        column->addWidget(line);
        if (i + 1 < std::size(breakpoints))
            column->addSpacing(12);
    }

    column->addSpacing(24);
    column->addWidget(new SpecSectionTitle(QStringLiteral("栅格可视化"),
                                           QStringLiteral("当前宽度下的列划分（gutter 与 margin 已生效）")));
    const int columns = metrics.gridSpec.columns;
    const int gutter = static_cast<int>(metrics.gridSpec.gutter);
    QList<QWidget*> boxes;
    for (int i = 0; i < columns; ++i) {
        auto* box = new OutlinedBox(QString::number(i + 1), 8, 0.32, nullptr);
        box->setObjectName(QStringLiteral("gridBox"));
        box->setFixedHeight(48);
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        boxes << box;
    }
    auto* grid = row(nullptr, gutter, boxes, false);
    for (int i = 0; i < columns; ++i)
        static_cast<QHBoxLayout*>(grid->layout())->setStretch(i, 1);
    column->addWidget(grid);

    column->addSpacing(24);
    column->addWidget(new SpecSectionTitle(QStringLiteral("动效"),
                                           QStringLiteral("时长 100~350ms，标准曲线 cubic-bezier(0.2, 0, 0.2, 1)")));
    for (size_t i = 0; i < std::size(kMotion); ++i) {
        auto* label = new TextLabel(QString::fromUtf8(kMotion[i].label), AppTypography::bodySmall);
        label->setFixedWidth(160);
        auto* bar = new PillBar(nullptr);
        bar->setObjectName(QStringLiteral("motionBar"));
        auto* ms = new TextLabel(QString::number(kMotion[i].ms) + QStringLiteral("ms"), AppTypography::labelSmall);
        ms->setAlignment(Qt::AlignRight);
        ms->setFixedWidth(56);
        auto* line = row(nullptr, 0, {label, bar, ms}, false);
        static_cast<QHBoxLayout*>(line->layout())->setStretch(1, 1);
        column->addWidget(line);
        if (animateMotion_) {
            // Once, when the tab is shown: from 8 % to the whole width over the token's time.
            bar->setFraction(0.08);
            auto* animation = new QVariantAnimation(bar);
            animation->setStartValue(0.0);
            animation->setEndValue(1.0);
            animation->setDuration(kMotion[i].ms);
            animation->setEasingCurve(standardCurve());
            connect(animation, &QVariantAnimation::valueChanged, bar,
                    [bar](const QVariant& v) { bar->setFraction(0.08 + 0.92 * v.toDouble()); });
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
        if (i + 1 < std::size(kMotion))
            column->addSpacing(8);
    }
}

}  // namespace tamsora
