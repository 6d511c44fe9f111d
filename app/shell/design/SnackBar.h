#pragma once
// Snack bars: a floating bar at the bottom of the window (inset 16, radius 12) on the inverse
// surface with the message in bodyMedium and an optional action; shown one at a time for
// their duration (4 s unless given), later ones queued.

#include "shell/design/AppPalette.h"

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QTimer;
class QVariantAnimation;

namespace tamsora {

struct SnackBarAction {
    QString label;
    std::function<void()> onPressed;
};

void showSnackBar(QWidget* context, const QString& message, int durationMs = 4000,
                  std::optional<SnackBarAction> action = std::nullopt);
// The same on a colour of its own (such as the palette's error colour), the message in
// textOnAccent.
void showColoredSnackBar(QWidget* context, const QString& message, ColorRef background, int durationMs = 4000);

// The action's text colour: #FF0A59F7 on a light inverse surface, else #FF5C96FF.
QColor snackBarActionColor();

class SnackBarWidget : public QWidget {
    Q_OBJECT
public:
    SnackBarWidget(const QString& message, std::optional<SnackBarAction> action, QWidget* parent);

    QString message() const { return message_; }
    QWidget* actionButton() const { return actionButton_; }
    // None: the inverse surface.
    void setBackground(std::optional<ColorRef> background);
    std::optional<ColorRef> background() const { return background_; }
    int heightForBox(int boxWidth) const;
    QMargins shadowMargins() const;
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }
    void layoutContent();

signals:
    void actionPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QStringList lines(int boxWidth) const;
    int actionWidth() const;

    QString message_;
    QWidget* actionButton_ = nullptr;
    std::optional<ColorRef> background_;
    double opacity_ = 0;
};

class SnackBarHost : public QObject {
    Q_OBJECT
public:
    static constexpr int kInset = 16;
    static constexpr int kFadeMs = 250;

    void show(QWidget* context, const QString& message, int durationMs, std::optional<SnackBarAction> action,
              std::optional<ColorRef> background = std::nullopt);
    SnackBarWidget* current() const { return current_; }
    int pendingCount() const { return static_cast<int>(queue_.size()); }
    void clear();

signals:
    void shown(const QString& message);
    void hidden(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend SnackBarHost& snackBarHost();
    SnackBarHost() = default;

    struct Pending {
        QString message;
        int durationMs;
        std::optional<SnackBarAction> action;
        std::optional<ColorRef> background;
    };

    void showNext();
    void place();
    void dismiss();

    QPointer<QWidget> window_;
    QQueue<Pending> queue_;
    QPointer<SnackBarWidget> current_;
    QPointer<QVariantAnimation> fade_;
    bool leaving_ = false;
};

SnackBarHost& snackBarHost();

}  // namespace tamsora
