#pragma once
// The dialogs drawn inside the window they belong to: a scrim over
// the whole window and a rounded card centred on it (at most a given width, 40 px from the
// window's sides and 24 px from its top and bottom). Input stays in the dialog while it is
// open: the scrim takes the pointer and the focus chain stays within the card. A tap on the
// scrim closes the dialog only when it is dismissible.

#include "shell/design/AppPalette.h"

#include <QDialog>
#include <QMargins>
#include <QPointer>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace tamsora {

class OverlayDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog covers the window of `context` and goes away with `context`.
    OverlayDialog(QWidget* context, int maxWidth, bool barrierDismissible);

    // The column inside the card's padding.
    QVBoxLayout* contentLayout() const { return content_; }
    QWidget* card() const { return card_; }
    // The card's width in a window of the width given: the maximum width, at most the window
    // less its side insets.
    virtual int cardWidthFor(int windowWidth) const;
    // The card's greatest height in a window of the height given: the window less its insets.
    virtual int cardMaxHeightFor(int windowHeight) const;
    // Where the card sits in a window of the size given, for a card that would like the
    // height given: centred at cardWidthFor and at most cardMaxHeightFor, unless a subclass
    // places it otherwise.
    virtual QRect cardGeometryFor(QSize window, int wantedHeight) const;
    void setCardRadius(double radius);
    // Only the two top corners rounded (a sheet at the bottom edge), or all four.
    void setCardTopCornersOnly(bool topOnly);
    void setCardBackground(ColorRef color);  // default backgroundElevated
    // Clips what the card holds to its rounded outline (pages that paint to their edges).
    void setCardClipsContent(bool clips);
    void setCardPadding(QMargins padding);
    void setBarrierDismissible(bool dismissible) { dismissible_ = dismissible; }
    bool isBarrierDismissible() const { return dismissible_; }

    // Closes with nothing, unless the dialog refuses to close now.
    void reject() override;

protected:
    // Lets a subclass refuse a close by Escape or by the scrim while it works.
    virtual bool mayClose() const { return true; }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void place();

    QPointer<QWidget> window_;
    QPointer<QWidget> returnFocus_;
    QWidget* card_;
    QVBoxLayout* content_;
    int maxWidth_;
    bool dismissible_;
    double radius_ = 28;
};

}  // namespace tamsora
