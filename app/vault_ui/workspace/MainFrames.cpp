#include "vault_ui/workspace/MainFrames.h"

#include "core/state/AppContext.h"
#include "shell/design/AppIcons.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"
#include "shell/design/TextLabel.h"
#include "vault_ui/workspace/ItemListPage.h"
#include "vault_ui/workspace/Sidebar.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tamsora {

namespace {

class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent)
    {
        setFixedWidth(1);
        setObjectName(QStringLiteral("frameDivider"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), paletteOf(this).divider);
    }
};

// The same panel subject: the same route with the same type or id.
bool samePanel(const WorkspaceState& a, const WorkspaceState& b)
{
    return a.shownPanel() == b.shownPanel() && a.addItemType == b.addItemType && a.editItemId == b.editItemId
           && a.detailItemId == b.detailItemId;
}

// The wide frame's panel pane: it asks for its width but never forces the window wider, so
// the window can still be narrowed into the next frame while a panel is open.
class PanelPane final : public QWidget {
public:
    explicit PanelPane(QWidget* parent) : QWidget(parent)
    {
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    void setPaneWidth(int width)
    {
        if (width == width_)
            return;
        width_ = width;
        setMaximumWidth(width);
        updateGeometry();
    }
    QSize sizeHint() const override { return {width_, 400}; }
    QSize minimumSizeHint() const override { return {1, 1}; }

private:
    int width_ = 288;
};

// The sidebar of the medium and wide frames and the divider after it, added to the frame's
// row: a choice selects the list of the workspace, the settings entry opens the settings
// sheet over the frame.
SidebarContent* addSidebar(QHBoxLayout* row, VaultWorkspace* workspace, const WorkspaceState& state, QWidget* frame)
{
    QPointer<VaultWorkspace> guard = workspace;
    auto* sidebar = new Sidebar(
        workspace ? workspace->itemListState() : nullptr, state.listFilter, state.selectedTagId,
        [guard](int filter, std::optional<qint64> tag) {
            if (guard)
                guard->selectListFilter(filter, tag);
        },
        [frame] { openSettingsSheet(frame); }, frame);
    row->addWidget(sidebar);
    row->addWidget(new Divider(frame));
    return sidebar;
}

// Empties a pane for its next content; the old widgets go at the next turn of the event loop,
// hidden at once so that they are not seen beside the new one.
void clearPane(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
}

QEasingCurve emphasizedCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.2, 0), QPointF(0.2, 1), QPointF(1, 1));
    return curve;
}

// The compact top bar: drawer button, product name over the view subtitle, settings.
class CompactTopBar final : public QWidget {
public:
    CompactTopBar(QWidget* parent, TextLabel*& subtitle, QAbstractButton*& drawerButton, QAbstractButton*& settings)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("compactTopBar"));
        setFixedHeight(56);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 0, 4, 1);
        row->setSpacing(4);
        drawerButton = new IconButton(icons::menuRounded, QStringLiteral("导航"), &AppPalette::textPrimary, this);
        row->addWidget(drawerButton, 0, Qt::AlignVCenter);
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        auto* name = new TextLabel(QStringLiteral("Tamsora"), AppTypography::labelMedium.withWeight(700),
                                   ColorRef(&AppPalette::primary), this);
        subtitle = new TextLabel(QString(), AppTypography::labelLarge.withWeight(700),
                                 ColorRef(&AppPalette::textPrimary), this);
        for (TextLabel* label : {name, subtitle}) {
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            column->addWidget(label);
        }
        row->addLayout(column, 1);
        settings = new IconButton(icons::settingsOutlined, QStringLiteral("设置"), &AppPalette::textPrimary, this);
        row->addWidget(settings, 0, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppPalette& palette = paletteOf(this);
        QPainter painter(this);
        painter.fillRect(rect(), palette.backgroundCard);
        painter.fillRect(QRect(0, height() - 1, width(), 1), palette.divider);
    }
};

// The modal drawer over the whole window: a scrim at 48 % and the panel sliding in from the
// left over 300 ms. A tap on the scrim closes it.
class NavigationDrawer final : public QWidget {
public:
    NavigationDrawer(QWidget* window, std::function<QWidget*(NavigationDrawer*)> content) : QWidget(window)
    {
        setObjectName(QStringLiteral("navigationDrawer"));
        setGeometry(window->rect());
        window->installEventFilter(this);
        panel_ = new QWidget(this);
        panel_->setObjectName(QStringLiteral("navigationDrawerPanel"));
        auto* layout = new QVBoxLayout(panel_);
        layout->setContentsMargins(0, 0, 1, 0);
        layout->addWidget(content(this));
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(300);
        animation_->setEasingCurve(emphasizedCurve());
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            progress_ = v.toDouble();
            place();
            update();
        });
        connect(animation_, &QVariantAnimation::finished, this, [this] {
            if (closing_) {
                hide();
                deleteLater();
                if (afterClose_)
                    afterClose_();
            }
        });
        place();
        show();
        raise();
        run(0, 1);
    }

    // Slides out, then runs `after` (once the drawer is gone).
    void close(std::function<void()> after = {})
    {
        if (closing_)
            return;
        closing_ = true;
        afterClose_ = std::move(after);
        run(progress_, 0);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            place();
        }
        return QWidget::eventFilter(watched, event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (!panel_->geometry().contains(event->position().toPoint()))
            close();
    }

    void paintEvent(QPaintEvent*) override
    {
        const AppPalette& palette = paletteOf(this);
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(palette.scrim, 0.48 * palette.scrim.alphaF() * progress_));
        const QRect box = panel_->geometry();
        painter.fillRect(box, palette.backgroundCard);
        painter.fillRect(QRect(box.right(), box.top(), 1, box.height()), palette.divider);
    }

