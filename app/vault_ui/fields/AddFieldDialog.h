#pragma once
// The list of field types a form can add a field of; picking one hands its code and label to
// the form and closes the dialog.

#include <QString>
#include <QWidget>

#include <functional>

namespace tamsora {

using FieldTypeChosen = std::function<void(const QString& code, const QString& label)>;

// Shows the dialog over the window of `context` and returns at once; a pick reaches the form
// only through `onSelected`.
void showAddFieldDialog(QWidget* context, FieldTypeChosen onSelected);

}  // namespace tamsora
