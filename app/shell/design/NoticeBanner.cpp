#include "shell/design/NoticeBanner.h"

#include "shell/design/AppIcons.h"
#include "shell/design/IconView.h"
#include "shell/design/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tamsora {

NoticeBanner::NoticeBanner(const QString& message, const QString& title, std::optional<char32_t> icon, ColorRef color,
                           QWidget* parent)
    : SurfaceCard(QMargins(12, 12, 12, 12), parent)
{
    setBackground(
        ColorRef([color](const AppPalette& p) { return withOpacity(color.resolve(p), p.isDark() ? 0.16 : 0.08); }));
    setBorderColor(
        ColorRef([color](const AppPalette& p) { return withOpacity(color.resolve(p), p.isDark() ? 0.32 : 0.20); }));
    auto* content = new QWidget(this);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    icon_ = new IconView(icon.value_or(icons::infoOutline), 20, color, content);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!title.isEmpty()) {
        title_ = new TextLabel(title, AppTypography::bodyMedium.withWeight(600), &AppPalette::textPrimary, content);
        title_->setWordWrap(true);
        column->addWidget(title_);
        column->addSpacing(4);
    }
    message_ = new TextLabel(message, AppTypography::bodySmall, &AppPalette::textSecondary, content);
    message_->setWordWrap(true);
    column->addWidget(message_);
    row->addLayout(column, 1);
    setChild(content);
}

}  // namespace tamsora
