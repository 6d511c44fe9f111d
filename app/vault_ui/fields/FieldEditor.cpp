/*
 * Builds the card that edits one field: a name input, a value input chosen by the field type, and
 * a menu for moving or deleting the field. The type code is looked up in a table whose row gives
 * the label, keyboard, hidden switch and line count, and buildValueInput turns that row into a
 * line edit, a text edit or a tappable date display. The text itself lives in the two controllers
 * handed to the constructor; inputs are bound to them, and the generator, the scanner and the date
 * pickers write to the value controller, never to an input. Those results can arrive after the
 * card is gone, so the code that receives them holds guarded pointers and checks them before
 * writing.
 */
#include "vault_ui/fields/FieldEditor.h"

#include "core/util/DateUtils.h"
#include "platform/Platform.h"
#include "shell/design/AppIcons.h"
#include "shell/design/AppTypography.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"
#include "vault_ui/fields/DateTimeDialog.h"
#include "vault_ui/generator/PasswordGeneratorDialog.h"
#include "vault_ui/scan/QrScanPage.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <cmath>

namespace tamsora {

namespace {

constexpr int kLabelTop = 8;  // room above the outline for the upper half of the label
// Equals the left content margin set in setPadding, so the label starts in line with the text
// below it.
constexpr int kLabelX = 16;
constexpr int kBoxRadius = 4;
constexpr int kLineHeight = 40;  // one-line inputs and displays, inside the outline
// Bounds only typing that lengthens the text, see TypedLengthLimit.
constexpr int kCvvMaxLength = 4;

// The outlined box of a value input: radius 4, its label on the top outline, the input (or
// the read-only display) and the input's buttons inside. Pressing the box outside the input
// puts the focus into it; a display box is one tap target.
class ValueBox : public QAbstractButton {
public:
    // The label is painted, not a child widget, so it is also set as the accessible name. The box
    // takes no focus by default because its input does; the date display turns focus on again for
    // itself.
    ValueBox(const QString& label, QWidget* parent) : QAbstractButton(parent), label_(label)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(label);
        row_ = new QHBoxLayout(this);
        row_->setSpacing(0);
        setPadding(16);
        connect(this, &QAbstractButton::clicked, this, [this] {
            // A date display never calls setContent, so content_ is null there and this handler
            // does nothing; the editor connects its own handler to the click.
            if (content_ && content_->focusPolicy() != Qt::NoFocus)
                content_->setFocus(Qt::MouseFocusReason);
        });
    }

    QHBoxLayout* row() const { return row_; }
    void setRadius(double radius)
    {
        radius_ = radius;
        update();
    }
    // Room at the end: less where buttons sit there.
    void setPadding(int end) { row_->setContentsMargins(16, kLabelTop + 4, end, 4); }
    // Call this before adding buttons to the row: widgets are laid out in the order they are
    // added, and the stretch of 1 gives the input the spare width and leaves the buttons at the
    // end.
    void setContent(QWidget* content)
    {
        content_ = content;
        content->installEventFilter(this);
        row_->addWidget(content, 1);
    }

protected:
    // The outline and label colours depend on the input's focus, but a focus change in a child
    // does not repaint its parent, so the box asks for it here. The event is still passed on to
    // the input.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == content_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        return QAbstractButton::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        const AppPalette& pal = paletteOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const bool focused = hasFocus() || (content_ && content_->hasFocus());
        const double width = focused ? 2 : 1;
        const QColor colour = focused ? pal.primary : pal.border;
        // Inset by half the pen width, because a stroke is centred on its path. In a box 200 wide
        // with a 2 px focused pen the path runs from x = 1 to 199 and starts at y = 9, so the
        // stroke covers 0 to 200 and its top edge lies at 8.
        const QRectF line = QRectF(0, kLabelTop, this->width(), height() - kLabelTop)
                                .adjusted(width / 2, width / 2, -width / 2, -width / 2);
        const QFont small = fontFor(AppTypography::bodySmall);
        const QFontMetricsF fm(small);
        const double labelWidth = fm.horizontalAdvance(label_);

