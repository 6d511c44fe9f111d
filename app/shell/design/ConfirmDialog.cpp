#include "shell/design/ConfirmDialog.h"

#include "shell/design/AppTypography.h"
#include "shell/design/DialogAwait.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamsora {

ConfirmDialog::ConfirmDialog(const ConfirmOptions& options, QWidget* context) : OverlayDialog(context, kMaxWidth, true)
{
    setObjectName(QStringLiteral("confirmDialog"));
    setWindowTitle(options.title);
    setCardPadding(QMargins(24, 24, 24, 16));
    QVBoxLayout* column = contentLayout();
    column->setSpacing(16);
    title_ = new TextLabel(options.title, AppTypography::titleMedium);
    title_->setWordWrap(true);
    column->addWidget(title_);
    text_ = new TextLabel(options.text, AppTypography::bodyMedium, ColorRef(&AppPalette::textSecondary));
    text_->setWordWrap(true);
    column->addWidget(text_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 0, 0);
    row->addStretch(1);
    no_ = new QPushButton(options.noLabel);
    styleTextButton(no_);
    yes_ = new QPushButton(options.yesLabel);
    applyButtonStyle(yes_, [options](const AppPalette& p) { return confirmAnswerStyle(options, p); });
    row->addWidget(no_);
    row->addSpacing(8);
    row->addWidget(yes_);
    column->addLayout(row);
    connect(no_, &QPushButton::clicked, this, &QDialog::reject);
    connect(yes_, &QPushButton::clicked, this, &QDialog::accept);
}

ButtonStyle confirmAnswerStyle(const ConfirmOptions& options, const AppPalette& palette)
{
    if (options.textAnswer) {
        ButtonStyle style = textButtonStyle(palette);
        if (options.destructive) {
            style.foreground = palette.error;
            style.pressedOverlay = style.hoveredOverlay = style.focusedOverlay = withOpacity(palette.error, 0.08);
        }
        return style;
    }
    return options.destructive ? dangerButtonStyle(palette) : primaryButtonStyle(palette);
}

QCoro::Task<bool> askConfirm(QWidget* context, ConfirmOptions options)
{
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(options, context);
    const int result = co_await openAndAwait(dialog.data());
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

}  // namespace tamsora
