#pragma once
// The create-vault form of the vault gate: avatar, name, the new master password twice with
// a live strength meter, the rule and protocol notes, the create button and, when the account
// has vaults already, the way back to the unlock form. The gate runs the creation; the form
// holds the inputs and shows the busy state.

#include "shell/design/OverlayDialog.h"
#include "vault_ui/gate/VaultGateParts.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace tamsora {

class LabeledTextField;
class PasswordField;
class TextLabel;

// The track and bar of the strength row, coloured by level.
class StrengthMeter : public QWidget {
    Q_OBJECT

public:
    explicit StrengthMeter(QWidget* parent = nullptr);
    void setStrength(const PasswordStrength& strength);
    // The bar's width inside the 64 px track: 64 for "强", 40 for "中", else 20.
    int barWidth() const;
    QColor barColor() const;
    QSize sizeHint() const override { return {80, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PasswordStrength strength_;
    QColor from_;
    QColor to_;
    double t_ = 1;
    QVariantAnimation* animation_;
};

// The avatar picker, drawn in the window over a scrim: the ten vault icons, five per row;
// choosing one closes the dialog. At most 400 wide and 70 % of the window's height.
class AvatarPickerDialog : public OverlayDialog {
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 400;

    AvatarPickerDialog(const QString& currentKey, QWidget* parent = nullptr);
    QList<QAbstractButton*> tiles() const { return tiles_; }
    QPushButton* cancelButton() const { return cancel_; }
    int cardMaxHeightFor(int windowHeight) const override;

Q_SIGNALS:
    void chosen(const QString& key);

private:
    QList<QAbstractButton*> tiles_;
    QPushButton* cancel_;
};

class CreateVaultForm : public QWidget {
    Q_OBJECT

public:
    static inline const QString kDefaultAvatar = QStringLiteral("account_balance");

    explicit CreateVaultForm(QWidget* parent = nullptr);

    LabeledTextField* nameField() const { return name_; }
    PasswordField* passwordField() const { return password_; }
    PasswordField* confirmationField() const { return confirmation_; }
    ActionButton* createButton() const { return create_; }
    QPushButton* backButton() const { return back_; }
    VaultAvatar* avatar() const { return avatar_; }
    StrengthMeter* strengthMeter() const { return meter_; }
    TextLabel* strengthLabel() const { return strengthLabel_; }

    QString avatarKey() const { return avatarKey_; }
    void setAvatarKey(const QString& key);
    PasswordStrength strength() const { return strength_; }

    void setCreating(bool creating);
    void setBackVisible(bool visible);
    // Empties the three inputs and puts the default avatar back.
    void reset();
    // Opens the avatar picker; returns at once.
    void showAvatarPicker();
    AvatarPickerDialog* openPicker() const { return picker_; }

Q_SIGNALS:
    void submitRequested();
    void backRequested();

private:
    void updatePasswordStrength(const QString& text);

    VaultAvatar* avatar_;
    LabeledTextField* name_;
    PasswordField* password_;
    PasswordField* confirmation_;
    StrengthMeter* meter_;
    TextLabel* strengthLabel_;
    ActionButton* create_;
    QPushButton* back_;
    QWidget* backGap_;
    QString avatarKey_ = kDefaultAvatar;
    PasswordStrength strength_;
    bool passwordHidden_ = true;
    bool confirmationHidden_ = true;
    QPointer<AvatarPickerDialog> picker_;
};

}  // namespace tamsora