        // Cuts the outline open behind the label. A label 40 wide gives a gap from x = 12 to 60,
        // and from y = 0 to 10 with the 1 px pen, which takes in the top stroke. The label is
        // drawn inside that same gap, so the clip must be undone by restore() before the text is
        // painted.
        p.save();
        QPainterPath clip;
        clip.addRect(QRectF(rect()));
        QPainterPath gap;
        gap.addRect(QRectF(kLabelX - 4, 0, labelWidth + 8, kLabelTop + width + 1));
        p.setClipPath(clip.subtracted(gap));
        p.setPen(QPen(colour, width));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(line, radius_, radius_);
        p.restore();

        p.setFont(small);
        p.setPen(focused ? pal.primary : pal.textSecondary);
        // Centres the text's height on the line at kLabelTop, then adds the ascent because
        // drawText takes the baseline. With a height of 16 and an ascent of 12 the text's top is
        // at 0 and its baseline at 12.
        p.drawText(QPointF(kLabelX, kLabelTop - fm.height() / 2.0 + fm.ascent()), label_);
    }

private:
    QString label_;
    QHBoxLayout* row_;
    // Stays null in a date display, which has no input to focus.
    QWidget* content_ = nullptr;
    double radius_ = kBoxRadius;
};

// A limit on what the user types, not on what the field holds: a longer stored value is
// shown whole and can be shortened, but typing never makes a text longer than the limit. The
// controller holds the text as it was before the change being checked (or, when the form set
// the text, that very text).
class TypedLengthLimit : public QValidator {
public:
    TypedLengthLimit(QLineEdit* edit, TextController* value, int limit) : QValidator(edit), value_(value), limit_(limit)
    {}
    // With a limit of 4 and a stored text of 6 characters, typing a seventh is refused while
    // deleting down to 5 is accepted; from 3 characters a fourth is accepted and a fifth refused.
    // This relies on the controller still holding the old text while the new one is checked.
    // Without a controller the old text counts as empty, so the limit applies to the whole input.
    State validate(QString& input, int&) const override
    {
        const QString before = value_ ? value_->text() : QString();
        if (input != before && input.size() > limit_ && input.size() > before.size())
            return Invalid;
        // Never Intermediate, since QLineEdit holds back editingFinished and returnPressed while
        // its validator reports that state.
        return Acceptable;
    }

private:
    // Guarded, because the validator belongs to the line edit and the controller may be destroyed
    // before it.
    QPointer<TextController> value_;
    int limit_;
};

// The colours are written into the style sheet as text, so it does not follow the theme by itself;
// run this again after a theme change.
void styleLineEdit(QLineEdit* edit)
{
    const AppPalette& p = paletteOf();
    edit->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; margin: 0; "
                       "color: %1; selection-background-color: %2; selection-color: %3; "
                       "lineedit-password-character: 8226; }")
            .arg(cssColor(p.textPrimary), cssColor(withOpacity(p.primary, 0.30)), cssColor(p.textPrimary)));
}

void styleTextEdit(QPlainTextEdit* edit)
{
    const AppPalette& p = paletteOf();
    edit->setStyleSheet(
        QStringLiteral("QPlainTextEdit, QPlainTextEdit:focus { background: transparent; border: none; "
                       "padding: 0; margin: 0; color: %1; selection-background-color: %2; "
                       "selection-color: %3; }")
            .arg(cssColor(p.textPrimary), cssColor(withOpacity(p.primary, 0.30)), cssColor(p.textPrimary)));
}

