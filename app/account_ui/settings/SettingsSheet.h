#pragma once
// The settings sheet: one modal sheet over the vault workspace with a fixed
// header and a page stack of its own, whose first page lists the five settings
// entries. The pages of the entries, and the pages they open, go onto that
// stack; their back buttons pop it, never the application's route stack. Each
// opening starts on the home page again.
//
// The sheet goes with the route it was opened over: when that screen is taken
// off the application's stack (sign-out, leaving or deleting the vault, the
// auto-lock, a 401 or a 403), the sheet closes at once, so no settings page
// stays over a locked vault.

#include "shell/design/OverlayDialog.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tamsora {

struct AppContext;
class IconButton;
class PageStack;
class TextLabel;

// One entry of the home page.
struct SettingsEntry {
    QString title;
    QString description;
    char32_t icon;
    std::function<QWidget*(AppContext* context)> page;
};

// "用户", "密码库", "外观", "系统", "关于", in that order.
const QList<SettingsEntry>& settingsEntries();

// Where the sheet sits in the available area: from a width of 600 a centred
// card of at most 672 x 760 (64 less than the area each way), below that the
// full width at the bottom edge, 92 % of the height up to 640, clear of the
// bottom inset.
struct SheetPlacement {
    QRect rect;
    bool wide = false;
};
SheetPlacement settingsSheetPlacement(QSize available, int bottomInset = 0);

// The icon box, "设置" over "管理账户、保险库和应用偏好" and the close button.
class SettingsHeader : public QWidget {
    Q_OBJECT
public:
    explicit SettingsHeader(QWidget* parent = nullptr);
    IconButton* closeButton() const { return close_; }

signals:
    void closeRequested();

private:
    IconButton* close_;
};

// One entry as a card: icon box, title, description (two lines at most) and
// chevron.
class SettingsEntryTile : public QWidget {
    Q_OBJECT
public:
    SettingsEntryTile(const SettingsEntry& entry, std::function<void()> onTap, QWidget* parent = nullptr);
    TextLabel* titleLabel() const { return title_; }
    void tap();

private:
    TextLabel* title_;
    std::function<void()> onTap_;
};

// The first page: one tile per entry in a scrolling list.
class SettingsHome : public QWidget {
    Q_OBJECT
public:
    explicit SettingsHome(AppContext* context, QWidget* parent = nullptr);
    QList<SettingsEntryTile*> tiles() const { return tiles_; }

private:
    QList<SettingsEntryTile*> tiles_;
};

class SettingsSheet : public OverlayDialog {
    Q_OBJECT
public:
    // Over the window of `context`; tied to the application screen that holds
    // `context`.
    explicit SettingsSheet(QWidget* context, AppContext* appContext = nullptr);
    ~SettingsSheet() override;

    // Opens a sheet over `context` (or gives the one already open) and leaves it
    // to delete itself when it closes.
    static SettingsSheet* openOver(QWidget* context);
    // The sheet open now, or null.
    static SettingsSheet* current();

    PageStack* pages() const { return pages_; }
    SettingsHeader* header() const { return header_; }
    bool isWide() const { return wide_.value_or(false); }
    AppContext* appContext() const { return context_; }

    // The back action: the top settings page goes, or, on the home page, the
    // sheet closes.
    void back();
    // Closes the sheet from any page, discarding them all.
    void closeSheet();

    // Escape and a tap on the scrim are back requests.
    void reject() override;
    QRect cardGeometryFor(QSize window, int wantedHeight) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext* context_;
    SettingsHeader* header_;
    PageStack* pages_;
    QPointer<QWidget> route_;
    mutable std::optional<bool> wide_;
};

}  // namespace tamsora
