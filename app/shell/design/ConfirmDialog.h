#pragma once
// A question drawn in the window: a title, a text, a text button that answers no and one that
// answers yes: filled (in the error colour for a destructive answer), or a text button (its
// label in the error colour for a destructive answer). A tap on the scrim or Escape answers
// nothing, which the callers count as no.

#include "shell/design/OverlayDialog.h"
#include "shell/design/UiKit.h"

#include <QString>

#include <qcoro/qcorotask.h>

class QPushButton;

namespace tamsora {

class TextLabel;

struct ConfirmOptions {
    QString title;
    QString text;
    QString noLabel = QStringLiteral("取消");
    QString yesLabel = QStringLiteral("确定");
    bool destructive = false;
    bool textAnswer = false;  // the yes button as a text button
};

// The yes button's look for the options.
ButtonStyle confirmAnswerStyle(const ConfirmOptions& options, const AppPalette& palette);

class ConfirmDialog : public OverlayDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 400;

    ConfirmDialog(const ConfirmOptions& options, QWidget* context);

    TextLabel* titleLabel() const { return title_; }
    TextLabel* textLabel() const { return text_; }
    QPushButton* noButton() const { return no_; }
    QPushButton* yesButton() const { return yes_; }

private:
    TextLabel* title_;
    TextLabel* text_;
    QPushButton* no_;
    QPushButton* yes_;
};

// Opens the question over the window of `context` and gives true only for the yes button.
QCoro::Task<bool> askConfirm(QWidget* context, ConfirmOptions options);

}  // namespace tamsora