private:
    void run(double from, double to)
    {
        animation_->stop();
        animation_->setStartValue(from);
        animation_->setEndValue(to);
        animation_->start();
    }

    void place()
    {
        const int width = static_cast<int>(drawerWidth(this->width()));
        panel_->setGeometry(static_cast<int>(-width * (1 - progress_)), 0, width, height());
    }

    QWidget* panel_;
    QVariantAnimation* animation_;
    double progress_ = 0;
    bool closing_ = false;
    std::function<void()> afterClose_;
};

}  // namespace

double drawerWidth(double windowWidth) { return std::clamp(windowWidth * 0.82, 280.0, 360.0); }

WorkspaceFrame::WorkspaceFrame(VaultWorkspace* workspace, QWidget* parent) : QWidget(parent), workspace_(workspace)
{
    onThemeChange(this, [this] { update(); });
}

void WorkspaceFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), paletteOf(this).backgroundBase);
}

ItemListPage* WorkspaceFrame::makeListPage(const WorkspaceState& state, QWidget* parent)
{
    QPointer<VaultWorkspace> workspace = workspace_;
    return new ItemListPage(
        workspace_ ? workspace_->context() : nullptr, state.listFilter, state.selectedTagId,
        [workspace](const QString& type) {
            if (workspace)
                workspace->openAddPanel(type);
        },
        parent);
}

// ---- compact ----

CompactMainLayout::CompactMainLayout(VaultWorkspace* workspace, const WorkspaceState& state, QWidget* parent)
    : WorkspaceFrame(workspace, parent), state_(state)
{
    setObjectName(QStringLiteral("CompactMainLayout"));
    layers_ = new QStackedLayout(this);
    layers_->setContentsMargins(0, 0, 0, 0);

    QAbstractButton* drawerButton = nullptr;
    QAbstractButton* settings = nullptr;
    auto* bar = new CompactTopBar(nullptr, subtitle_, drawerButton, settings);
    connect(drawerButton, &QAbstractButton::clicked, this, &CompactMainLayout::openDrawer);
    connect(settings, &QAbstractButton::clicked, this, [this] { openSettingsSheet(this); });
    list_ = makeListPage(state_, nullptr);
    PageFrameOptions options;
    options.embedded = true;
    options.embeddedHeader = bar;
    options.padding = QMargins();
    options.constrainWidth = true;
    auto* listView = new PageFrame(list_, options);
    layers_->addWidget(listView);
    for (int i = 0; i < 3; ++i)
        layers_->addWidget(new QWidget);
    setState(state);
}

void CompactMainLayout::setState(const WorkspaceState& state)
{
    const bool panelChanged = !samePanel(state_, state) || (state.shownPanel() && !panel_);
    state_ = state;
    list_->setArguments(state.listFilter, state.selectedTagId);
    subtitle_->setText(
        compactViewSubtitle(state.listFilter, state.selectedTagId, workspace_ ? workspace_->itemListState() : nullptr));
    if (panelChanged) {
        for (int layer = 1; layer <= 3; ++layer) {
            QWidget* old = layers_->widget(layer);
            auto* empty = new QWidget;
            layers_->insertWidget(layer, empty);
            layers_->removeWidget(old);
            old->deleteLater();
        }
        panel_ = nullptr;
        if (const auto shown = state.shownPanel()) {
            QPointer<VaultWorkspace> workspace = workspace_;
            panel_ = buildWorkspacePanel(state, [workspace] {
                if (workspace)
                    workspace->closePanel();
            });
            const int layer = 1 + static_cast<int>(*shown);
            QWidget* old = layers_->widget(layer);
            layers_->insertWidget(layer, panel_);
            layers_->removeWidget(old);
            old->deleteLater();
        }
    }
    const auto shown = state.shownPanel();
    layers_->setCurrentIndex(shown ? 1 + static_cast<int>(*shown) : 0);
}

ItemListPage* CompactMainLayout::listPage() const { return list_; }

int CompactMainLayout::visibleLayer() const { return layers_->currentIndex(); }