// Grows a multi-line input with its text, from one line to `maxLines`, then scrolls.
void fitLines(QPlainTextEdit* edit, int maxLines)
{
    const QFontMetricsF fm(edit->font());
    // The lower bound of 40 keeps the division below sensible while the viewport has no real width
    // yet, as before the first layout.
    const double available = std::max(40, edit->viewport()->width() - 4);
    int lines = 0;
    // Divides each paragraph's unwrapped width by the room and rounds up; an empty paragraph still
    // counts as one line. With 200 px of room, paragraphs of 450 px, 0 px and 100 px give 3 + 1 +
    // 1 = 5 lines. Counting stops once maxLines is reached, so a long text is not measured to its
    // end on each keystroke.
    for (QTextBlock block = edit->document()->begin(); block.isValid() && lines < maxLines; block = block.next())
        lines += std::max(1, static_cast<int>(std::ceil(fm.horizontalAdvance(block.text()) / available)));
    // One long paragraph can push the count past maxLines in a single step, so the upper bound is
    // still needed after the loop.
    lines = std::clamp(lines, 1, maxLines);
    const int line = static_cast<int>(std::ceil(AppTypography::bodyLarge.lineHeight));
    edit->setFixedHeight(lines * line + 16);
}

// Refits the input when its text or its size changes, since a new width changes how many lines the
// text takes. It is a child of the input and goes away with it, so callers create it and keep no
// pointer.
class MultiLineFitter : public QObject {
public:
    MultiLineFitter(QPlainTextEdit* edit, int maxLines) : QObject(edit), edit_(edit), maxLines_(maxLines)
    {
        edit->installEventFilter(this);
        connect(edit, &QPlainTextEdit::textChanged, this, [this] { fitLines(edit_, maxLines_); });
        fitLines(edit, maxLines);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The fixed height that fitLines sets brings another Resize here; at an unchanged width
        // the count comes out the same, so it ends there.
        if (watched == edit_ && event->type() == QEvent::Resize)
            fitLines(edit_, maxLines_);
        // Only watches; the input must still handle its own resize.
        return false;
    }

private:
    QPlainTextEdit* edit_;
    int maxLines_;
};

// Focus by Tab only: a click on the button leaves the focus in the input, so the box keeps its
// focused outline and typing can go on.
IconButton* inlineButton(char32_t icon, const QString& tooltip, QWidget* parent)
{
    auto* button = new IconButton(icon, tooltip, &AppPalette::textSecondary, parent);
    button->setSizes(40, 22);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

}  // namespace

// Gives a multi-line input outside a field card, bound to the controller. The returned box
// contains the returned edit, so the box is the one to place in a layout.
MultiLineInput makeMultiLineInput(const QString& label, const QString& hint, TextController* controller, int maxLines,
                                  QWidget* parent)
{
    auto* box = new ValueBox(label, parent);
    // Among the form's own inputs, which are rounded as the text fields are.
    box->setRadius(outlinedFieldBorder(QColor()).radius);
    auto* edit = new QPlainTextEdit(box);
    edit->setFrameShape(QFrame::NoFrame);
    // fitLines compares text widths with the viewport and adds a fixed height, so the document's
    // own margin is taken out.
    edit->document()->setDocumentMargin(0);
    edit->setFont(fontFor(AppTypography::bodyLarge));
    // Tab moves to the next input instead of putting a tab character into the text.
    edit->setTabChangesFocus(true);
    edit->setInputMethodHints(inputHintsFor(FieldKeyboard::multiline, false));
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(label);
    styleTextEdit(edit);
    onThemeChange(edit, [edit] { styleTextEdit(edit); });
    box->setContent(edit);
    // Created before the binding, so text that the binding puts into the input is fitted as well.
    new MultiLineFitter(edit, maxLines);
    bindTextInput(edit, controller);
    return {box, edit};
}

