/*
 * Routes a dialog's finished and destroyed signals into one relay signal, so a single co_await
 * covers both endings; the relay lives in the coroutine frame and its connections end with it.
 */
#include "shell/design/DialogAwait.h"

#include <qcoro/qcorosignal.h>

#include <memory>

namespace tamsora {

QCoro::Task<int> openAndAwait(QDialog* dialog)
{
    const auto relay = std::make_unique<DialogRelay>();
    DialogRelay* r = relay.get();
    QObject::connect(dialog, &QDialog::finished, r, &DialogRelay::done);
    QObject::connect(dialog, &QObject::destroyed, r, [r] { emit r->done(QDialog::Rejected); });
    dialog->open();
    const int result = co_await qCoro(r, &DialogRelay::done);
    co_return result;
}

}  // namespace tamsora
