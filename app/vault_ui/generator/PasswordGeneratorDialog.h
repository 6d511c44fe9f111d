#pragma once
// The password generator: a random password from a length and up to four character classes,
// drawn from the secure random source, shown, copied, and handed to the caller on "使用".

#include "core/crypto/PasswordGenerator.h"
#include "shell/design/IconView.h"
#include "shell/design/OverlayDialog.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QPushButton;
class QSlider;

namespace tamsora {

class TextLabel;

using PasswordUseAction = std::function<void(const QString& password)>;

// Shows the generator over the window of `context` and returns at once; `use` receives the
// password the user chose (the dialog then closes).
void openPasswordGenerator(QWidget* context, PasswordUseAction use);

// The current password in the mono face (or the hint that no class is chosen) and the
// tonal copy button, disabled while there is no password.
class GeneratedPasswordBox : public QWidget {
    Q_OBJECT
public:
    GeneratedPasswordBox(std::function<void()> copy, QWidget* parent = nullptr);

    void setPassword(const QString& password);
    TextLabel* textLabel() const { return text_; }
    IconButton* copyButton() const { return copy_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* text_;
    IconButton* copy_;
};

// "长度", a slider over the even lengths 8 to 64 and a badge with the length.
class PasswordLengthSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimum = 8;
    static constexpr int kMaximum = 64;
    static constexpr int kStep = 2;

    PasswordLengthSlider(int length, std::function<void(int length)> change, QWidget* parent = nullptr);

    int length() const;
    QSlider* slider() const { return slider_; }
    TextLabel* badgeLabel() const { return badge_; }

private:
    void restyle();

    QSlider* slider_;
    TextLabel* badge_;
    std::function<void(int)> change_;
};

// One class tile: a check box and its label; a tap anywhere flips it.
class CharacterClassOption : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 178;
    static constexpr int kHeight = 48;

    CharacterClassOption(bool selected, const QString& label, std::function<void(bool selected)> change,
                         QWidget* parent = nullptr);

    bool isSelected() const { return isChecked(); }
    QSize sizeHint() const override { return {kWidth, kHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
};

class PasswordGeneratorDialog : public OverlayDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 448;

    enum class CharacterClass { upperCase, lowerCase, digits, symbols };

    PasswordGeneratorDialog(PasswordUseAction use, QWidget* context);

    QString password() const { return password_; }
    const PasswordGeneratorOptions& options() const { return options_; }

    // A new password from the current length and classes.
    void regeneratePassword();
    // Hands a non-empty password to the use action, then closes.
    void useGeneratedPassword();
    // Puts a non-empty password on the clipboard. No wipe is scheduled: the user asked for
    // a password to paste somewhere else, not for a stored secret.
    void copyGeneratedPassword();

    GeneratedPasswordBox* passwordBox() const { return box_; }
    PasswordLengthSlider* lengthSlider() const { return slider_; }
    CharacterClassOption* option(CharacterClass characterClass) const;
    IconButton* closeButton() const { return close_; }
    QPushButton* regenerateButton() const { return regenerate_; }
    QPushButton* useButton() const { return use_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setClass(CharacterClass characterClass, bool on);
    void showPassword();

    PasswordUseAction useAction_;
    PasswordGeneratorOptions options_;
    QString password_;

    GeneratedPasswordBox* box_;
    PasswordLengthSlider* slider_;
    std::array<CharacterClassOption*, 4> tiles_{};
    IconButton* close_;
    QPushButton* regenerate_;
    QPushButton* use_;
};

}  // namespace tamsora
