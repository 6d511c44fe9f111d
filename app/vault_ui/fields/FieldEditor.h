#pragma once
// The editable card of one field in the add and edit forms: the field's name and value
// inputs bound to text controllers the form owns, the input that suits the field type (with
// show/hide, the password generator, the date pickers) and a menu that moves or deletes the row.

#include "shell/design/TextController.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QVBoxLayout;

namespace tamsora {

class IconButton;
class LabeledTextField;
class TextLabel;

// The form's row actions; an empty one means the menu entry does nothing.
struct FieldEditorActions {
    std::function<void()> onDelete;
    std::function<void()> onMoveUp;
    std::function<void()> onMoveDown;
};

// How the value of a field type is entered.
enum class FieldKeyboard { text, password, digits, url, email, phone, multiline, none };

struct FieldInputKind {
    QString label;
    FieldKeyboard keyboard = FieldKeyboard::text;
    bool hasHiddenSwitch = false;
    int maxLines = 1;
};

// The value input of a field type (the fallback for codes the catalogue does not know).
FieldInputKind fieldInputKind(const QString& fieldType);
// The input-method hints a keyboard kind stands for (hints for the platform, not filters).
Qt::InputMethodHints inputHintsFor(FieldKeyboard keyboard, bool secret);

// A labelled multi-line input in the look of the value boxes, bound to `controller`: it grows
// with its text from one line to `maxLines`, then scrolls. Return makes a new line; Tab moves
// on to the next control.
struct MultiLineInput {
    QWidget* box = nullptr;
    QPlainTextEdit* edit = nullptr;
};
MultiLineInput makeMultiLineInput(const QString& label, const QString& hint, TextController* controller, int maxLines,
                                  QWidget* parent = nullptr);

class FieldEditor : public QWidget {
    Q_OBJECT
public:
    FieldEditor(QString fieldType, TextController* name, TextController* value, FieldEditorActions actions,
                QWidget* parent = nullptr);

    QString fieldType() const { return fieldType_; }
    // The form gives new actions when the row moves.
    void setActions(FieldEditorActions actions);

    // The switches of the secret inputs; all start hidden and keep their state for the
    // editor's lifetime (moving the row keeps the editor).
    struct HiddenFlags {
        bool password = true;
        bool apiKey = true;
        bool cvv = true;
        bool totpSecret = true;
    };
    const HiddenFlags& hiddenFlags() const { return hidden_; }
    // The flag of this editor's type; false for a type without a switch.
    bool isValueHidden() const;
    // Flips the flag of this editor's type (what the show/hide button does).
    void toggleValueHidden();

    LabeledTextField* nameInput() const { return nameInput_; }
    // The box around the value input (with its label on the outline).
    QWidget* valueBox() const { return valueBox_; }
    QString valueLabel() const { return kind_.label; }
    // The value input: a one-line edit, a multi-line edit, or (for date types) the read-only
    // display; the others are null.
    QLineEdit* valueLineEdit() const { return valueLine_; }
    QPlainTextEdit* valueTextEdit() const { return valueText_; }
    QAbstractButton* dateDisplay() const { return dateDisplay_; }
    QString dateDisplayText() const;
    IconButton* visibilityButton() const { return visibility_; }
    IconButton* generatorButton() const { return generator_; }
    QAbstractButton* scanButton() const { return scan_; }
    IconButton* menuButton() const { return menuButton_; }

    // The card's menu ("上移", "下移", "删除"), shown under the menu button; it closes by
    // itself and is gone once closed.
    QMenu* openRowMenu();
    // Runs the host's action for "up", "down" or "delete", if it gave one.
    void fieldRowMenu(const QString& key);

    // The aids of the value input. Each writes only into the value controller, and a result
    // that comes after the editor (or the controller) is gone is dropped.
    void openGeneratorForField();
    QCoro::Task<void> scanQrIntoField();
    QCoro::Task<void> pickExpirationDate();
    QCoro::Task<void> pickDateTime();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildValueInput(QVBoxLayout* column);
    void applyHidden();
    void refreshDateDisplay();

    QString fieldType_;
    FieldInputKind kind_;
    QPointer<TextController> name_;
    QPointer<TextController> value_;
    FieldEditorActions actions_;
    HiddenFlags hidden_;

    LabeledTextField* nameInput_ = nullptr;
    QWidget* valueBox_ = nullptr;
    QLineEdit* valueLine_ = nullptr;
    QPlainTextEdit* valueText_ = nullptr;
    QAbstractButton* dateDisplay_ = nullptr;
    TextLabel* dateText_ = nullptr;
    IconButton* visibility_ = nullptr;
    IconButton* generator_ = nullptr;
    QAbstractButton* scan_ = nullptr;
    IconButton* menuButton_ = nullptr;
};

}  // namespace tamsora
