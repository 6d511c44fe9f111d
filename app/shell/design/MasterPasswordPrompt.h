#pragma once
// The small dialog that asks for the open vault's master password again before a step that
// needs it (the export): a password field and "取消" / "确定". It checks nothing itself; the
// caller tests the text against the vault.

#include "shell/design/OverlayDialog.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;

namespace tamsora {

class PasswordField;

class MasterPasswordPrompt : public OverlayDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 400;

    explicit MasterPasswordPrompt(QWidget* context);

    PasswordField* passwordField() const { return password_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* confirmButton() const { return confirm_; }

    // The text as typed when "确定" closed the dialog (untrimmed, possibly empty); none
    // while it is open and after any other close.
    const std::optional<QString>& answer() const { return answer_; }

private:
    void confirm();

    PasswordField* password_;
    QPushButton* cancel_;
    QPushButton* confirm_;
    std::optional<QString> answer_;
};

// Shows the prompt over the window of `context`: the typed text for "确定" (Return in the
// field counts as "确定"), none for "取消", Escape, the scrim or the window going away.
QCoro::Task<std::optional<QString>> askMasterPassword(QWidget* context);

}  // namespace tamsora
