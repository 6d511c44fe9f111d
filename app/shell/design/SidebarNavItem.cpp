#include "shell/design/SidebarNavItem.h"

#include "shell/design/IconView.h"
#include "shell/design/TextLabel.h"

#include <QHBoxLayout>

namespace tamsora {

SidebarNavItem::SidebarNavItem(const QString& label, char32_t icon, QWidget* trailing, bool selected, QWidget* parent)
    : ClickableSurface(parent)
{
    setRadius(12);
    setFill(ColorRef(Qt::transparent), ColorRef(&AppPalette::primarySubtle));
    setSelected(selected, false);
    setMinimumHeight(40);
    setAccessibleName(label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(0);
    icon_ = new IconView(icon, 20, &AppPalette::textSecondary, this);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    label_ = new TextLabel(label, AppTypography::bodyMedium, this);
    passThrough(label_);
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(label_, 1, Qt::AlignVCenter);
    if (trailing) {
        row->addSpacing(8);
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    restyle();
}

void SidebarNavItem::setItemSelected(bool selected)
{
    setSelected(selected);
    restyle();
}

void SidebarNavItem::restyle()
{
    const bool on = isSelected();
    icon_->setColor(on ? ColorRef(&AppPalette::primary) : ColorRef(&AppPalette::textSecondary));
    label_->setTextStyle(AppTypography::bodyMedium.withWeight(on ? 600 : 400));
    label_->setColor(on ? ColorRef(&AppPalette::primary) : ColorRef(&AppPalette::textPrimary));
}

}  // namespace tamsora
