#pragma once
// What the settings pages share: their snack bars, the drop-downs of their
// rows, and the scrolling column of sections most of them show.

#include "shell/design/AppPalette.h"

#include <QComboBox>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tamsora {

class SettingsRow;
struct PageFrameOptions;
struct SettingsRowOptions;

// A row's options: title, subtitle, icon and tap action; the caller sets the
// rest.
SettingsRowOptions rowOptions(const QString& title, const QString& subtitle, char32_t icon,
                              std::function<void()> onTap = {});
// A row with the options, after `tweak` changed them.
SettingsRow* settingsRow(const QString& title, const QString& subtitle, char32_t icon, std::function<void()> onTap,
                         const std::function<void(SettingsRowOptions&)>& tweak = {});
// The row under `root` titled `title`, or null.
SettingsRow* findSettingsRow(const QWidget* root, const QString& title);
// A page frame's options with its title.
PageFrameOptions pageOptions(const QString& title);

// A snack bar of 4 s from a settings page, on the given colour or the inverse
// surface. The text loses every "Exception: ", so a reason never shows one.
void settingsSnack(QWidget* page, const QString& message, std::optional<ColorRef> color = std::nullopt);

// A drop-down without underline: the labels in order, showing `current`; a
// choice calls `onChoice` with its position (no call for the one already
// shown).
class SettingsDropDown : public QComboBox {
    Q_OBJECT
public:
    SettingsDropDown(const QStringList& labels, int current, std::function<void(int)> onChoice,
                     QWidget* parent = nullptr);
    // Shows a position without calling the choice.
    void showPosition(int position);

private:
    void restyle();
};

// A scrolling list of sections without outer padding, `spacing` apart.
class SettingsColumn : public QWidget {
    Q_OBJECT
public:
    explicit SettingsColumn(QMargins padding = {}, int spacing = 16, QWidget* parent = nullptr);
    void add(QWidget* section);
    void addSpacing(int pixels);
    QVBoxLayout* list() const { return list_; }

private:
    QVBoxLayout* list_;
};

// A scroll area around `content`, painting nothing of its own (nor letting the content
// fill its background), so that the page's background shows through.
QScrollArea* scrollingBody(QWidget* content);

// A page body whose one child is swapped as the page's state changes (loading, error,
// list); it takes all the room its frame gives it.
class SwappingBody : public QWidget {
    Q_OBJECT
public:
    explicit SwappingBody(QWidget* parent = nullptr);
    // Shows `next` in place of what was shown; the old child goes at once.
    void showBody(QWidget* next);
    QWidget* current() const { return current_; }

private:
    QWidget* current_ = nullptr;
};

// The page widget that holds a frame, so that the page stack shows and discards
// one widget.
QWidget* settingsPage(QWidget* frame, const QString& objectName);

}  // namespace tamsora
