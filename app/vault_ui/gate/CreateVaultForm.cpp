/*
 * Collects the avatar, the name and the twice-typed master password for a new vault. The form
 * creates nothing itself: it raises submitRequested and backRequested, and its owner steers it
 * through setCreating, setBackVisible and reset. Each change of the password is rated once in
 * updatePasswordStrength, which stores the result and feeds both the label and the meter, so the
 * two agree. The meter blends its colour over time but changes its width at once. The picker
 * dialog hands back only an icon key, which setAvatarKey stores and draws.
 */
#include "vault_ui/gate/CreateVaultForm.h"

#include "shell/design/AppIcons.h"
#include "shell/design/AppTypography.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tamsora {

namespace {

// Mixes each channel, alpha included, in a straight line: t = 0 gives a, t = 1 gives b, and reds
// of 0.2 and 0.6 at t = 0.5 give 0.4. Keep t within 0 to 1, or a channel can leave the range
// QColor accepts.
QColor blend(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// One round tile of the avatar grid.
class AvatarTile : public QAbstractButton {
public:
    AvatarTile(const QString& key, bool current, QWidget* parent) : QAbstractButton(parent), current_(current)
    {
        // The key doubles as the object name, and paintEvent looks the icon up by it, so renaming
        // a tile changes its picture.
        setObjectName(key);
        setToolTip(key);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(56, 56);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppPalette& pal = paletteOf();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(current_ ? pal.primaryContainer : pal.backgroundSunken);
        p.drawEllipse(rect());
        // Centres the 32 px icon: (56 - 32) / 2 leaves 12 px on each side.
        const QRectF icon((width() - 32) / 2.0, (height() - 32) / 2.0, 32, 32);
        AppIcons::paint(p, icon, vaultIconFor(objectName()), pal.textSecondary);
    }

private:
    bool current_;
};

}  // namespace

StrengthMeter::StrengthMeter(QWidget* parent) : QWidget(parent), animation_(new QVariantAnimation(this))
{
    setFixedSize(80, 8);
    // With both ends equal the bar has one settled colour, whatever t_ is.
    from_ = to_ = levelColor(paletteOf(), 0);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // An easing curve has to end at (1, 1). Control points with y between 0 and 1 also keep the
    // progress in that range, as blend() needs.
    curve.addCubicBezierSegment(QPointF(0.2, 0), QPointF(0.2, 1), QPointF(1, 1));
    animation_->setEasingCurve(curve);
    animation_->setDuration(300);
    // Doubles on purpose: between whole-number ends the animation would yield whole numbers, and
    // the colour would jump instead of blending.
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        t_ = v.toDouble();
        update();
    });
    connect(&currentTheme(), &CurrentTheme::changed, this, [this] {
        // The new palette's colour applies at once; an animation still running then blends two
        // equal colours.
        from_ = to_ = levelColor(paletteOf(), strength_.level);
        update();
    });
}

void StrengthMeter::setStrength(const PasswordStrength& strength)
{
    const QColor target = levelColor(paletteOf(), strength.level);
    strength_ = strength;
    if (target != to_) {
        // Read while from_, to_ and t_ still describe the old blend, so a change halfway through
        // continues from the colour on screen.
        from_ = barColor();
        to_ = target;
        t_ = 0;
        // start() does nothing on a running animation, so it is stopped first to begin again from
        // 0.
        animation_->stop();
        animation_->start();
    }
    // Needed even when the colour stays the same, since the width follows the label and is not
    // animated.
    update();
}

// Chosen by the label's text, not by the level, so these strings must match the labels
// passwordStrength gives. 64 fills the whole track; any other label, an empty one included, gets
// the shortest bar.
int StrengthMeter::barWidth() const
{
    if (strength_.label == QStringLiteral("强"))
        return 64;
    if (strength_.label == QStringLiteral("中"))
        return 40;
    return 20;
}

QColor StrengthMeter::barColor() const { return blend(from_, to_, t_); }

void StrengthMeter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor bar = barColor();
    QColor track = bar;
    // Derived from the bar, so the track follows the blend too; an opaque bar gives a track of 20
    // % opacity.
    track.setAlphaF(bar.alphaF() * 0.2);
    // The track sits between 8 px margins.
    p.setBrush(track);
    p.drawRoundedRect(QRectF(8, 0, 64, 8), 4, 4);
    p.setBrush(bar);
    p.drawRoundedRect(QRectF(8, 0, barWidth(), 8), 4, 4);
}