// Finds the type by exact, case-sensitive comparison; an unknown code gets the plain one-line text
// input labelled "字段值". For example "CVV" gives a digit keyboard, a hidden switch and one line,
// while "cvv" falls through to the default.
FieldInputKind fieldInputKind(const QString& fieldType)
{
    using K = FieldKeyboard;
    struct Row {
        const char* code;
        const char* label;
        K keyboard;
        bool hidden;
        int lines;
    };
    // The columns steer buildValueInput: K::none makes a date display, a line count above 1 a text
    // edit, and true in the hidden column adds the visibility button. A type marked hidden here
    // also needs its flag in hiddenFlagOf, or that button does nothing.
    static const Row rows[] = {
        {"USERNAME", "用户名/账号", K::text, false, 1},
        {"PASSWORD", "密码", K::password, true, 1},
        {"CVV", "信用卡安全码", K::digits, true, 1},
        {"API_KEY", "API密钥", K::password, true, 1},
        {"URL", "网址", K::url, false, 1},
        {"TOTP", "双重验证密钥", K::password, true, 1},
        {"EMAIL", "邮箱", K::email, false, 1},
        {"PHONE", "手机号", K::phone, false, 1},
        {"SECURITY_QUESTION", "密保答案", K::text, false, 1},
        {"NOTES", "备注", K::multiline, false, 3},
        {"CARD_NUMBER", "银行卡号", K::digits, false, 1},
        {"EXPIRATION_DATE", "过期日期", K::none, false, 1},
        {"SSH_PRIVATE_KEY", "SSH私钥", K::multiline, false, 3},
        {"RECOVERY_CODE", "恢复代码", K::multiline, false, 3},
        {"TEXT", "自定义字段", K::text, false, 1},
        {"NUMBER", "账号", K::digits, false, 1},
        {"STRING", "文本", K::text, false, 1},
        {"DATETIME", "日期时间", K::none, false, 1},
        {"ID_CARD", "身份证号", K::digits, false, 1},
    };
    for (const Row& r : rows)
        if (fieldType == QLatin1String(r.code))
            return {QString::fromUtf8(r.label), r.keyboard, r.hidden, r.lines};
    return {QStringLiteral("字段值"), K::text, false, 1};
}

// The keyboard picks the base hint and `secret` adds to it, so a CVV ends up with digits only plus
// the three secret hints. The hints are requests to the input method and do not check what is
// entered.
Qt::InputMethodHints inputHintsFor(FieldKeyboard keyboard, bool secret)
{
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (keyboard) {
    case FieldKeyboard::text:
    // A date display takes no typing, so it has no hint of its own.
    case FieldKeyboard::none:
        break;
    case FieldKeyboard::password:
        hints = Qt::ImhNoAutoUppercase;
        break;
    case FieldKeyboard::digits:
        hints = Qt::ImhDigitsOnly;
        break;
    case FieldKeyboard::url:
        hints = Qt::ImhUrlCharactersOnly;
        break;
    case FieldKeyboard::email:
        hints = Qt::ImhEmailCharactersOnly;
        break;
    case FieldKeyboard::phone:
        hints = Qt::ImhDialableCharactersOnly;
        break;
    case FieldKeyboard::multiline:
        hints = Qt::ImhMultiLine;
        break;
    }
    // Secrets get neither autocorrection nor suggestions, and stay out of input histories.
    if (secret)
        hints |= Qt::ImhNoPredictiveText | Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase;
    return hints;
}

