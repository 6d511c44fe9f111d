#include "vault_ui/fields/FieldEditor.h"

namespace tamsora {

FieldEditor::FieldEditor(QString fieldType, TextController*, TextController*, FieldEditorActions actions, QWidget* parent)
    : QWidget(parent), fieldType_(std::move(fieldType)), actions_(std::move(actions))
{
}

void FieldEditor::setActions(FieldEditorActions actions) { actions_ = std::move(actions); }

}  // namespace tamsora