AvatarPickerDialog::AvatarPickerDialog(const QString& currentKey, QWidget* parent)
    : OverlayDialog(parent, kMaxWidth, true)
{
    setWindowTitle(QStringLiteral("选择头像"));
    setModal(true);

    QVBoxLayout* column = contentLayout();
    auto* title = new TextLabel(QStringLiteral("选择头像"), AppTypography::titleMedium);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(16);

    auto* grid = new QWidget;
    // Five tiles and four gaps take 5 * 56 + 4 * 8 = 312 px, which fits the width of 320.
    grid->setFixedSize(320, 320);
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(8);
    int index = 0;
    for (const auto& [key, code] : vaultIconTable()) {
        Q_UNUSED(code);
        auto* tile = new AvatarTile(key, key == currentKey, grid);
        tiles_ << tile;
        // Five tiles to a row: index 7 lands in row 1, column 2.
        cells->addWidget(tile, index / 5, index % 5, Qt::AlignCenter);
        // The click handler runs after the loop has ended, so it gets its own copy of the key.
        const QString chosenKey = key;
        connect(tile, &QAbstractButton::clicked, this, [this, chosenKey] {
            // Sent before the dialog closes. Cancelling only rejects, so the form then keeps its
            // avatar.
            Q_EMIT chosen(chosenKey);
            accept();
        });
        ++index;
    }
    // The two rows sit at the top of the box, not spread over its height.
    cells->setRowStretch(2, 1);
    // In a low window the grid scrolls instead of overflowing the card.
    QScrollArea* scroll = makeScrollArea();
    scroll->setWidgetResizable(false);
    scroll->setAlignment(Qt::AlignHCenter);
    scroll->setWidget(grid);
    // Has to follow setWidget, which turns the background fill on; set earlier, it would be undone
    // and the grid would cover the card's colour.
    grid->setAutoFillBackground(false);
    scroll->setMinimumHeight(80);
    scroll->setMaximumHeight(320 + 2);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column->addWidget(scroll, 1);
    column->addSpacing(24);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new ActionButton(QStringLiteral("取消"), QStringLiteral("取消"), false);
    actions->addWidget(cancel_);
    column->addLayout(actions);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

int AvatarPickerDialog::cardMaxHeightFor(int windowHeight) const
{
    // The stricter limit wins. In a window 605 px high the share is 423.5, cut to 423.
    return std::min(OverlayDialog::cardMaxHeightFor(windowHeight), static_cast<int>(windowHeight * 0.7));
}

// The widgets start without a parent; adding them to the layouts below makes the form their parent
// and owner. One that is left out of the layouts would neither appear in the form nor be deleted
// with it.
CreateVaultForm::CreateVaultForm(QWidget* parent)
    : QWidget(parent),
      avatar_(new VaultAvatar(32, 40, ColorRef(&AppPalette::backgroundElevated), ColorRef(&AppPalette::textSecondary))),
      name_(new LabeledTextField(QStringLiteral("保险库名称"))),
      password_(new PasswordField(QStringLiteral("主密码"))),
      confirmation_(new PasswordField(QStringLiteral("确认主密码"))),
      meter_(new StrengthMeter),
      strengthLabel_(new TextLabel(QString(), AppTypography::bodyMedium.withWeight(600))),
      create_(new ActionButton(QStringLiteral("创建"), QStringLiteral("创建中..."), true, icons::hourglassTop)),
      back_(new QPushButton(QStringLiteral("返回登录"))),
      backGap_(new QWidget)
{
    avatar_->setIconKey(avatarKey_);
    avatar_->setCursor(Qt::PointingHandCursor);
    password_->setAutofillHint(QStringLiteral("newPassword"));
    password_->setInputAction(PasswordField::InputAction::next);
    confirmation_->setAutofillHint(QStringLiteral("newPassword"));
    confirmation_->setInputAction(PasswordField::InputAction::done);
    styleTextButton(back_);
    back_->setCursor(Qt::PointingHandCursor);
    create_->setMinimumHeight(48);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = new TextLabel(QStringLiteral("新建保险库"), AppTypography::headlineMedium);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    column->addWidget(avatar_, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(
        new TextLabel(QStringLiteral("点击头像选择"), AppTypography::bodyMedium, ColorRef(&AppPalette::textSecondary)),
        0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(name_);
    column->addSpacing(16);
    column->addWidget(password_);
    column->addSpacing(8);
    column->addWidget(confirmation_);
    column->addSpacing(8);

    auto* strengthRow = new QHBoxLayout;
    strengthRow->setSpacing(0);
    strengthRow->addWidget(
        new TextLabel(QStringLiteral("密码强度："), AppTypography::bodyMedium, ColorRef(&AppPalette::textPrimary)));
    strengthRow->addWidget(meter_, 0, Qt::AlignVCenter);
    strengthRow->addWidget(strengthLabel_);
    strengthRow->addStretch(1);
    column->addLayout(strengthRow);
    column->addSpacing(8);

    auto* rule =
        new NoteBox(ColorRef(&AppPalette::backgroundSunken).withOpacity(0.5), ColorRef(), QMargins(8, 4, 8, 4));
    // The limits are written out as plain text and tied to no constant, so a change of the
    // password rules has to be made here as well.
    auto* ruleText = new TextLabel(QStringLiteral("主密码需8-24位，包含大写字母、小写字母、数字和特殊符号"),
                                   AppTypography::bodySmall, ColorRef(&AppPalette::textSecondary));
    ruleText->setWordWrap(true);
    rule->row()->addWidget(ruleText, 1);
    column->addWidget(rule);
    column->addSpacing(8);

    auto* protocol = new NoteBox(ColorRef(&AppPalette::primarySubtle), ColorRef(&AppPalette::primary).withOpacity(0.3),
                                 QMargins(8, 4, 8, 4));
    // Aligned to the top so that the icon stays beside the first line when the text wraps.
    protocol->row()->addWidget(new IconView(icons::security, 16, ColorRef(&AppPalette::primary)), 0, Qt::AlignTop);
    auto* protocolText = new TextLabel(QStringLiteral("使用SRP-6a安全协议，确保数据传输和验证的安全性"),
                                       AppTypography::bodySmall, ColorRef(&AppPalette::primary));
    protocolText->setWordWrap(true);
    protocol->row()->addWidget(protocolText, 1);
    column->addWidget(protocol);
    column->addSpacing(24);

    column->addWidget(create_);
    // A widget instead of plain layout spacing, because setBackVisible must be able to hide the
    // gap along with the button.
    backGap_->setFixedHeight(24);
    column->addWidget(backGap_);
    column->addWidget(back_, 0, Qt::AlignHCenter);

    // Worked out from strength_ whenever the colour is asked for, so a new rating needs no further
    // setColor.
    strengthLabel_->setColor(ColorRef([this](const AppPalette& pal) { return levelColor(pal, strength_.level); }));

    // textChanged, unlike textEdited, also fires when code sets the text, so the rating does not
    // depend on typing.
    connect(password_->lineEdit(), &QLineEdit::textChanged, this, &CreateVaultForm::updatePasswordStrength);
    connect(avatar_, &VaultAvatar::clicked, this, &CreateVaultForm::showAvatarPicker);
    // Signals joined to a signal: the button's checked flag and the fields' text are dropped, and
    // the receiver reads the inputs itself. The fields are not checked before the request goes
    // out.
    connect(create_, &QPushButton::clicked, this, &CreateVaultForm::submitRequested);
    connect(password_, &AppTextField::submitted, this, &CreateVaultForm::submitRequested);
    connect(confirmation_, &AppTextField::submitted, this, &CreateVaultForm::submitRequested);
    connect(back_, &QPushButton::clicked, this, &CreateVaultForm::backRequested);
    // The visibility each field reports is handed straight back, so every press flips it.
    connect(password_, &PasswordField::obscuredChanged, this, [this](bool hidden) {
        passwordHidden_ = hidden;
        password_->setObscured(passwordHidden_);
    });
    connect(confirmation_, &PasswordField::obscuredChanged, this, [this](bool hidden) {
        confirmationHidden_ = hidden;
        confirmation_->setObscured(confirmationHidden_);
    });
}

void CreateVaultForm::updatePasswordStrength(const QString& text)
{
    // Stored first, because the label's colour function reads strength_ when it repaints.
    strength_ = passwordStrength(text);
    strengthLabel_->setText(strength_.label);
    // Asked for explicitly, since the colour depends on the level and not on the text just set.
    strengthLabel_->update();
    meter_->setStrength(strength_);
}

void CreateVaultForm::setAvatarKey(const QString& key)
{
    // The next picker also uses this key to mark the current tile.
    avatarKey_ = key;
    avatar_->setIconKey(key);
}

void CreateVaultForm::setCreating(bool creating) { create_->setBusy(creating); }

void CreateVaultForm::setBackVisible(bool visible)
{
    back_->setVisible(visible);
    backGap_->setVisible(visible);
}

// Clears what the user entered and goes back to the default avatar. The busy state, the back
// button and whether the passwords are hidden stay as they are.
void CreateVaultForm::reset()
{
    name_->setText(QString());
    password_->setText(QString());
    confirmation_->setText(QString());
    setAvatarKey(kDefaultAvatar);
}

void CreateVaultForm::showAvatarPicker()
{
    // One picker at a time. The dialog deletes itself on closing and nothing here resets picker_,
    // so it has to become null by itself at that point, or the picker could not be opened again.
    if (picker_)
        return;
    auto* dialog = new AvatarPickerDialog(avatarKey_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    picker_ = dialog;
    connect(dialog, &AvatarPickerDialog::chosen, this, &CreateVaultForm::setAvatarKey);
    // open() returns at once, without waiting for a choice; the result arrives later through
    // chosen.
    dialog->open();
}

}  // namespace tamsora
