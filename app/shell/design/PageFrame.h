#pragma once
// The frames pages are shown in: the shared top bar, `PageFrame` (padded, width-limited body,
// or an embedded form for the panes of the main window), `ScrollPageFrame` (a scrolling form
// column) and `VaultSettingsFrame`. They place content by the window's LayoutMetrics.

#include "shell/design/AppPalette.h"
#include "shell/design/LayoutMetrics.h"
#include "shell/design/MaxWidthLayout.h"

#include <QLayout>
#include <QList>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tamsora {

class IconButton;
class TextLabel;

// How a page is closed when its back button has no action of its own. The navigator
// registers itself here; without it the page's widget is closed.
void setPageCloser(std::function<void(QWidget* page)> closer);

// A scroll area that paints nothing of its own and scrolls vertically only.
QScrollArea* makeScrollArea(QWidget* parent = nullptr);
void closePage(QWidget* page);

// Background backgroundCard, content textPrimary, a back button (icons::arrowBack unless set), the
// title in titleMedium, actions at the end, and a 1 px divider line along the bottom.
class PageTopBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    PageTopBar(const QString& title, QList<QWidget*> actions, std::function<void()> backAction,
               QWidget* parent = nullptr);

    IconButton* backButton() const { return back_; }
    TextLabel* titleLabel() const { return title_; }  // null without a title
    void setBackIcon(char32_t icon, const QString& tooltip);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconButton* back_;
    TextLabel* title_ = nullptr;
};

struct PageFrameOptions {
    QString title;
    QList<QWidget*> actions;
    bool showTopBar = true;
    std::function<void()> backAction;  // default: close the page
    std::optional<QMargins> padding;  // default: the metrics' pagePadding
    QWidget* embeddedHeader = nullptr;
    bool embedded = false;
    std::optional<double> maxWidth;  // default: the metrics' maxContentWidth
    bool constrainWidth = true;
};

class PageFrame : public QWidget {
    Q_OBJECT
public:
    explicit PageFrame(QWidget* body, PageFrameOptions options = {}, QWidget* parent = nullptr);

    bool isEmbeddedForm() const { return embeddedForm_; }
    PageTopBar* topBar() const { return topBar_; }  // null when not shown
    QWidget* body() const { return body_; }
    // The padding and width limit applied now.
    QMargins bodyPadding() const;
    double bodyMaxWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyMetrics(const LayoutMetrics& metrics);

    PageFrameOptions options_;
    QWidget* body_;
    bool embeddedForm_;
    PageTopBar* topBar_ = nullptr;
    MaxWidthLayout* place_ = nullptr;
    LayoutMetricsWatcher* watcher_;
};

struct ScrollPageFrameOptions {
    QString title;
    bool showTopBar = true;
    std::optional<QMargins> padding;  // default: 2 x pagePadding.horizontal, outerMargin
    // A padding that follows the window's metrics; it replaces `padding`.
    std::function<QMargins(const LayoutMetrics&)> paddingFor;
    // Whether dialogWidth limits the column with its padding (the default) or without it.
    bool maxWidthIncludesPadding = true;
    ColorRef background = ColorRef(&AppPalette::backgroundBase);
};

class ScrollPageFrame : public QWidget {
    Q_OBJECT
public:
    explicit ScrollPageFrame(QWidget* body, ScrollPageFrameOptions options = {}, QWidget* parent = nullptr);

    PageTopBar* topBar() const { return topBar_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* body() const { return body_; }
    QMargins contentPadding() const;
    double contentMaxWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyMetrics(const LayoutMetrics& metrics);

    ScrollPageFrameOptions options_;
    QWidget* body_;
    PageTopBar* topBar_ = nullptr;
    QScrollArea* scroll_;
    MaxWidthLayout* place_;
    LayoutMetricsWatcher* watcher_;
};

// The frame of the vault settings page: top bar with a back button (icons::arrowBackIosNewRounded, "返回") that
// closes the page and the title "密码库"; the sections in a scrolling list padded 16 on the
// left, top and right and 24 at the bottom.
class VaultSettingsFrame : public QWidget {
    Q_OBJECT
public:
    explicit VaultSettingsFrame(QList<QWidget*> sections = {}, QWidget* parent = nullptr);

    void addSection(QWidget* section);
    void addSpacing(int pixels);
    PageTopBar* topBar() const { return topBar_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PageTopBar* topBar_;
    QScrollArea* scroll_;
    QVBoxLayout* list_;
};

}  // namespace tamsora
