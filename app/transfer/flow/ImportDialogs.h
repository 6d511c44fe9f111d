#pragma once
// The three dialogs of the import: the choice of the source manager, the progress of the item
// loop (which nothing closes but the flow that opened it) and the counts at the end.

#include "shell/design/OverlayDialog.h"
#include "transfer/flow/ImportRun.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;

namespace tamsora {

class TextLabel;

class ImportPlatformDialog : public OverlayDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 360;

    explicit ImportPlatformDialog(QWidget* context);

    // One option per source, in the sources' order.
    QList<QPushButton*> options() const { return options_; }
    // The key of the chosen option; none until one is chosen.
    const std::optional<QString>& chosenKey() const { return chosen_; }
    void choose(const QString& key);

private:
    QList<QPushButton*> options_;
    std::optional<QString> chosen_;
};

// Shows the source dialog: the chosen source key, none when it was closed otherwise.
QCoro::Task<std::optional<QString>> askImportSource(QWidget* context);

// A determinate bar: the done part in primary over a track of primarySubtle.
class ImportProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ImportProgressBar(QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return value_; }
    QSize sizeHint() const override { return {240, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_ = 0;
};

class ImportProgressDialog : public OverlayDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 400;

    ImportProgressDialog(QWidget* context, int total);

    // From 0.0 to 1.0; the line and the bar follow.
    void setProgress(double progress);
    double progress() const { return progress_; }
    int total() const { return total_; }
    QString progressText() const;
    TextLabel* progressLabel() const { return line_; }
    ImportProgressBar* bar() const { return bar_; }
    // Closes it; the only way it closes.
    void finish();

protected:
    bool mayClose() const override { return finishing_; }

private:
    int total_;
    double progress_ = 0;
    bool finishing_ = false;
    ImportProgressBar* bar_;
    TextLabel* line_;
};

// "进度：P% (n 项)": P the progress in whole per cent (nearest), n the total.
QString importProgressText(double progress, int total);
// "成功：s 条\n更新：u 条\n跳过：k 条\n失败：f 条".
QString importResultText(const ImportCounts& counts);

class ImportResultDialog : public OverlayDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 360;

    ImportResultDialog(QWidget* context, const ImportCounts& counts);
    TextLabel* countsLabel() const { return counts_; }
    QPushButton* okButton() const { return ok_; }

private:
    TextLabel* counts_;
    QPushButton* ok_;
};

}  // namespace tamsora
