#pragma once
// The card-and-row blocks of the settings pages.

#include "shell/design/AppPalette.h"
#include "shell/design/ClickableSurface.h"
#include "shell/design/SurfaceCard.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace tamsora {

class IconView;
class SectionHeader;
class TextLabel;

// A 40 x 40 box of radius 12, errorContainer at 72 % when destructive, else the colour at
// 12 %, holding the icon (20) in the colour.
class SettingsRowIcon : public QWidget {
    Q_OBJECT
public:
    SettingsRowIcon(char32_t icon, ColorRef color, bool destructive = false, QWidget* parent = nullptr);

    QColor boxColor() const;
    IconView* iconView() const { return icon_; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconView* icon_;
    ColorRef color_;
    bool destructive_;
};

// A row takes taps only when it is enabled and has a tap action.
struct SettingsRowOptions {
    QString title;
    QString subtitle;
    char32_t icon = 0;
    QWidget* leading = nullptr;  // replaces the icon box
    QWidget* trailing = nullptr;  // replaces the chevron
    std::function<void()> onTap;
    bool showChevron = true;
    bool enabled = true;
    bool destructive = false;
};

class SettingsRow : public ClickableSurface {
    Q_OBJECT
public:
    explicit SettingsRow(SettingsRowOptions options, QWidget* parent = nullptr);

    TextLabel* titleLabel() const { return title_; }
    TextLabel* subtitleLabel() const { return subtitle_; }
    QWidget* leading() const { return leading_; }
    QWidget* trailingPart() const { return trailing_; }  // null when there is none
    bool isRowEnabled() const { return options_.enabled; }

private:
    SettingsRowOptions options_;
    QWidget* leading_;
    TextLabel* title_;
    TextLabel* subtitle_ = nullptr;
    QWidget* trailing_ = nullptr;
};

// A card without padding or shadow: the section header (padded 16, 16, 16, 12), then the rows
// with a 1 px divider, inset 16 at both ends, between each two neighbours.
class SettingsSection : public SurfaceCard {
    Q_OBJECT
public:
    SettingsSection(const QString& title, char32_t icon, QList<QWidget*> rows = {}, QWidget* parent = nullptr);

    void addRow(QWidget* row);
    int rowCount() const { return rows_; }
    int dividerCount() const;
    SectionHeader* header() const { return header_; }

private:
    SectionHeader* header_;
    int rows_ = 0;
};

// A 1 px line in the divider colour, inset at both ends.
class DividerLine : public QWidget {
    Q_OBJECT
public:
    explicit DividerLine(int inset = 0, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {10, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int inset_;
};

}  // namespace tamsora
