#pragma once
// The agreement row of the sign-in and registration forms: a checkbox and the sentence
// "我已阅读并同意 用户协议 和 隐私政策" with the two document names underlined in the link
// colour. Tapping the sentence flips the box; tapping a name opens that document and leaves
// the box as it is.

#include "account_ui/Agreements.h"

#include <QAbstractButton>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace tamsora {

// A checkbox whose box has a corner radius of 8.
class AgreementCheckBox : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kBox = 18;
    static constexpr int kTarget = 32;
    explicit AgreementCheckBox(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {kTarget, kTarget}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The sentence, wrapping at its width; the document names are its links.
class AgreementText : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString text;
        std::optional<AgreementDocument> link;
    };

    // The sign-in forms' sentence.
    explicit AgreementText(QWidget* parent = nullptr);
    // Another sentence of texts and document names.
    explicit AgreementText(QList<Segment> segments, QWidget* parent = nullptr);

    QString text() const;
    const QList<Segment>& segments() const { return segments_; }
    // The document under a point, if any.
    std::optional<AgreementDocument> linkAt(const QPointF& point) const;
    // Where a document's name is drawn (its first line's part when it wraps).
    QRectF linkRect(AgreementDocument document) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void sentenceTapped();
    void linkTapped(tamsora::AgreementDocument document);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QList<Segment> segments_;
    bool pressed_ = false;
};

class AgreementRow : public QWidget {
    Q_OBJECT
public:
    explicit AgreementRow(QWidget* parent = nullptr);

    bool isAgreed() const;
    // Sets the box without reporting a change.
    void setAgreed(bool agreed);
    AgreementCheckBox* checkBox() const { return box_; }
    AgreementText* sentence() const { return text_; }

signals:
    // Each change by the user, with the new flag.
    void agreedChanged(bool agreed);

private:
    AgreementCheckBox* box_;
    AgreementText* text_;
};

}  // namespace tamsora
