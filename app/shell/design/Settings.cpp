#include "shell/design/Settings.h"

#include "shell/design/AppIcons.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/SectionHeader.h"
#include "shell/design/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tamsora {

SettingsRowIcon::SettingsRowIcon(char32_t icon, ColorRef color, bool destructive, QWidget* parent)
    : QWidget(parent), color_(std::move(color)), destructive_(destructive)
{
    setFixedSize(40, 40);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    icon_ = new IconView(icon, 20, color_, this);
    icon_->move(10, 10);
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

QColor SettingsRowIcon::boxColor() const
{
    const AppPalette& pal = paletteOf();
    return destructive_ ? withOpacity(pal.errorContainer, 0.72) : withOpacity(color_.resolve(pal), 0.12);
}

void SettingsRowIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintRoundedSurface(p, QRectF(rect()), boxColor(), 12);
}

SettingsRow::SettingsRow(SettingsRowOptions options, QWidget* parent)
    : ClickableSurface(parent), options_(std::move(options))
{
    setRadius(0);
    setAccessibleName(options_.title);
    setInteractive(options_.enabled && static_cast<bool>(options_.onTap));
    const ColorRef iconColor =
        options_.destructive ? ColorRef(&AppPalette::error) : ColorRef(&AppPalette::textSecondary);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(0);
    leading_ =
        options_.leading ? options_.leading : new SettingsRowIcon(options_.icon, iconColor, options_.destructive);
    leading_->setParent(this);
    row->addWidget(leading_, 0, Qt::AlignVCenter);
    row->addSpacing(12);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ColorRef titleColor = options_.destructive ? ColorRef(&AppPalette::error) : ColorRef(&AppPalette::textPrimary);
    if (!options_.enabled)
        titleColor = ColorRef(&AppPalette::textTertiary);
    title_ = new TextLabel(options_.title, AppTypography::bodyLarge.withWeight(700), titleColor, this);
    title_->setWordWrap(true);
    passThrough(title_);
    column->addWidget(title_);
    if (!options_.subtitle.isEmpty()) {
        column->addSpacing(4);
        subtitle_ = new TextLabel(options_.subtitle, AppTypography::bodySmall, &AppPalette::textSecondary, this);
        subtitle_->setWordWrap(true);
        passThrough(subtitle_);
        column->addWidget(subtitle_);
    }
    row->addLayout(column, 1);

    if (options_.trailing) {
        trailing_ = options_.trailing;
        trailing_->setParent(this);
    } else if (options_.showChevron) {
        trailing_ = new IconView(icons::chevronRightRounded, 24, &AppPalette::textSecondary, this);
    }
    if (trailing_) {
        row->addSpacing(12);
        row->addWidget(trailing_, 0, Qt::AlignVCenter);
    }
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (options_.enabled && options_.onTap)
            options_.onTap();
    });
}

SettingsSection::SettingsSection(const QString& title, char32_t icon, QList<QWidget*> rows, QWidget* parent)
    : SurfaceCard(QMargins(0, 0, 0, 0), parent)
{
    auto* headerBox = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(headerBox);
    headerLayout->setContentsMargins(16, 16, 16, 12);
    header_ = new SectionHeader(title, QString(), icon, headerBox);
    headerLayout->addWidget(header_);
    contentLayout()->addWidget(headerBox);
    for (QWidget* row : rows)
        addRow(row);
}

void SettingsSection::addRow(QWidget* row)
{
    if (rows_ > 0)
        contentLayout()->addWidget(new DividerLine(16, this));
    row->setParent(this);
    contentLayout()->addWidget(row);
    ++rows_;
}

int SettingsSection::dividerCount() const
{
    return static_cast<int>(findChildren<DividerLine*>(Qt::FindDirectChildrenOnly).size());
}

DividerLine::DividerLine(int inset, QWidget* parent) : QWidget(parent), inset_(inset)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void DividerLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRect(inset_, 0, std::max(0, width() - 2 * inset_), 1), paletteOf().divider);
}

}  // namespace tamsora
