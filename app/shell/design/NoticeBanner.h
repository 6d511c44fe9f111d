#pragma once
// A tinted notice card: the icon (20, in the colour), 12 px, then the title (bodyMedium
// w600, textPrimary) when given and the message (bodySmall, textSecondary).

#include "shell/design/AppPalette.h"

#include "shell/design/SurfaceCard.h"

#include <optional>

namespace tamsora {

class IconView;
class TextLabel;

class NoticeBanner : public SurfaceCard {
    Q_OBJECT
public:
    explicit NoticeBanner(const QString& message, const QString& title = QString(),
                          std::optional<char32_t> icon = std::nullopt, ColorRef color = ColorRef(&AppPalette::info),
                          QWidget* parent = nullptr);

    IconView* iconView() const { return icon_; }
    TextLabel* titleLabel() const { return title_; }  // null without a title
    TextLabel* messageLabel() const { return message_; }

private:
    IconView* icon_;
    TextLabel* title_ = nullptr;
    TextLabel* message_;
};

}  // namespace tamsora
