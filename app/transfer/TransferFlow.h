#pragma once
// What the import and the export flows share: each runs once at a time (a start while it runs
// does nothing), and each speaks through snack bars only while the page that started it is
// still shown.

#include "shell/design/SnackBar.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tamsora {

// One flow's mark: set while an object of it lives.
class TransferRunning {
public:
    explicit TransferRunning(bool& flag) : flag_(flag) { flag_ = true; }
    ~TransferRunning() { flag_ = false; }
    TransferRunning(const TransferRunning&) = delete;
    TransferRunning& operator=(const TransferRunning&) = delete;

private:
    bool& flag_;
};

// The standard snack bar over the page, when it is still there.
inline void snackIfShown(const QPointer<QWidget>& page, const QString& message)
{
    if (page)
        showSnackBar(page, message);
}

}  // namespace tamsora