void CompactMainLayout::openDrawer()
{
    QWidget* window = this->window();
    if (!window || drawer_)
        return;
    QPointer<CompactMainLayout> self(this);
    drawer_ = new NavigationDrawer(window, [self](NavigationDrawer* drawer) -> QWidget* {
        QPointer<NavigationDrawer> guard(drawer);
        const WorkspaceState state = self ? self->state_ : WorkspaceState{};
        ItemListState* items = self && self->workspace_ ? self->workspace_->itemListState() : nullptr;
        QPointer<VaultWorkspace> workspace = self ? self->workspace_ : nullptr;
        return new SidebarDrawer(
            items, state.listFilter, state.selectedTagId,
            [workspace, guard](int filter, std::optional<qint64> tag) {
                if (workspace)
                    workspace->selectListFilter(filter, tag);
                if (guard)
                    guard->close();
            },
            [workspace, guard] {
                if (!guard)
                    return;
                QPointer<QWidget> context = workspace ? static_cast<QWidget*>(workspace) : nullptr;
                guard->close([context] {
                    if (context)
                        openSettingsSheet(context);
                });
            });
    });
}

// ---- medium ----

MediumMainLayout::MediumMainLayout(VaultWorkspace* workspace, const WorkspaceState& state, QWidget* parent)
    : WorkspaceFrame(workspace, parent)
{
    setObjectName(QStringLiteral("MediumMainLayout"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = addSidebar(row, workspace, state, this);
    pane_ = new QWidget(this);
    pane_->setObjectName(QStringLiteral("ListOrPanelPane"));
    auto* paneLayout = new QVBoxLayout(pane_);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(pane_, 1);
    state_.listFilter = -1;  // nothing shown yet
    setState(state);
}

void MediumMainLayout::setState(const WorkspaceState& state)
{
    const bool first = state_.listFilter == -1;
    const bool panelChanged = first || !samePanel(state_, state);
    state_ = state;
    sidebar_->setSelection(state.listFilter, state.selectedTagId);
    if (panelChanged) {
        auto* layout = pane_->layout();
        clearPane(layout);
        panel_ = nullptr;
        list_ = nullptr;
        if (state.shownPanel()) {
            QPointer<VaultWorkspace> workspace = workspace_;
            panel_ = buildWorkspacePanel(state, [workspace] {
                if (workspace)
                    workspace->closePanel();
            });
            layout->addWidget(panel_);
        } else {
            list_ = makeListPage(state, pane_);
            layout->addWidget(list_);
        }
    } else if (list_) {
        list_->setArguments(state.listFilter, state.selectedTagId);
    }
}

// ---- wide ----

MainLayout::MainLayout(VaultWorkspace* workspace, const WorkspaceState& state, QWidget* parent)
    : WorkspaceFrame(workspace, parent)
{
    setObjectName(QStringLiteral("MainLayout"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = addSidebar(row, workspace, state, this);
    list_ = makeListPage(state, this);
    list_->setObjectName(QStringLiteral("ListPane"));
    list_->setMinimumWidth(1);
    row->addWidget(list_, 1);
    panelDivider_ = new Divider(this);
    row->addWidget(panelDivider_);
    panelPane_ = new PanelPane(this);
    panelPane_->setObjectName(QStringLiteral("panelPane"));
    auto* paneLayout = new QVBoxLayout(panelPane_);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(panelPane_);
    panelDivider_->hide();
    panelPane_->hide();
    state_.listFilter = -1;
    setState(state);
}

double MainLayout::panelPaneWidth(double windowWidth) { return std::clamp(windowWidth * 0.42, 288.0, 720.0); }

void MainLayout::resizeEvent(QResizeEvent* event)
{
    static_cast<PanelPane*>(panelPane_)->setPaneWidth(static_cast<int>(panelPaneWidth(windowWidthOf(this))));
    WorkspaceFrame::resizeEvent(event);
}

void MainLayout::setState(const WorkspaceState& state)
{
    const bool first = state_.listFilter == -1;
    const bool panelChanged = first || !samePanel(state_, state);
    state_ = state;
    sidebar_->setSelection(state.listFilter, state.selectedTagId);
    list_->setArguments(state.listFilter, state.selectedTagId);
    if (!panelChanged)
        return;
    auto* layout = panelPane_->layout();
    clearPane(layout);
    panel_ = nullptr;
    // Read from the workspace when the panel is built; the detail is keyed by its id, so
    // another item gives a fresh panel.
    const WorkspaceState current = workspace_ ? workspace_->state() : state;
    if (current.shownPanel()) {
        QPointer<VaultWorkspace> workspace = workspace_;
        panel_ = buildWorkspacePanel(current, [workspace] {
            if (workspace)
                workspace->closePanel();
        });
        layout->addWidget(panel_);
        static_cast<PanelPane*>(panelPane_)->setPaneWidth(static_cast<int>(panelPaneWidth(windowWidthOf(this))));
    }
    panelDivider_->setVisible(panel_ != nullptr);
    panelPane_->setVisible(panel_ != nullptr);
}

}  // namespace tamsora
