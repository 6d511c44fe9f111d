#include "shell/design/Panels.h"

#include "shell/design/AppIcons.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/MaxWidthLayout.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamsora {

namespace {

class IconCircle : public QWidget {
public:
    IconCircle(char32_t icon, QWidget* parent) : QWidget(parent)
    {
        setFixedSize(72, 72);
        icon_ = new IconView(icon, 32, &AppPalette::primary, this);
        icon_->move(20, 20);
        connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    }
    IconView* icon_;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(paletteOf().primarySubtle);
        p.drawEllipse(QRectF(rect()));
    }
};

}  // namespace

MessagePanel::MessagePanel(const QString& title, const QString& message, char32_t icon, QWidget* action,
                           QWidget* parent)
    : QWidget(parent), action_(action)
{
    auto* outer = new MaxWidthLayout(this);
    outer->setMaxWidth(360);
    outer->setVerticalAlignment(Qt::AlignVCenter);
    auto* inner = new QWidget(this);
    outer->addWidget(inner);

    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    auto* circle = new IconCircle(icon, inner);
    icon_ = circle->icon_;
    column->addWidget(circle, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    title_ = new TextLabel(title, AppTypography::titleSmall, inner);
    title_->setWordWrap(true);
    title_->setAlignment(Qt::AlignHCenter);
    column->addWidget(title_);
    if (!message.isEmpty()) {
        column->addSpacing(8);
        message_ = new TextLabel(message, AppTypography::bodySmall, inner);
        message_->setWordWrap(true);
        message_->setAlignment(Qt::AlignHCenter);
        column->addWidget(message_);
    }
    if (action) {
        column->addSpacing(24);
        action->setParent(inner);
        column->addWidget(action, 0, Qt::AlignHCenter);
    }
}

LoadingPanel::LoadingPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new CircularProgress(32, 2.5, &AppPalette::primary, this), 0, Qt::AlignCenter);
}

LoadErrorPanel::LoadErrorPanel(const QString& message, std::function<void()> retry, QWidget* parent) : QWidget(parent)
{
    retryButton_ = new QPushButton(QStringLiteral("重试"));
    retryButton_->setIcon(AppIcons::icon(icons::refresh, &AppPalette::primary));
    retryButton_->setIconSize(QSize(18, 18));
    styleSecondaryButton(retryButton_, 40);
    panel_ = new MessagePanel(QStringLiteral("加载失败"), message, icons::errorOutline, retryButton_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel_);
    connect(retryButton_, &QPushButton::clicked, this, [this, retry = std::move(retry)] {
        emit retryRequested();
        if (retry)
            retry();
    });
}

}  // namespace tamsora
