#pragma once
// The small pieces of the vault gate and its create form: the vault icons, the action button
// with its busy state, the round vault avatar, the password strength score and its colours.

#include "shell/design/AppPalette.h"

#include <QList>
#include <QPair>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace tamsora {

class IconView;

// The icon keys a vault may carry, in the order the avatar picker shows them.
const QList<QPair<QString, char32_t>>& vaultIconTable();
// The icon of a vault's icon key; an unknown key, or none, gives the first one.
char32_t vaultIconFor(const QString& key);

struct PasswordStrength {
    QString label;  // "弱", "中" or "强"
    int level = 0;  // 1, 2 or 4
    bool operator==(const PasswordStrength&) const = default;
};
// Length (8 and 16 code units) and the four character classes, mapped to three steps.
PasswordStrength passwordStrength(const QString& text);

// A filled (primary) or outlined button with an optional icon before its label; while busy
// it is disabled and shows the busy label without the icon.
class ActionButton : public QPushButton {
    Q_OBJECT

public:
    ActionButton(const QString& label, const QString& busyLabel, bool primary, std::optional<char32_t> icon = {},
                 QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    QString label() const { return label_; }
    // The 20 px busy indicator, shown before the busy label.
    QWidget* spinner() const { return spinner_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSpinner();

    QString label_;
    QString busyLabel_;
    std::optional<char32_t> icon_;
    bool primary_;
    bool busy_ = false;
    QWidget* spinner_ = nullptr;
};

// A rounded box in a fill colour, with an optional 1 px outline, around a row of widgets.
class NoteBox : public QWidget {
    Q_OBJECT

public:
    NoteBox(ColorRef fill, ColorRef outline, QMargins padding, QWidget* parent = nullptr);
    QHBoxLayout* row() const { return row_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorRef fill_;
    ColorRef outline_;
    QHBoxLayout* row_;
};

// A filled circle holding a vault icon.
class VaultAvatar : public QWidget {
    Q_OBJECT

public:
    VaultAvatar(int radius, double iconSize, ColorRef fill, ColorRef iconColor, QWidget* parent = nullptr);
    void setIconKey(const QString& key);
    QString iconKey() const { return key_; }
    char32_t iconCode() const { return vaultIconFor(key_); }
    QSize sizeHint() const override { return {2 * radius_, 2 * radius_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

Q_SIGNALS:
    void clicked();

private:
    int radius_;
    double iconSize_;
    ColorRef fill_;
    ColorRef iconColor_;
    QString key_;
};

}  // namespace tamsora
