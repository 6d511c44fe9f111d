#pragma once
// The list of field types a form can add a field of; picking one hands its code and label to
// the form and closes the dialog.

#include "shell/design/OverlayDialog.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace tamsora {

class IconButton;

using FieldTypeChosen = std::function<void(const QString& code, const QString& label)>;

class AddFieldDialog : public OverlayDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 480;
    static constexpr int kMaxHeight = 600;

    AddFieldDialog(QWidget* context, FieldTypeChosen onSelected);

    // One card per catalogue entry, in catalogue order.
    QList<QAbstractButton*> cards() const { return cards_; }
    QStringList cardCodes() const { return codes_; }
    IconButton* closeButton() const { return close_; }
    // Hands the entry's code and label to the form, then closes.
    void choose(const QString& code, const QString& label);

private:
    FieldTypeChosen onSelected_;
    QList<QAbstractButton*> cards_;
    QStringList codes_;
    IconButton* close_;
};

// Shows the dialog over the window of `context` and returns at once; a pick reaches the form
// only through `onSelected`. Closing it (its button, the scrim or Escape) picks nothing.
void showAddFieldDialog(QWidget* context, FieldTypeChosen onSelected);

}  // namespace tamsora
