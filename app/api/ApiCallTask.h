#pragma once
// What every endpoint call of the endpoint groups (UserApi, VaultApi, PasswordItemsApi,
// TagsApi) yields: the typed reply of the call, or its HttpClientError. A call never throws
// and never judges the reply's code; its caller does, by the rule of that call.

#include "api/ApiResult.h"
#include "api/HttpResponse.h"

#include <qcoro/qcorotask.h>

namespace tamsora {

// Coroutine traps of g++ 12, which builds this code; each has crashed or misbehaved here:
// - A temporary built inside a co_await operand may be destroyed twice: a lambda
//   (`co_await QtConcurrent::run([..] {..})`), an awaiter object, or a braced value
//   (`co_await askConfirm(parent, ConfirmOptions{..})`, `co_await call(Request::fromUpdates(..))`).
//   It looks harmless while every member is a literal or trivially destroyed. Name the
//   value (the future, the options, the request) in a local first, then co_await it.
// - A conditional expression with a co_await in each branch runs both of them: write an
//   if statement.
// - After every co_await in a widget, check a QPointer to it before touching anything.

template <class Reply>
using ApiCallTask = QCoro::Task<ApiResult<HttpResponse<Reply>>>;

}  // namespace tamsora
