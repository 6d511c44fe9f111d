#include "shell/design/TextController.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace tamsora {

TextController::TextController(QString text, QObject* parent) : QObject(parent), text_(std::move(text)) {}

void TextController::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    emit textChanged(text_);
}

void bindTextInput(QLineEdit* input, TextController* controller)
{
    if (!input || !controller)
        return;
    input->setText(controller->text());
    QObject::connect(input, &QLineEdit::textChanged, controller, &TextController::setText);
    QObject::connect(controller, &TextController::textChanged, input, [input](const QString& text) {
        if (input->text() != text)
            input->setText(text);
    });
}

void bindTextInput(QPlainTextEdit* input, TextController* controller)
{
    if (!input || !controller)
        return;
    input->setPlainText(controller->text());
    QObject::connect(input, &QPlainTextEdit::textChanged, controller,
                     [input, controller] { controller->setText(input->toPlainText()); });
    QObject::connect(controller, &TextController::textChanged, input, [input](const QString& text) {
        if (input->toPlainText() != text)
            input->setPlainText(text);
    });
}

}  // namespace tamsora
