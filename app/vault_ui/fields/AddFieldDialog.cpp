/*
 * Builds the dialog in which the user picks the type of a new form field. The constructor turns
 * each catalogue entry into a clickable tile inside a scroll area, and a click runs choose(),
 * which calls the form's callback first and accepts the dialog after it. showAddFieldDialog()
 * opens it without waiting and leaves the dialog to delete itself on closing.
 */
#include "vault_ui/fields/AddFieldDialog.h"

#include "core/catalog/FieldTypeCatalog.h"
#include "shell/design/AppIcons.h"
#include "shell/design/AppTypography.h"
#include "shell/design/ChoiceTile.h"
#include "shell/design/ClickableSurface.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tamsora {

namespace {

constexpr int kPadding = 24;
constexpr int kTitleHeight = 48;
constexpr int kTitleGap = 12;

// A field type: its hint icon in the primary colour on a primarySubtle box, its name over its hint.
ChoiceTile::Look fieldTypeCardLook()
{
    ChoiceTile::Look look;
    look.iconBox = {40, 22, 10, ColorRef(&AppPalette::primary), ColorRef(&AppPalette::primarySubtle)};
    look.padding = QMargins(12, 10, 12, 10);
    look.textSpacing = 2;
    look.titleStyle = AppTypography::labelLarge;
    return look;
}

// The list takes what is left of the dialog's 600 pixels; a lower window squeezes it.
class FieldTypeList final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // Works out to 432 by 492: 480 less 24 on both sides, and 600 less 48 of padding, 48 for the
    // title and 12 below it. The title's 48 is an allowance used only here, so a taller title row
    // has to be matched in kTitleHeight.
    QSize sizeHint() const override
    {
        return QSize(AddFieldDialog::kMaxWidth - 2 * kPadding,
                     AddFieldDialog::kMaxHeight - 2 * kPadding - kTitleHeight - kTitleGap);
    }
    QSize minimumSizeHint() const override { return QSize(120, 80); }
};

}  // namespace

AddFieldDialog::AddFieldDialog(QWidget* context, FieldTypeChosen onSelected)
    : OverlayDialog(context, kMaxWidth, true), onSelected_(std::move(onSelected))
{
    setObjectName(QStringLiteral("addFieldDialog"));
    setWindowTitle(QStringLiteral("添加字段"));
    setCardRadius(20);
    setCardPadding(QMargins(kPadding, kPadding - 8, kPadding - 8, kPadding));
    QVBoxLayout* column = contentLayout();

    auto* title = new QHBoxLayout;
    title->setContentsMargins(0, 0, 0, 0);
    auto* titleText = new TextLabel(QStringLiteral("添加字段"), AppTypography::titleSmall.withWeight(700),
                                    ColorRef(&AppPalette::textPrimary));
    title->addWidget(titleText, 1, Qt::AlignVCenter);
    close_ = new IconButton(icons::close, QStringLiteral("关闭"), &AppPalette::textSecondary);
    close_->setObjectName(QStringLiteral("addFieldClose"));
    connect(close_, &QAbstractButton::clicked, this, &QDialog::reject);
    title->addWidget(close_, 0, Qt::AlignVCenter);
    column->addLayout(title);
    column->addSpacing(kTitleGap - 8);

    auto* scroll = new FieldTypeList;
    // The right margin of 8 and the card's right padding of 16 add up to the 24 used on the left.
    QVBoxLayout* cards = choiceTileColumn(scroll, QStringLiteral("fieldTypeCards"), QMargins(0, 0, 8, 0));
    QWidget* list = cards->parentWidget();
    const ChoiceTile::Look look = fieldTypeCardLook();
    for (const FieldTypeEntry& entry : FieldTypeCatalog::entries()) {
        const FieldTypeHint hint = FieldTypeHints::hint(entry.code);
        auto* card = new ChoiceTile(hint.icon, entry.label, hint.text, look, list);
        card->setObjectName(QStringLiteral("fieldTypeCard_") + entry.code);
        card->titleLabel()->setObjectName(QStringLiteral("fieldTypeLabel"));
        card->hintLabel()->setObjectName(QStringLiteral("fieldTypeHint"));
        // Copies for the lambda, which runs long after the loop's reference to the entry has gone.
        const QString code = entry.code;
        const QString label = entry.label;
        connect(card, &QAbstractButton::clicked, this, [this, code, label] { choose(code, label); });
        cards->addWidget(card);
        // Both lists grow in the same step, so one index means the same entry in cards_ and
        // codes_.
        cards_.append(card);
        codes_.append(code);
    }
    cards->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
}

void AddFieldDialog::choose(const QString& code, const QString& label)
{
    // The form may rebuild (and replace this dialog's context) inside the call.
    QPointer<AddFieldDialog> self(this);
    // A local copy, because onSelected_ dies with the dialog if the form deletes it during the
    // call, and a running std::function must not be destroyed. An empty callback is skipped, and
    // the dialog then just closes.
    const FieldTypeChosen onSelected = onSelected_;
    if (onSelected)
        onSelected(code, label);
    if (self)
        self->accept();
}

void showAddFieldDialog(QWidget* context, FieldTypeChosen onSelected)
{
    auto* dialog = new AddFieldDialog(context, std::move(onSelected));
    // No caller gets a pointer, so the dialog has to free itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

}  // namespace tamsora
