#include "shell/design/PageFrame.h"

#include "shell/design/PageStack.h"

#include "shell/design/AppIcons.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidgetItem>

#include <cmath>

namespace tamsora {

namespace {

std::function<void(QWidget*)>& pageCloser()
{
    static std::function<void(QWidget*)> closer;
    return closer;
}

void fillBackground(QWidget* widget, const QColor& color)
{
    QPainter p(widget);
    p.fillRect(widget->rect(), color);
}

QWidget* transparentContainer(QWidget* parent)
{
    // Not filled: the frame's own background shows through.
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(false);
    return w;
}

}  // namespace

QScrollArea* makeScrollArea(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    return scroll;
}

void setPageCloser(std::function<void(QWidget*)> closer) { pageCloser() = std::move(closer); }

void closePage(QWidget* page)
{
    if (!page)
        return;
    // A page of a nested stack goes back within that stack.
    if (PageStack* stack = PageStack::enclosing(page); stack && stack->close(page))
        return;
    if (pageCloser())
        pageCloser()(page);
    else
        page->close();
}

PageTopBar::PageTopBar(const QString& title, QList<QWidget*> actions, std::function<void()> backAction, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 8, 1);
    row->setSpacing(0);
    back_ = new IconButton(icons::arrowBack, QStringLiteral("返回"), &AppPalette::textPrimary, this);
    row->addWidget(back_, 0, Qt::AlignVCenter);
    row->addSpacing(20);  // the title starts 16 after the 56 px leading box
    if (!title.isEmpty()) {
        title_ = new TextLabel(title, AppTypography::titleMedium, &AppPalette::textPrimary, this);
        title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(title_, 1, Qt::AlignVCenter);
    } else {
        row->addStretch(1);
    }
    for (QWidget* action : actions) {
        action->setParent(this);
        row->addWidget(action, 0, Qt::AlignVCenter);
    }
    QPointer<PageTopBar> self(this);
    connect(back_, &QAbstractButton::clicked, this, [self, backAction = std::move(backAction)] {
        if (backAction) {
            backAction();
            return;
        }
        if (!self)
            return;
        // The page is the frame that holds the bar.
        closePage(self->parentWidget() ? self->parentWidget() : self.data());
    });
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void PageTopBar::setBackIcon(char32_t icon, const QString& tooltip)
{
    back_->setCode(icon);
    back_->setToolTip(tooltip);
    back_->setAccessibleName(tooltip);
}

void PageTopBar::paintEvent(QPaintEvent*)
{
    const AppPalette& pal = paletteOf();
    QPainter p(this);
    p.fillRect(rect(), pal.backgroundCard);
    p.fillRect(QRect(0, height() - 1, width(), 1), pal.divider);
}

PageFrame::PageFrame(QWidget* body, PageFrameOptions options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      body_(body),
      embeddedForm_(options_.embedded && options_.embeddedHeader),
      watcher_(new LayoutMetricsWatcher(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (embeddedForm_) {
        options_.embeddedHeader->setParent(this);
        column->addWidget(options_.embeddedHeader);
    } else if (options_.showTopBar) {
        topBar_ = new PageTopBar(options_.title, options_.actions, options_.backAction, this);
        column->addWidget(topBar_);
    }
    auto* area = transparentContainer(this);
    place_ = new MaxWidthLayout(area);
    if (body_) {
        body_->setParent(area);
        place_->addWidget(body_);
    }
    column->addWidget(area, 1);
    applyMetrics(watcher_->metrics());
    connect(watcher_, &LayoutMetricsWatcher::metricsChanged, this, &PageFrame::applyMetrics);
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void PageFrame::applyMetrics(const LayoutMetrics& m)
{
    const int h = static_cast<int>(m.pagePadding.horizontal);
    const int v = static_cast<int>(m.pagePadding.vertical);
    place_->setContentsMargins(options_.padding.value_or(QMargins(h, v, h, v)));
    place_->setMaxWidth(options_.constrainWidth ? options_.maxWidth.value_or(m.maxContentWidth) : 0.0);
}

QMargins PageFrame::bodyPadding() const { return place_->contentsMargins(); }

double PageFrame::bodyMaxWidth() const { return place_->maxWidth(); }

void PageFrame::paintEvent(QPaintEvent*) { fillBackground(this, paletteOf().backgroundBase); }

ScrollPageFrame::ScrollPageFrame(QWidget* body, ScrollPageFrameOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), body_(body), watcher_(new LayoutMetricsWatcher(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (options_.showTopBar) {
        topBar_ = new PageTopBar(options_.title, {}, {}, this);
        column->addWidget(topBar_);
    }
    scroll_ = makeScrollArea(this);
    auto* content = transparentContainer(nullptr);
    place_ = new MaxWidthLayout(content);
    place_->setVerticalAlignment(Qt::AlignTop);  // the body keeps the height it needs
    if (body_) {
        body_->setParent(content);
        place_->addWidget(body_);
    }
    scroll_->setWidget(content);
    column->addWidget(scroll_, 1);
    applyMetrics(watcher_->metrics());
    connect(watcher_, &LayoutMetricsWatcher::metricsChanged, this, &ScrollPageFrame::applyMetrics);
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void ScrollPageFrame::applyMetrics(const LayoutMetrics& m)
{
    // The page padding of both sides goes on each side: 64 on wide windows, 48 on medium, 32 on narrow.
    const int h = static_cast<int>(2 * m.pagePadding.horizontal);
    const int v = static_cast<int>(m.outerMargin);
    const QMargins padding =
        options_.paddingFor ? options_.paddingFor(m) : options_.padding.value_or(QMargins(h, v, h, v));
    place_->setContentsMargins(padding);
    // The column, padding included unless told otherwise, is at most dialogWidth wide.
    const double sides = options_.maxWidthIncludesPadding ? padding.left() + padding.right() : 0;
    place_->setMaxWidth(std::max(0.0, m.dialogWidth - sides));
}

QMargins ScrollPageFrame::contentPadding() const { return place_->contentsMargins(); }

double ScrollPageFrame::contentMaxWidth() const { return place_->maxWidth(); }

void ScrollPageFrame::paintEvent(QPaintEvent*) { fillBackground(this, options_.background.resolve()); }

VaultSettingsFrame::VaultSettingsFrame(QList<QWidget*> sections, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    topBar_ = new PageTopBar(QStringLiteral("密码库"), {}, {}, this);
    topBar_->setBackIcon(icons::arrowBackIosNewRounded, QStringLiteral("返回"));
    column->addWidget(topBar_);
    scroll_ = makeScrollArea(this);
    auto* content = transparentContainer(nullptr);
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(16, 16, 16, 24);
    list_->setSpacing(0);
    list_->addStretch(1);
    scroll_->setWidget(content);
    column->addWidget(scroll_, 1);
    for (QWidget* section : sections)
        addSection(section);
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void VaultSettingsFrame::addSection(QWidget* section) { list_->insertWidget(list_->count() - 1, section); }

void VaultSettingsFrame::addSpacing(int pixels) { list_->insertSpacing(list_->count() - 1, pixels); }

void VaultSettingsFrame::paintEvent(QPaintEvent*) { fillBackground(this, paletteOf().backgroundBase); }

}  // namespace tamsora
