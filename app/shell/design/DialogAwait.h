#pragma once
// Waiting for a dialog without a nested event loop: the dialog is opened (window-modal over
// its parent) and the coroutine resumes when it finishes, or when it is destroyed first (its
// window went away), which counts as a rejection.

#include <QDialog>
#include <QObject>

#include <qcoro/qcorotask.h>

namespace tamsora {

class DialogRelay : public QObject {
    Q_OBJECT
signals:
    void done(int result);
};

// Opens the dialog and gives its result code (QDialog::Accepted, Rejected or the code given
// to done()). The dialog is not deleted here.
QCoro::Task<int> openAndAwait(QDialog* dialog);

}  // namespace tamsora
