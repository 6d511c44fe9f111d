#include "account_ui/LoginBrand.h"

#include "shell/design/AppIcons.h"
#include "shell/design/Badges.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/MaxWidthLayout.h"
#include "shell/design/PageFrame.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/TextLabel.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tamsora {

namespace {

const QColor kWhite = QColor::fromRgba(0xFFFFFFFF);

ColorRef accentRef()
{
    return ColorRef([](const AppPalette& p) { return brandAccent(p.isDark()); });
}

TextStyle withLineHeight(TextStyle style, double factor)
{
    style.lineHeight = style.size * factor;
    return style;
}

// The box of a tile: white at 14 %, radius 12, a thin outline in the accent at 32 %.
class TileIconBox : public QWidget {
public:
    explicit TileIconBox(char32_t icon, QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedSize(40, 40);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new IconView(icon, 20, accentRef()), 0, Qt::AlignCenter);
        connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintRoundedSurface(p, QRectF(rect()), withOpacity(kWhite, 0.14), 12,
                            withOpacity(brandAccent(paletteOf(this).isDark()), 0.32));
    }
};

}  // namespace

QColor brandNavy(bool dark) { return dark ? QColor::fromRgba(0xFF00102F) : QColor::fromRgba(0xFF001A54); }

QColor brandAccent(bool dark) { return dark ? QColor::fromRgba(0xFF5C96FF) : QColor::fromRgba(0xFF8FB6FF); }

QColor brandGradientEnd(bool dark, const QColor& primary)
{
    const QColor navy = brandNavy(dark);
    auto mix = [](int a, int b) { return qRound(a + (b - a) * 0.28); };
    return QColor(mix(navy.red(), primary.red()), mix(navy.green(), primary.green()), mix(navy.blue(), primary.blue()),
                  mix(navy.alpha(), primary.alpha()));
}

BrandFeatureTile::BrandFeatureTile(const QString& title, const QString& description, char32_t icon, QWidget* parent)
    : QWidget(parent)
{
    title_ = new TextLabel(title, AppTypography::labelLarge, ColorRef(kWhite));
    title_->setWordWrap(true);
    description_ =
        new TextLabel(description, withLineHeight(AppTypography::bodyMedium, 1.5), ColorRef(withOpacity(kWhite, 0.70)));
    description_->setWordWrap(true);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    texts->addWidget(title_);
    texts->addWidget(description_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(new TileIconBox(icon), 0, Qt::AlignTop);
    row->addLayout(texts, 1);
}

BrandPanel::BrandPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("brandPanel"));
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* chip = new StatusChip(QStringLiteral("企业版"), icons::verifiedOutlined, accentRef(), false);
    column->addWidget(chip, 0, Qt::AlignLeft);
    column->addSpacing(24);
    column->addWidget(new TextLabel(QStringLiteral("Tamsora"), AppTypography::displayLarge, ColorRef(kWhite)));
    column->addSpacing(16);
    auto* tagline = new TextLabel(QStringLiteral("面向团队与业务系统的安全密码管理，集中保管凭据并减少敏感信息暴露。"),
                                  withLineHeight(AppTypography::bodyLarge, 1.6), ColorRef(withOpacity(kWhite, 0.70)));
    tagline->setWordWrap(true);
    column->addWidget(tagline);
    column->addSpacing(40);

    struct Feature {
        const char* title;
        const char* description;
        char32_t icon;
    };
    static const Feature features[] = {
        {"端到端安全", "登录后进入加密保险库，凭据访问链路保持受控。", icons::lockOutline},
        {"企业级访问控制", "支持二次验证流程，降低异常登录风险。", icons::adminPanelSettingsOutlined},
        {"跨端一致体验", "桌面、平板与移动端保持清晰一致的业务入口。", icons::devicesOutlined},
    };
    for (const Feature& f : features) {
        if (!tiles_.isEmpty())
            column->addSpacing(24);
        auto* tile = new BrandFeatureTile(QString::fromUtf8(f.title), QString::fromUtf8(f.description), f.icon);
        tiles_ << tile;
        column->addWidget(tile);
    }

    auto* holder = new QWidget;
    auto* place = new MaxWidthLayout(holder);
    place->setMaxWidth(kMaxContentWidth);
    place->setVerticalAlignment(Qt::AlignVCenter);
    place->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    place->addWidget(content_);

    QScrollArea* scroll = makeScrollArea();
    scroll->setWidget(holder);
    // setWidget fills the content with the window colour; the gradient shows through here.
    holder->setAutoFillBackground(false);

    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void BrandPanel::paintEvent(QPaintEvent*)
{
    const AppPalette& pal = paletteOf(this);
    QPainter p(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, brandNavy(pal.isDark()));
    gradient.setColorAt(1, brandGradientEnd(pal.isDark(), pal.primary));
    p.fillRect(rect(), gradient);
}

LoginBrandHeader::LoginBrandHeader(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new StatusChip(QStringLiteral("安全密码管理"), icons::shieldOutlined), 0, Qt::AlignLeft);
    column->addSpacing(16);
    column->addWidget(new TextLabel(QStringLiteral("Tamsora"), AppTypography::headlineLarge));
    column->addSpacing(8);
    auto* line = new TextLabel(QStringLiteral("登录企业密码保险库，安全管理团队凭据。"), AppTypography::bodyMedium);
    line->setWordWrap(true);
    column->addWidget(line);
}

}  // namespace tamsora
