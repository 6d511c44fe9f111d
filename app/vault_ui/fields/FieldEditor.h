#pragma once
// The editable card of one field in the add and edit forms: the field's name and value
// inputs bound to text controllers the form owns, the input that suits the field type (with
// show/hide, the password generator, the date pickers) and a menu that moves or deletes the row.

#include "shell/design/TextController.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace tamsora {

// The form's row actions; an empty one means the menu entry does nothing.
struct FieldEditorActions {
    std::function<void()> onDelete;
    std::function<void()> onMoveUp;
    std::function<void()> onMoveDown;
};

class FieldEditor : public QWidget {
    Q_OBJECT
public:
    FieldEditor(QString fieldType, TextController* name, TextController* value, FieldEditorActions actions,
                QWidget* parent = nullptr);

    QString fieldType() const { return fieldType_; }
    // The form gives new actions when the row moves.
    void setActions(FieldEditorActions actions);

private:
    QString fieldType_;
    FieldEditorActions actions_;
};

}  // namespace tamsora
