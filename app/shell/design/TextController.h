#pragma once
// The text of one input, held apart from the widget that edits it, so that a form can own
// the texts of its rows while the row widgets come and go or move. Inputs are bound to a
// controller both ways: typing changes the controller; setText changes every bound input.

#include <QObject>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace tamsora {

class TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(QString text = QString(), QObject* parent = nullptr);

    QString text() const { return text_; }
    // Replaces the whole text (no selection is left); signals only when it differs.
    void setText(const QString& text);

signals:
    void textChanged(const QString& text);

private:
    QString text_;
};

// Shows the controller's text in the input and keeps the two equal from then on. The
// binding ends when either goes away.
void bindTextInput(QLineEdit* input, TextController* controller);
void bindTextInput(QPlainTextEdit* input, TextController* controller);

}  // namespace tamsora
