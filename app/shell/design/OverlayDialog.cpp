#include "shell/design/OverlayDialog.h"

#include "shell/design/CurrentTheme.h"
#include "shell/design/UiKit.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tamsora {

namespace {

constexpr int kInsetHorizontal = 40;
constexpr int kInsetVertical = 24;

// The card: its background is painted here, its shadow by the dialog beneath it.
class DialogCard : public QWidget {
public:
    DialogCard(const double* radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

    ColorRef background = ColorRef(&AppPalette::backgroundElevated);
    bool topCornersOnly = false;
    bool clipsContent = false;

    void updateMask()
    {
        if (clipsContent)
            setMask(QRegion(shape(QRectF(rect())).toFillPolygon().toPolygon()));
        else
            clearMask();
    }

    // The card's outline: the rounded box, with square bottom corners for a bottom sheet.
    QPainterPath shape(const QRectF& box) const
    {
        QPainterPath path;
        path.addRoundedRect(box, *radius_, *radius_);
        if (topCornersOnly && box.height() > *radius_) {
            QPainterPath bottom;
            bottom.addRect(QRectF(box.left(), box.bottom() - *radius_, box.width(), *radius_));
            path = path.united(bottom);
        }
        return path;
    }

protected:
    void resizeEvent(QResizeEvent*) override { updateMask(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(background.resolve(paletteOf(this)));
        p.drawPath(shape(QRectF(rect())));
    }

private:
    const double* radius_;
};

}  // namespace

OverlayDialog::OverlayDialog(QWidget* context, int maxWidth, bool barrierDismissible)
    : QDialog(context ? context->window() : nullptr),
      window_(context ? context->window() : nullptr),
      maxWidth_(maxWidth),
      dismissible_(barrierDismissible)
{
    // A child of the window, not a window of its own (QDialog makes itself one by default).
    setWindowFlags(Qt::Widget);
    card_ = new DialogCard(&radius_, this);
    content_ = new QVBoxLayout(card_);
    content_->setContentsMargins(24, 24, 24, 24);
    content_->setSpacing(0);
    card_->installEventFilter(this);
    if (window_)
        window_->installEventFilter(this);
    if (context && context != window_.data())
        connect(context, &QObject::destroyed, this, &QObject::deleteLater);
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    // Hiding the card would pass the focus to whatever control of the page comes next; it
    // goes back to the control that had it before the dialog opened.
    connect(this, &QDialog::finished, this, [this] {
        if (returnFocus_ && returnFocus_->isVisible() && returnFocus_->isEnabled()
            && returnFocus_->window() == window_.data())
            returnFocus_->setFocus(Qt::OtherFocusReason);
        returnFocus_ = nullptr;
    });
    setAttribute(Qt::WA_NoSystemBackground);
    // The application's dialog background would hide the page under the scrim.
    setStyleSheet(QStringLiteral("QDialog { background: transparent; }"));
}

int OverlayDialog::cardWidthFor(int windowWidth) const
{
    return std::max(0, std::min(maxWidth_, windowWidth - 2 * kInsetHorizontal));
}

int OverlayDialog::cardMaxHeightFor(int windowHeight) const { return std::max(0, windowHeight - 2 * kInsetVertical); }

void OverlayDialog::setCardRadius(double radius)
{
    radius_ = radius;
    card_->update();
    update();
}

void OverlayDialog::setCardTopCornersOnly(bool topOnly)
{
    auto* card = static_cast<DialogCard*>(card_);
    card->topCornersOnly = topOnly;
    card->updateMask();
    card->update();
    update();
}

void OverlayDialog::setCardClipsContent(bool clips)
{
    auto* card = static_cast<DialogCard*>(card_);
    card->clipsContent = clips;
    card->updateMask();
}

void OverlayDialog::setCardBackground(ColorRef color)
{
    static_cast<DialogCard*>(card_)->background = std::move(color);
    card_->update();
}

QRect OverlayDialog::cardGeometryFor(QSize window, int wantedHeight) const
{
    const int w = cardWidthFor(window.width());
    const int h = std::max(0, std::min(wantedHeight, cardMaxHeightFor(window.height())));
    return {(window.width() - w) / 2, (window.height() - h) / 2, w, h};
}

void OverlayDialog::setCardPadding(QMargins padding)
{
    content_->setContentsMargins(padding);
    place();
}

void OverlayDialog::reject()
{
    if (mayClose())
        QDialog::reject();
}

void OverlayDialog::place()
{
    if (!window_)
        return;
    setGeometry(window_->rect());
    const int w = cardWidthFor(width());
    const int wanted = content_->hasHeightForWidth() ? content_->heightForWidth(w) : content_->sizeHint().height();
    card_->setGeometry(cardGeometryFor(size(), wanted));
    update();
}

void OverlayDialog::showEvent(QShowEvent* event)
{
    place();
    raise();
    if (window_ && !isAncestorOf(window_->focusWidget()))
        returnFocus_ = window_->focusWidget();
    QDialog::showEvent(event);
    if (!card_->isAncestorOf(focusWidget()))
        focusNextPrevChild(true);
}

bool OverlayDialog::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == window_ && event->type() == QEvent::Resize)
        || (watched == card_ && event->type() == QEvent::LayoutRequest))
        place();
    return QDialog::eventFilter(watched, event);
}

void OverlayDialog::paintEvent(QPaintEvent*)
{
    const AppPalette& pal = paletteOf(this);
    QPainter p(this);
    p.fillRect(rect(), pal.scrim);
    for (const BoxShadow& shadow : cardShadows(pal, AppShadows::dialog))
        paintBoxShadow(p, QRectF(card_->geometry()), radius_, shadow);
}

void OverlayDialog::mousePressEvent(QMouseEvent* event)
{
    // Presses on the card's children never arrive here; a press on the scrim does.
    if (!card_->geometry().contains(event->position().toPoint()) && dismissible_)
        reject();
    event->accept();
}

bool OverlayDialog::focusNextPrevChild(bool next)
{
    // Tab moves among the card's controls only, never to the page beneath.
    QList<QWidget*> chain;
    for (QWidget* w : card_->findChildren<QWidget*>())
        if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            chain << w;
    if (chain.isEmpty())
        return true;
    // findChildren gives creation order; the order of the focus chain is what users meet.
    QList<QWidget*> ordered;
    QWidget* w = chain.first();
    for (int guard = 0; guard < 1000 && ordered.size() < chain.size(); ++guard) {
        if (chain.contains(w) && !ordered.contains(w))
            ordered << w;
        w = w->nextInFocusChain();
    }
    const qsizetype at = ordered.indexOf(focusWidget());
    const qsizetype n = ordered.size();
    const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : n - 1)) % n;
    ordered[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace tamsora