// kind_ is computed from the member fieldType_, because the parameter has been moved from by then.
// Members are initialised in the order of their declaration, so fieldType_ must stay declared
// before kind_.
FieldEditor::FieldEditor(QString fieldType, TextController* name, TextController* value, FieldEditorActions actions,
                         QWidget* parent)
    : QWidget(parent),
      fieldType_(std::move(fieldType)),
      kind_(fieldInputKind(fieldType_)),
      name_(name),
      value_(value),
      actions_(std::move(actions))
{
    setObjectName(QStringLiteral("fieldEditor_") + fieldType_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // The end margin is smaller because the menu button sits there.
    row->setContentsMargins(16, 12, 4, 12);
    row->setSpacing(4);
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    row->addLayout(column, 1);

    nameInput_ = new LabeledTextField(QStringLiteral("字段名称"), QString(), this);
    nameInput_->setObjectName(QStringLiteral("fieldNameInput"));
    nameInput_->setFill(&AppPalette::backgroundSunken);
    nameInput_->lineEdit()->setInputMethodHints(Qt::ImhNone);
    bindTextInput(nameInput_->lineEdit(), name);
    column->addWidget(nameInput_);

    buildValueInput(column);

    menuButton_ = new IconButton(icons::moreVert, QString(), &AppPalette::textSecondary, this);
    menuButton_->setObjectName(QStringLiteral("fieldMenuButton"));
    menuButton_->setAccessibleName(QStringLiteral("字段菜单"));
    connect(menuButton_, &QAbstractButton::clicked, this, [this] { openRowMenu(); });
    row->addWidget(menuButton_, 0, Qt::AlignTop);

    // Style sheets have to be rebuilt with the new colours, while the card itself reads the
    // palette when it paints and needs only update(). The guard covers a call that comes after the
    // card is gone.
    onThemeChange(this, [self = QPointer<FieldEditor>(this)] {
        if (!self)
            return;
        // The user name's line edit belongs to a LabeledTextField and was never given this style
        // sheet; applying it here would change its look at the first theme change.
        if (self->valueLine_ && self->fieldType_ != QLatin1String("USERNAME"))
            styleLineEdit(self->valueLine_);
        if (self->valueText_)
            styleTextEdit(self->valueText_);
        self->update();
    });
}

// Sets up one of three inputs: valueLine_, valueText_ or the date display with dateText_. Other
// methods test these pointers to learn which one the card has. The user name, date and multi-line
// branches return early, so the code after them deals with one-line inputs only.
void FieldEditor::buildValueInput(QVBoxLayout* outer)
{
    // The value input, and under it (8 px apart) the scan row where there is one.
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    outer->addLayout(column);
    const bool secret = kind_.hasHiddenSwitch;
    const Qt::InputMethodHints hints = inputHintsFor(kind_.keyboard, secret);

    if (fieldType_ == QLatin1String("USERNAME")) {
        // Styled like the name input above it.
        auto* input = new LabeledTextField(kind_.label, QString(), this);
        input->setFill(&AppPalette::backgroundSunken);
        valueLine_ = input->lineEdit();
        valueLine_->setInputMethodHints(hints);
        bindTextInput(valueLine_, value_);
        valueBox_ = input;
        column->addWidget(input);
        return;
    }

    auto* box = new ValueBox(kind_.label, this);
    valueBox_ = box;
    valueBox_->setObjectName(QStringLiteral("fieldValueBox"));
    column->addWidget(box);

    if (kind_.keyboard == FieldKeyboard::none) {
        // The date displays: read-only, the whole box opens the picker.
        const bool dateOnly = fieldType_ == QLatin1String("EXPIRATION_DATE");
        // Makes the display reachable by Tab and, as a button, operable by the space key; the
        // box's constructor had switched focus off.
        box->setFocusPolicy(Qt::StrongFocus);
        box->setCursor(Qt::PointingHandCursor);
        dateDisplay_ = box;
        dateText_ = new TextLabel(QString(), AppTypography::bodyLarge, ColorRef(&AppPalette::textPrimary), box);
        dateText_->setObjectName(QStringLiteral("fieldDateText"));
        dateText_->setFixedHeight(kLineHeight);
        // The text's width is ignored by the layout, so a long date cannot force the card wider.
        dateText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Presses on the text and on the icon go through to the box, which is what makes the whole
        // box one target.
        dateText_->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->row()->addWidget(dateText_, 1, Qt::AlignVCenter);
        auto* glyph =
            new IconView(dateOnly ? icons::calendarToday : icons::accessTime, 22, &AppPalette::textSecondary, box);
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->row()->addWidget(glyph, 0, Qt::AlignVCenter);
        box->setPadding(12);
        // The returned tasks are dropped on purpose: a QCoro task runs on after its object is
        // destroyed. That is why the pickers guard the card and the controller themselves.
        connect(box, &QAbstractButton::clicked, this, [this, dateOnly] {
            if (dateOnly)
                pickExpirationDate();
            else
                pickDateTime();
        });
        // Picked values also reach the label this way: the pickers set the controller's text and
        // its signal refreshes the display.
        if (value_)
            connect(value_, &TextController::textChanged, this, [this] { refreshDateDisplay(); });
        // The signal reports changes only, so the text already in the controller is shown by this
        // first call.
        refreshDateDisplay();
        return;
    }

    if (kind_.maxLines > 1) {
        valueText_ = new QPlainTextEdit(box);
        valueText_->setObjectName(QStringLiteral("fieldValueText"));
        valueText_->setFrameShape(QFrame::NoFrame);
        valueText_->document()->setDocumentMargin(0);
        valueText_->setFont(fontFor(AppTypography::bodyLarge));
        valueText_->setTabChangesFocus(true);
        valueText_->setInputMethodHints(hints);
        valueText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        valueText_->setAccessibleName(kind_.label);
        styleTextEdit(valueText_);
        box->setContent(valueText_);
        // Fitter before binding, as in makeMultiLineInput.
        new MultiLineFitter(valueText_, kind_.maxLines);
        bindTextInput(valueText_, value_);
        return;
    }

    valueLine_ = new QLineEdit(box);
    valueLine_->setObjectName(QStringLiteral("fieldValueInput"));
    valueLine_->setFrame(false);
    valueLine_->setFont(fontFor(AppTypography::bodyLarge));
    valueLine_->setFixedHeight(kLineHeight);
    valueLine_->setInputMethodHints(hints);
    valueLine_->setAccessibleName(kind_.label);
    styleLineEdit(valueLine_);
    if (fieldType_ == QLatin1String("CVV"))
        valueLine_->setValidator(new TypedLengthLimit(valueLine_, value_, kCvvMaxLength));
    box->setContent(valueLine_);

    if (fieldType_ == QLatin1String("PASSWORD")) {
        generator_ = inlineButton(icons::autoAwesome, QStringLiteral("密码生成器"), box);
        generator_->setObjectName(QStringLiteral("generatorButton"));
        connect(generator_, &QAbstractButton::clicked, this, [this] { openGeneratorForField(); });
        box->row()->addWidget(generator_, 0, Qt::AlignVCenter);
    }
    if (secret) {
        // Starts without a tooltip or accessible name; applyHidden fills them in from the current
        // state.
        visibility_ = inlineButton(icons::visibilityOff, QString(), box);
        visibility_->setObjectName(QStringLiteral("visibilityButton"));
        connect(visibility_, &QAbstractButton::clicked, this, [this] { toggleValueHidden(); });
        box->row()->addWidget(visibility_, 0, Qt::AlignVCenter);
        box->setPadding(4);
    }
    // The binding and applyHidden come last: applyHidden needs valueLine_ and visibility_ in place
    // to bring the echo mode, hints and icon in line with the flag.
    bindTextInput(valueLine_, value_);
    applyHidden();

    // The scan row appears only for a TOTP field on HarmonyOS; elsewhere the key is typed or
    // pasted.
    if (fieldType_ == QLatin1String("TOTP") && isHarmonyOs()) {
        auto* scanRow = new QHBoxLayout;
        auto* scan = new QPushButton(QStringLiteral("扫码输入"), this);
        scan->setObjectName(QStringLiteral("scanButton"));
        styleSecondaryButton(scan, 40);
        connect(scan, &QAbstractButton::clicked, this, [this] { scanQrIntoField(); });
        scanRow->addWidget(scan);
        scanRow->addStretch(1);
        column->addLayout(scanRow);
        scan_ = scan;
    }
}

// A menu that is already open uses the new actions too, since fieldRowMenu reads them when an
// entry is chosen.
void FieldEditor::setActions(FieldEditorActions actions) { actions_ = std::move(actions); }

namespace {

// The flag of a type among the four (const or not); null for a type without a switch.
template <typename Flags>
auto hiddenFlagOf(Flags& flags, const QString& type) -> decltype(&flags.password)
{
    // Returns a pointer into the caller's own flags, so toggling through it changes the card's
    // state. The four types must match the rows marked hidden in fieldInputKind.
    if (type == QLatin1String("PASSWORD"))
        return &flags.password;
    if (type == QLatin1String("API_KEY"))
        return &flags.apiKey;
    if (type == QLatin1String("CVV"))
        return &flags.cvv;
    if (type == QLatin1String("TOTP"))
        return &flags.totpSecret;
    return nullptr;
}

}  // namespace

// A type without a switch counts as shown.
bool FieldEditor::isValueHidden() const
{
    const bool* flag = hiddenFlagOf(hidden_, fieldType_);
    return flag && *flag;
}

void FieldEditor::toggleValueHidden()
{
    if (bool* flag = hiddenFlagOf(hidden_, fieldType_)) {
        *flag = !*flag;
        applyHidden();
    }
}

// The flag is the only source of the state; echo mode, hints and button are derived from it, so
// call this after each change of the flag. Does nothing for a type without a flag or a card
// without a line edit.
void FieldEditor::applyHidden()
{
    const bool* flag = hiddenFlagOf(hidden_, fieldType_);
    if (!flag || !valueLine_)
        return;
    const bool hidden = *flag;
    valueLine_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    Qt::InputMethodHints hints = inputHintsFor(kind_.keyboard, true);
    if (hidden)
        hints |= Qt::ImhHiddenText;
    // Must follow setEchoMode, which edits the hints itself and clears the one against predictive
    // text when the mode is Normal. Set in this order, a secret keeps its hints while it is shown;
    // only ImhHiddenText comes and goes.
    valueLine_->setInputMethodHints(hints);
    if (visibility_) {
        // The icon shows the present state, while the tooltip and the accessible name say what a
        // press will do: a hidden value has the crossed-out icon and the name "显示".
        visibility_->setCode(hidden ? icons::visibilityOff : icons::visibility);
        if (fieldType_ == QLatin1String("PASSWORD"))
            visibility_->setToolTip(hidden ? QStringLiteral("显示密码") : QStringLiteral("隐藏密码"));
        visibility_->setAccessibleName(hidden ? QStringLiteral("显示") : QStringLiteral("隐藏"));
    }
}

// Empty for a card that is not a date display.
QString FieldEditor::dateDisplayText() const { return dateText_ ? dateText_->text() : QString(); }

// Only the label gets the formatted text; the controller keeps the stored form, which the pickers
// parse again.
void FieldEditor::refreshDateDisplay()
{
    if (!dateText_)
        return;
    const QString text = value_ ? value_->text() : QString();
    dateText_->setText(fieldType_ == QLatin1String("EXPIRATION_DATE") ? formatDate(text) : formatDateTime(text));
}

// Opens the menu and returns at once, without waiting for a choice. The returned menu deletes
// itself after closing, so do not keep the pointer.
QMenu* FieldEditor::openRowMenu()
{
    // Not a child of the card: the host may delete the card from inside a chosen action.
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("fieldRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(fontFor(AppTypography::bodyLarge));
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 24px; }"));
    // With no parent to delete it, an open menu would outlive the card; this removes it when the
    // card is destroyed.
    connect(this, &QObject::destroyed, menu, &QObject::deleteLater);
    QPointer<FieldEditor> self(this);
    const std::pair<const char*, const char*> entries[] = {{"上移", "up"}, {"下移", "down"}, {"删除", "delete"}};
    for (const auto& [text, key] : entries) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setData(QString::fromLatin1(key));
        const QString k = QString::fromLatin1(key);
        // The entry passes on only its key, and the action is looked up when it is chosen. The
        // connection ends with the card, and the guard is checked as well.
        connect(action, &QAction::triggered, this, [self, k] {
            if (self)
                self->fieldRowMenu(k);
        });
    }
    menu->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height())));
    return menu;
}

