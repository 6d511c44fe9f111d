#include "shell/design/SectionHeader.h"

#include "shell/design/IconView.h"
#include "shell/design/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tamsora {

SectionHeader::SectionHeader(const QString& title, const QString& subtitle, char32_t icon, QWidget* parent)
    : QWidget(parent),
      icon_(new IconView(icon, 24, &AppPalette::primary, this)),
      title_(new TextLabel(title, AppTypography::titleMedium, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_->setWordWrap(true);
    column->addWidget(title_);
    if (!subtitle.isEmpty()) {
        subtitle_ = new TextLabel(subtitle, AppTypography::bodySmall, this);
        subtitle_->setWordWrap(true);
        column->addSpacing(4);
        column->addWidget(subtitle_);
    }
    row->addLayout(column, 1);
}

}  // namespace tamsora
