#pragma once
// The shared style functions every screen builds its buttons, busy states and shadows from:
// the filled, outlined and danger button styles, the busy spinner and the card shadows.

#include "shell/design/AppPalette.h"
#include "shell/design/AppTypography.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QEasingCurve;
class QPainter;
class QVariantAnimation;

namespace tamsora {

// A button's look by interaction state. Overlays are painted over the background while the
// button is pressed, hovered or focused.
struct ButtonStyle {
    QColor background;
    QColor disabledBackground;
    QColor foreground;
    QColor disabledForeground;
    QColor pressedOverlay;
    QColor hoveredOverlay;
    QColor focusedOverlay;
    double elevation = 0;
    int paddingHorizontal = 24;
    int paddingVertical = 0;
    QSize minimumSize;
    QColor outline;  // invalid: no outline
    QColor disabledOutline;  // invalid: the outline colour
    double outlineWidth = 0;
    int radius = 20;
    TextStyle textStyle = AppTypography::labelLarge;

    // A style sheet for one button (QAbstractButton and subclasses).
    QString styleSheet() const;
};

ButtonStyle filledButtonStyle(const QColor& background, const QColor& disabledBackground,
                              const QColor& disabledForeground, const QColor& foreground, QSize minimumSize,
                              const TextStyle& textStyle);
ButtonStyle primaryButtonStyle(const AppPalette& palette);
ButtonStyle dangerButtonStyle(const AppPalette& palette);
ButtonStyle secondaryButtonStyle(const AppPalette& palette, int height = 48);
// Text buttons: primary text, primarySubtle overlay, padding 8 x 0, at least 32 high.
ButtonStyle textButtonStyle(const AppPalette& palette);
// The compact text button of toolbars and dialog actions: primary text, 12 x 0, 32 high, radius 8.
ButtonStyle compactTextButtonStyle(const AppPalette& palette);
// The colour of a password-strength level (clamped to 0..4).
QColor levelColor(const AppPalette& palette, int level);
ButtonStyle primaryButtonStyle();
ButtonStyle dangerButtonStyle();
ButtonStyle secondaryButtonStyle(int height = 48);

// The standard motion curve of the design system: cubic-bezier(0.2, 0, 0.2, 1).
QEasingCurve standardCurve();

// Styles a button now and again after every theme change.
void applyButtonStyle(QAbstractButton* button, std::function<ButtonStyle(const AppPalette&)> style);
void stylePrimaryButton(QAbstractButton* button);
void styleDangerButton(QAbstractButton* button);
void styleSecondaryButton(QAbstractButton* button, int height = 48);
void styleTextButton(QAbstractButton* button);

// An indeterminate circular progress indicator in a colour (read at every paint).
class CircularProgress : public QWidget {
    Q_OBJECT
public:
    CircularProgress(int diameter, double strokeWidth, ColorRef color, QWidget* parent = nullptr);
    void setColor(ColorRef color);
    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    double stroke_;
    ColorRef color_;
    QVariantAnimation* animation_;
};

// The 20 x 20 progress indicator of stroke 2 that busy buttons show in place of their label.
CircularProgress* busySpinner(ColorRef color, QWidget* parent = nullptr);

// Shows (or removes) the busy spinner in place of the button's label and icon, and disables
// the button while it is busy.
void setButtonBusy(QAbstractButton* button, bool busy, ColorRef spinnerColor = ColorRef(&AppPalette::textOnAccent));
bool isButtonBusy(const QAbstractButton* button);

// Enables or disables a control without Qt's hand-off of the keyboard focus: a control that
// holds the focus when it is disabled leaves the window with no focus widget (instead of
// passing the focus to the next control, where a keystroke would act unasked), and takes the
// focus back when it is enabled again, unless another control took it meanwhile.
void setEnabledKeepingFocus(QWidget* widget, bool enabled);

// Puts the keyboard focus in a field after a failed check or action, with the cursor at the
// end and nothing selected, and scrolls the enclosing scroll areas to it.
void focusFieldAtFault(QWidget* field);

struct BoxShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0;
    double spreadRadius = 0;
    bool operator==(const BoxShadow&) const = default;
};

// The named shadow levels, as scales of cardShadows. Cards carry no shadow unless asked.
struct AppShadows {
    static constexpr double card = 0.35;
    static constexpr double panel = 0.6;
    static constexpr double raised = 1.0;
    static constexpr double dialog = 1.4;
};

QList<BoxShadow> cardShadows(const AppPalette& palette, double scale = 1.0);
QList<BoxShadow> cardShadows(double scale = 1.0);

// Draws a soft shadow of a rounded box (the box itself is not filled).
void paintBoxShadow(QPainter& painter, const QRectF& box, double radius, const BoxShadow& shadow);
// The room a shadow needs around its box: left, top, right, bottom.
QMargins shadowMargins(const BoxShadow& shadow);

// Gives a widget the card shadows at a scale (a drop-shadow effect following theme changes);
// scale 0 removes it.
void applyCardShadows(QWidget* widget, double scale);

}  // namespace tamsora
