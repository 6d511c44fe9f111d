#pragma once
// The one-line text inputs of the forms: the outlined field (filled, radius 12, a label that
// floats into the top outline, a hint, prefix icon, suffix control and error text), the plain
// labelled input and the password input with its show/hide switch.

#include "shell/design/AppPalette.h"
#include "shell/design/AppTypography.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <optional>

namespace tamsora {

class IconButton;

// The outline of input fields: a solid side of the colour and width, corner radius 12 and a
// gap of 4 around a floating label.
struct FieldBorder {
    QColor color;
    double width = 1;
    double radius = 12;
    double gapPadding = 4;
};
FieldBorder outlinedFieldBorder(const QColor& color, double width = 1);

class AppTextField : public QWidget {
    Q_OBJECT
public:
    explicit AppTextField(const QString& label = QString(), const QString& hint = QString(), QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return edit_; }
    QString text() const { return edit_->text(); }
    void setText(const QString& text) { edit_->setText(text); }

    QString label() const { return label_; }
    void setLabel(const QString& label);
    QString hint() const { return hint_; }
    void setHint(const QString& hint);
    void setPrefixIcon(std::optional<char32_t> icon);
    // A control (usually an IconButton) in a 48 px box at the end of the field.
    void setSuffixWidget(QWidget* widget);
    QWidget* suffixWidget() const { return suffix_; }
    void setErrorText(const QString& error);
    QString errorText() const { return error_; }
    void setHelperText(const QString& helper);
    void setFill(ColorRef fill);
    void setContentPadding(int horizontal, int vertical);
    void setTextStyle(const TextStyle& style);

    bool isLabelFloating() const;
    // The outline as painted now (by state: enabled, focused, error, disabled).
    FieldBorder currentBorder() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Every edit by the user, with the new text.
    void textEdited(const QString& text);
    // The user submitted the field (Return).
    void submitted(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    virtual void onSubmitted();

private:
    void relayout();
    void restyleEdit();
    int boxHeight() const;
    // Room above the outline for the upper half of a floating label.
    int boxTop() const;
    int inputStart() const;
    int inputEnd() const;

    QLineEdit* edit_;
    QString label_;
    QString hint_;
    QString error_;
    QString helper_;
    std::optional<char32_t> prefix_;
    QWidget* suffix_ = nullptr;
    ColorRef fill_;
    int padH_ = 16;
    int padV_ = 12;
    TextStyle textStyle_ = AppTypography::bodyLarge;
};

// The plain labelled one-line input of the item and vault forms.
class LabeledTextField : public AppTextField {
    Q_OBJECT
public:
    LabeledTextField(const QString& label, const QString& hint = QString(), QWidget* parent = nullptr);
};

class PasswordField : public AppTextField {
    Q_OBJECT
public:
    enum class InputAction { next, done };

    PasswordField(const QString& label, const QString& hint = QString(), bool obscured = true,
                  QWidget* parent = nullptr);

    // The caller's flag; a value that differs from the previous one replaces the shown flag.
    void setObscured(bool obscured);
    // The flag shown now.
    bool isObscured() const { return shown_; }
    void toggleObscured();
    IconButton* toggleButton() const { return toggle_; }

    // "password" for an existing secret, "newPassword" for a new one.
    void setAutofillHint(const QString& hint) { autofillHint_ = hint; }
    QString autofillHint() const { return autofillHint_; }
    void setInputAction(InputAction action) { action_ = action; }
    // A check run when the form is validated; its failure text shows under the field.
    void setValidator(std::function<QString(const QString&)> validator) { validator_ = std::move(validator); }
    bool validate();
    // Focus the field when it is first shown.
    void setAutofocus(bool on) { autofocus_ = on; }

signals:
    // After the show/hide button flipped the flag, with the new flag.
    void obscuredChanged(bool obscured);

protected:
    void showEvent(QShowEvent* event) override;
    void onSubmitted() override;

private:
    void applyObscured();

    IconButton* toggle_;
    bool callerFlag_;
    bool shown_;
    QString autofillHint_ = QStringLiteral("password");
    InputAction action_ = InputAction::done;
    std::function<QString(const QString&)> validator_;
    bool autofocus_ = false;
    bool focusedOnce_ = false;
};

}  // namespace tamsora
