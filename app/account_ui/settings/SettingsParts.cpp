#include "account_ui/settings/SettingsParts.h"

#include "core/service/AccountCalls.h"
#include "shell/design/AppIcons.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"
#include "shell/design/Settings.h"
#include "shell/design/SnackBar.h"
#include "shell/design/TextLabel.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tamsora {

SettingsRowOptions rowOptions(const QString& title, const QString& subtitle, char32_t icon, std::function<void()> onTap)
{
    SettingsRowOptions options;
    options.title = title;
    options.subtitle = subtitle;
    options.icon = icon;
    options.onTap = std::move(onTap);
    return options;
}

SettingsRow* settingsRow(const QString& title, const QString& subtitle, char32_t icon, std::function<void()> onTap,
                         const std::function<void(SettingsRowOptions&)>& tweak)
{
    SettingsRowOptions options = rowOptions(title, subtitle, icon, std::move(onTap));
    if (tweak)
        tweak(options);
    return new SettingsRow(std::move(options));
}

SettingsRow* findSettingsRow(const QWidget* root, const QString& title)
{
    if (!root)
        return nullptr;
    for (SettingsRow* row : root->findChildren<SettingsRow*>())
        if (row->titleLabel()->text() == title)
            return row;
    return nullptr;
}

PageFrameOptions pageOptions(const QString& title)
{
    PageFrameOptions options;
    options.title = title;
    return options;
}

void settingsSnack(QWidget* page, const QString& message, std::optional<ColorRef> color)
{
    const QString text = shownFailureText(message);
    if (color)
        showColoredSnackBar(page, text, *color, 4000);
    else
        showSnackBar(page, text, 4000);
}

SettingsDropDown::SettingsDropDown(const QStringList& labels, int current, std::function<void(int)> onChoice,
                                   QWidget* parent)
    : QComboBox(parent)
{
    addItems(labels);
    showPosition(current);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setCursor(Qt::PointingHandCursor);
    // The styled delegate lets the style sheet pad the choices and mark the hovered one;
    // the default one draws bare menu lines.
    setItemDelegate(new QStyledItemDelegate(this));
    connect(this, &QComboBox::activated, this, [this, choice = std::move(onChoice)](int position) {
        if (position < 0 || !choice)
            return;
        choice(position);
    });
    // The style sheet hides the platform arrow; the catalogue's one takes its place.
    auto* arrowRow = new QHBoxLayout(this);
    arrowRow->setContentsMargins(0, 0, 2, 0);
    arrowRow->addStretch(1);
    auto* arrow = new IconView(icons::keyboardArrowDownRounded, 20, ColorRef(&AppPalette::textSecondary));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrowRow->addWidget(arrow, 0, Qt::AlignVCenter);
    restyle();
    connect(&currentTheme(), &CurrentTheme::changed, this, [this] { restyle(); });
}

void SettingsDropDown::showPosition(int position)
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(position);
}

void SettingsDropDown::restyle()
{
    const AppPalette& pal = paletteOf(this);
    setStyleSheet(QStringLiteral("QComboBox { background: transparent; color: %1; border: "
                                 "none; padding: 4px 26px 4px 8px;"
                                 " font-size: 14px; min-height: 32px; }"
                                 "QComboBox:hover { background: %3; border-radius: 8px; }"
                                 "QComboBox::drop-down { border: none; width: 24px; }"
                                 "QComboBox::down-arrow { image: none; width: 0; height: 0; }"
                                 "QComboBox QAbstractItemView { background: %2; color: %1; "
                                 "border: 1px solid %4; padding: 4px;"
                                 " selection-background-color: %3; selection-color: %1; "
                                 "outline: none; }"
                                 "QComboBox QAbstractItemView::item { padding: 6px 12px; min-height: 24px;"
                                 " border-radius: 6px; }"
                                 "QComboBox QAbstractItemView::item:hover, QComboBox QAbstractItemView::item:selected"
                                 " { background: %3; color: %1; }")
                      .arg(cssColor(pal.textPrimary), cssColor(pal.backgroundElevated), cssColor(pal.primarySubtle),
                           cssColor(pal.border)));
}

SettingsColumn::SettingsColumn(QMargins padding, int spacing, QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(padding);
    list_->setSpacing(spacing);
    list_->addStretch(1);
    outer->addWidget(scrollingBody(content));
}

QScrollArea* scrollingBody(QWidget* content)
{
    QScrollArea* scroll = makeScrollArea();
    scroll->setWidget(content);
    // setWidget turns the content's background filling on.
    content->setAutoFillBackground(false);
    return scroll;
}

SwappingBody::SwappingBody(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void SwappingBody::showBody(QWidget* next)
{
    if (current_) {
        layout()->removeWidget(current_);
        current_->hide();
        current_->deleteLater();
    }
    current_ = next;
    layout()->addWidget(next);
}

void SettingsColumn::add(QWidget* section) { list_->insertWidget(list_->count() - 1, section); }

void SettingsColumn::addSpacing(int pixels) { list_->insertSpacing(list_->count() - 1, pixels); }

QWidget* settingsPage(QWidget* frame, const QString& objectName)
{
    auto* page = new QWidget;
    page->setObjectName(objectName);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    return page;
}

}  // namespace tamsora
