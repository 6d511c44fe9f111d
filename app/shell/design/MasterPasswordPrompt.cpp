/*
 * Builds the password prompt and wraps it in a coroutine that yields the typed text or nothing.
 * The confirm button and the field's submit signal both end in confirm(), which stores the text
 * and then accepts; cancelling rejects and leaves the answer unset. askMasterPassword creates the
 * dialog, waits for it, copies the answer out and disposes of it.
 */
#include "shell/design/MasterPasswordPrompt.h"

#include "shell/design/AppTypography.h"
#include "shell/design/DialogAwait.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamsora {

MasterPasswordPrompt::MasterPasswordPrompt(QWidget* context) : OverlayDialog(context, kMaxWidth, true)
{
    setObjectName(QStringLiteral("masterPasswordPrompt"));
    setWindowTitle(QStringLiteral("请输入主密码"));
    setCardPadding(QMargins(24, 24, 24, 16));
    QVBoxLayout* column = contentLayout();
    column->setSpacing(16);
    auto* title = new TextLabel(QStringLiteral("请输入主密码"), AppTypography::titleMedium);
    title->setWordWrap(true);
    column->addWidget(title);

    password_ = new PasswordField(QStringLiteral("主密码"));
    password_->setObjectName(QStringLiteral("masterPasswordField"));
    password_->setAutofillHint(QStringLiteral("password"));
    password_->setInputAction(PasswordField::InputAction::done);
    password_->setAutofocus(true);
    column->addWidget(password_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 0, 0);
    row->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("取消"));
    cancel_->setObjectName(QStringLiteral("masterPasswordCancel"));
    applyButtonStyle(cancel_, [](const AppPalette& p) { return compactTextButtonStyle(p); });
    confirm_ = new QPushButton(QStringLiteral("确定"));
    confirm_->setObjectName(QStringLiteral("masterPasswordConfirm"));
    stylePrimaryButton(confirm_);
    row->addWidget(cancel_);
    row->addSpacing(8);
    row->addWidget(confirm_);
    column->addLayout(row);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &MasterPasswordPrompt::confirm);
    connect(password_, &AppTextField::submitted, this, &MasterPasswordPrompt::confirm);
}

// The first confirmation counts, and later ones return early. An empty text also sets the
// optional, so it counts as an answer. The text is stored before accept(), because whoever waits
// for the dialog's end reads it then.
void MasterPasswordPrompt::confirm()
{
    if (answer_)
        return;
    answer_ = password_->text();
    accept();
}

QCoro::Task<std::optional<QString>> askMasterPassword(QWidget* context)
{
    // The dialog can be destroyed during the wait, for example with its window. The QPointer is
    // then null, the block below is skipped and the result is none.
    QPointer<MasterPasswordPrompt> dialog = new MasterPasswordPrompt(context);
    const int result = co_await openAndAwait(dialog.data());
    std::optional<QString> answer;
    if (dialog) {
        if (result == QDialog::Accepted)
            answer = dialog->answer();
        // The typed text goes with the dialog; only the answer leaves it.
        dialog->passwordField()->lineEdit()->clear();
        // openAndAwait leaves the dialog alive, so its disposal falls to this coroutine.
        dialog->deleteLater();
    }
    co_return answer;
}

}  // namespace tamsora
