#pragma once
// Failure injection for tests, present only when the stand-in runs with --test-controls:
//   POST /__control/fail    {path, method?, status?, code?, message?, data?, delay_ms?, drop?, hold?, hold_answer?, times?}
//   POST /__control/reset   forgets every failure rule
//   POST /__control/forget-sessions {vault_id?}   ends vault sessions as if the service lost them
//   POST /__control/held    the number of calls held now (data)
//   POST /__control/release lets every held call go on, in the order they came
//
// A rule matches calls by path ("{x}" in the rule stands for any one segment, a last
// segment "*" for any rest) and, when given, by method. It applies to its next `times`
// matching calls (every matching call when `times` is left out), first rule first:
// after `delay_ms` it drops the connection (`drop`), or answers `status` with the envelope
// {code (default: the status), message, data (default null)}, or answers 200 with a
// non-zero `code` and the route's own failure data (false, 0, [] or null; or `data`); with
// only `delay_ms` the call is answered normally, late. With `hold` the call waits, instead
// of a delay, until a release, so that a test can act while it is known to be out; with
// `hold_answer` the call runs when it comes and only its answer waits for the release (an
// answer made before what the test does next). Replies whose record requires an
// object as data (item detail, user info) read only when the rule supplies that `data`.

#include "StandinHttp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tamsora::standin {

class StandinService;

struct FailRule {
    int id = 0;
    QStringList pattern;
    QByteArray method;  // empty: any method
    std::optional<int> status;
    std::optional<int> code;
    std::optional<QString> message;
    std::optional<Json> data;
    int delayMs = 0;
    bool drop = false;
    bool hold = false;
    bool holdAnswer = false;
    int timesLeft = -1;  // -1: no limit

    // The reply the rule gives instead of the call's own, or nullopt when the call itself
    // answers (a delay alone) or nothing answers (a drop).
    std::optional<Reply> injectedReply(const StandinService& service, const Request& request) const;
};

class StandinControls {
public:
    // Answers a request under /__control/.
    Reply handle(const Request& request, StandinService& service);

    // The first rule that matches, counted as used; nullopt when none does.
    std::optional<FailRule> take(const QByteArray& method, const QString& path);

private:
    std::vector<FailRule> rules_;
    int nextId_ = 1;
};

}  // namespace tamsora::standin
