#include "shell/platform/QtFileDialogs.h"

#include <QFileDialog>
#include <QStandardPaths>

#include "shell/design/DialogAwait.h"

namespace tamsora {

namespace {

std::optional<QString> standardFolder(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// Shows the dialog and waits for it; the chosen file, or none when cancelled (or when the
// dialog went away with its window).
QCoro::Task<std::optional<QString>> runDialog(QFileDialog* dialog)
{
    QPointer<QFileDialog> guard(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const int result = co_await openAndAwait(dialog);
    if (!guard)
        co_return std::nullopt;
    const QStringList files = guard->selectedFiles();
    guard->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

}  // namespace

QString nameFilterFor(const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& ext : extensions) {
        QString clean;
        for (const QChar c : ext)
            if (c.isLetterOrNumber())
                clean += c;
        if (!clean.isEmpty())
            patterns << QStringLiteral("*.") + clean;
    }
    return patterns.join(QLatin1Char(' '));
}

QtFileDialogs::QtFileDialogs(std::function<QWidget*()> parentWindow) : parentWindow_(std::move(parentWindow)) {}

QCoro::Task<std::optional<QString>> QtFileDialogs::pickFileToOpen(QStringList extensions)
{
    auto* dialog = new QFileDialog(parentWindow_ ? parentWindow_() : nullptr);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    const QString filter = nameFilterFor(extensions);
    if (!filter.isEmpty())
        dialog->setNameFilter(filter);
    co_return co_await runDialog(dialog);
}

QCoro::Task<std::optional<QString>> QtFileDialogs::pickFileToSave(QString title, QString defaultName, QString folder,
                                                                  QStringList extensions)
{
    auto* dialog = new QFileDialog(parentWindow_ ? parentWindow_() : nullptr, title, folder);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    const QString filter = nameFilterFor(extensions);
    if (!filter.isEmpty())
        dialog->setNameFilter(filter);
    if (!extensions.isEmpty())
        dialog->setDefaultSuffix(extensions.first());
    dialog->selectFile(defaultName);
    co_return co_await runDialog(dialog);
}

std::optional<QString> QtFileDialogs::downloadsFolder() { return standardFolder(QStandardPaths::DownloadLocation); }

std::optional<QString> QtFileDialogs::documentsFolder() { return standardFolder(QStandardPaths::DocumentsLocation); }

}  // namespace tamsora
