#include "account_ui/OtherLoginMethods.h"

#include "platform/Platform.h"
#include "shell/app/Routes.h"
#include "shell/design/ClickableSurface.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

static void initAccountUiResources() { Q_INIT_RESOURCE(account_ui); }

namespace tamsora {

namespace {

constexpr int kPicture = 68;

// A 1-pixel line in the divider colour that takes the width it is given.
class DividerLine : public QWidget {
public:
    DividerLine()
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), paletteOf(this).divider);
    }
};

// The tile's outline: the surface fills itself, the border is drawn over it.
class OutlinedTile : public ClickableSurface {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        ClickableSurface::paintEvent(event);
        QPainter p(this);
        paintRoundedSurface(p, QRectF(rect()), QColor(), 12, paletteOf(this).border);
    }
};

}  // namespace

QPixmap huaweiTilePicture()
{
    static const bool loaded = [] {
        initAccountUiResources();
        return true;
    }();
    Q_UNUSED(loaded);
    return QPixmap(QStringLiteral(":/tamsora/images/huawei_icon.png"));
}

void goToHuaweiLogin(const RouteOpener& opener) { openRouteWith(opener, kHuaweiLoginRouteName); }

OtherLoginMethods::OtherLoginMethods(RouteOpener opener, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("otherLoginMethods"));
    if (!isHarmonyOs()) {
        setFixedSize(0, 0);
        hide();
        return;
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(0, 0, 0, 0);
    heading->setSpacing(16);
    heading->addWidget(new DividerLine, 1, Qt::AlignVCenter);
    heading->addWidget(
        new TextLabel(QStringLiteral("其他登录方式"), AppTypography::bodySmall, ColorRef(&AppPalette::textSecondary)),
        0, Qt::AlignVCenter);
    heading->addWidget(new DividerLine, 1, Qt::AlignVCenter);
    column->addLayout(heading);
    column->addSpacing(24);

    huaweiTile_ = new OutlinedTile;
    huaweiTile_->setObjectName(QStringLiteral("huaweiTile"));
    huaweiTile_->setRadius(12);
    huaweiTile_->setAccessibleName(QStringLiteral("华为账户"));
    auto* tileColumn = new QVBoxLayout(huaweiTile_);
    tileColumn->setContentsMargins(24, 16, 24, 16);
    tileColumn->setSpacing(8);
    auto* picture = new QLabel;
    picture->setFixedSize(kPicture, kPicture);
    picture->setPixmap(huaweiTilePicture());
    picture->setScaledContents(true);
    ClickableSurface::passThrough(picture);
    auto* name = new TextLabel(QStringLiteral("华为账户"), AppTypography::bodyMedium.withWeight(500));
    ClickableSurface::passThrough(name);
    tileColumn->addWidget(picture, 0, Qt::AlignHCenter);
    tileColumn->addWidget(name, 0, Qt::AlignHCenter);
    connect(huaweiTile_, &QAbstractButton::clicked, this, [opener] { goToHuaweiLogin(opener); });

    auto* tiles = new QHBoxLayout;
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->addStretch(1);
    tiles->addWidget(huaweiTile_);
    tiles->addStretch(1);
    column->addLayout(tiles);
}

}  // namespace tamsora
