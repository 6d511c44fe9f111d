#pragma once
// The living reference of the design system, on the "/design" route only: the palette, the
// type scale, spacing, radii and shadows, the shared controls in their states, and the live
// layout metrics of the window, in five tabs. It rebuilds when the window's width changes.

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace tamsora {

class ClickableSurface;
class LayoutMetricsWatcher;
class MaxWidthLayout;
class StatusChip;

class DesignShowcasePage : public QWidget {
    Q_OBJECT
public:
    explicit DesignShowcasePage(QWidget* parent = nullptr);

    static const QStringList& tabNames();  // "色彩", "字体", "间距圆角", "组件", "响应式"

    int selectedTab() const { return selectedTab_; }
    void selectTab(int index);

    StatusChip* sizeChip() const;
    QWidget* body() const { return body_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QList<ClickableSurface*> tabChips() const { return tabChips_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void buildColours(QVBoxLayout* column);
    void buildType(QVBoxLayout* column);
    void buildSpacing(QVBoxLayout* column);
    void buildComponents(QVBoxLayout* column);
    void buildResponsive(QVBoxLayout* column);

    int selectedTab_ = 0;
    bool animateMotion_ = true;
    LayoutMetricsWatcher* watcher_;
    QHBoxLayout* chipSlot_ = nullptr;
    QPointer<StatusChip> sizeChip_;
    QList<ClickableSurface*> tabChips_;
    QScrollArea* scroll_ = nullptr;
    MaxWidthLayout* place_ = nullptr;
    QWidget* holder_ = nullptr;
    QPointer<QWidget> body_;
};

}  // namespace tamsora