void FieldEditor::fieldRowMenu(const QString& key)
{
    // A copy: the action may replace the actions or delete this card while it runs.
    std::function<void()> action;
    if (key == QLatin1String("up"))
        action = actions_.onMoveUp;
    else if (key == QLatin1String("down"))
        action = actions_.onMoveDown;
    else if (key == QLatin1String("delete"))
        action = actions_.onDelete;
    // Empty for an unknown key or an action the host did not set; calling an empty std::function
    // would throw. Nothing may touch the card after the call, as it can be deleted by then.
    if (action)
        action();
}

// The callback holds no bare `this`, since the password may arrive when the card or its controller
// no longer exists. Setting the controller's text also updates the bound input.
void FieldEditor::openGeneratorForField()
{
    QPointer<FieldEditor> self(this);
    QPointer<TextController> value = value_;
    openPasswordGenerator(this, [self, value](const QString& password) {
        if (self && value)
            value->setText(password);
    });
}

QCoro::Task<void> FieldEditor::scanQrIntoField()
{
    QPointer<FieldEditor> self(this);
    QPointer<TextController> value = value_;
    auto task = scanQrCode(this);
    // The card can be destroyed while this waits. After it, use only the locals, which live in the
    // coroutine's frame, until the check below has passed.
    const std::optional<QString> text = co_await std::move(task);
    // No result means the scan gave nothing, and the old value stays.
    if (!self || !value || !text)
        co_return;
    value->setText(*text);
}

// Opens at the stored date, or at today when the value is empty or cannot be parsed. Only a
// confirmed date is written, as "2025-03-07" for 7 March 2025; a time in the old value is dropped
// then. Dismissing the picker leaves the value as it was.
QCoro::Task<void> FieldEditor::pickExpirationDate()
{
    QPointer<FieldEditor> self(this);
    QPointer<TextController> value = value_;
    const std::optional<QDateTime> stored = parseDateTime(value ? value->text() : QString());
    const QDate start = stored ? stored->date() : QDate::currentDate();
    auto task = pickDate(this, start);
    const std::optional<QDate> picked = co_await std::move(task);
    if (!self || !value || !picked)
        co_return;
    value->setText(storedDateText(*picked));
}

// Works like pickExpirationDate but keeps the time to the minute: 7 March 2025, 14:05 is stored as
// "2025-03-07 14:05". Without a readable value it starts from the current moment.
QCoro::Task<void> FieldEditor::pickDateTime()
{
    QPointer<FieldEditor> self(this);
    QPointer<TextController> value = value_;
    const std::optional<QDateTime> stored = parseDateTime(value ? value->text() : QString());
    QDateTime start = stored ? *stored : QDateTime::currentDateTime();
    auto task = pickDateAndTime(this, std::move(start));
    const std::optional<QDateTime> picked = co_await std::move(task);
    if (!self || !value || !picked)
        co_return;
    value->setText(storedDateTimeText(*picked));
}

// Reads the palette at each paint, so the update() in the theme handler is enough to recolour the
// card.
void FieldEditor::paintEvent(QPaintEvent*)
{
    const AppPalette& pal = paletteOf(this);
    QPainter p(this);
    paintRoundedSurface(p, QRectF(rect()), pal.backgroundCard, 12, pal.border);
}

}  // namespace tamsora
