#include "StandinControls.h"

#include "StandinBody.h"
#include "StandinCommon.h"
#include "StandinService.h"

namespace tamsora::standin {

namespace {

constexpr int kMaxDelayMs = 10 * 60 * 1000;

bool matches(const QStringList& pattern, const QString& path)
{
    QStringList segments = path.split(u'/');
    if (!segments.isEmpty() && segments.first().isEmpty())
        segments.removeFirst();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QString& want = pattern.at(i);
        if (want == QLatin1String("*") && i == pattern.size() - 1)
            return true;
        if (i >= segments.size())
            return false;
        if (!(want.startsWith(u'{') && want.endsWith(u'}')) && want != segments.at(i))
            return false;
    }
    return pattern.size() == segments.size();
}

// Reads an optional member of the control body with a check of its kind.
const Json* optionalMember(const Json& body, const char* key, bool (Json::*kind)() const noexcept, const char* typeName,
                           ValidationErrors& errors)
{
    auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return nullptr;
    if (!((*it).*kind)()) {
        errors.add(Json::array({"body", key}), QStringLiteral("类型不符"), typeName);
        return nullptr;
    }
    return &*it;
}

}  // namespace

std::optional<Reply> FailRule::injectedReply(const StandinService& service, const Request& request) const
{
    const QString text = message.value_or(QStringLiteral("模拟故障"));
    if (status) {
        return Reply::json(*status, envelope(code.value_or(*status), text, data.value_or(Json(nullptr))));
    }
    if (code) {
        Json failure = data ? *data : service.failureData(request.method, request.path).value_or(Json(nullptr));
        return Reply::json(200, envelope(*code, text, std::move(failure)));
    }
    return std::nullopt;
}

std::optional<FailRule> StandinControls::take(const QByteArray& method, const QString& path)
{
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        if (!it->method.isEmpty() && it->method != method)
            continue;
        if (!matches(it->pattern, path))
            continue;
        FailRule rule = *it;
        if (it->timesLeft > 0 && --it->timesLeft == 0)
            rules_.erase(it);
        return rule;
    }
    return std::nullopt;
}

Reply StandinControls::handle(const Request& request, StandinService& service)
{
    if (request.method != "POST") {
        Json body = Json::object();
        body["detail"] = "Method Not Allowed";
        return Reply::json(405, body);
    }
    ValidationErrors errors;
    Json body = Json::object();
    if (!request.body.trimmed().isEmpty()) {
        auto parsed = parseJsonBody(request, errors);
        if (!parsed)
            return errors.reply();
        body = std::move(*parsed);
    }

    if (request.path == QLatin1String("/__control/reset")) {
        rules_.clear();
        return okReply(true, QStringLiteral("ok"));
    }
    if (request.path == QLatin1String("/__control/forget-sessions")) {
        std::optional<qint64> vaultId;
        if (const Json* v = optionalMember(body, "vault_id", &Json::is_number_integer, "int_type", errors))
            vaultId = v->get<qint64>();
        if (!errors.empty())
            return errors.reply();
        Json data = Json::object();
        data["forgotten"] = service.forgetSessions(vaultId);
        return okReply(std::move(data), QStringLiteral("ok"));
    }
    if (request.path != QLatin1String("/__control/fail")) {
        Json notFound = Json::object();
        notFound["detail"] = "Not Found";
        return Reply::json(404, notFound);
    }

    FailRule rule;
    const Json* path = optionalMember(body, "path", &Json::is_string, "string_type", errors);
    if (!path && !body.contains("path"))
        errors.add(Json::array({"body", "path"}), QStringLiteral("缺少必填字段"), "missing");
    if (const Json* v = optionalMember(body, "method", &Json::is_string, "string_type", errors))
        rule.method = QByteArray::fromStdString(v->get<std::string>()).toUpper();
    if (const Json* v = optionalMember(body, "status", &Json::is_number_integer, "int_type", errors)) {
        rule.status = v->get<int>();
        if (*rule.status < 100 || *rule.status > 599)
            errors.add(Json::array({"body", "status"}), QStringLiteral("应在 100 到 599 之间"), "value_error");
    }
    if (const Json* v = optionalMember(body, "code", &Json::is_number_integer, "int_type", errors))
        rule.code = v->get<int>();
    if (const Json* v = optionalMember(body, "message", &Json::is_string, "string_type", errors))
        rule.message = qs(v->get<std::string>());
    if (body.contains("data"))
        rule.data = body["data"];
    if (const Json* v = optionalMember(body, "delay_ms", &Json::is_number_integer, "int_type", errors)) {
        rule.delayMs = v->get<int>();
        if (rule.delayMs < 0 || rule.delayMs > kMaxDelayMs)
            errors.add(Json::array({"body", "delay_ms"}), QStringLiteral("应在 0 到 600000 之间"), "value_error");
    }
    if (const Json* v = optionalMember(body, "drop", &Json::is_boolean, "bool_type", errors))
        rule.drop = v->get<bool>();
    if (const Json* v = optionalMember(body, "hold", &Json::is_boolean, "bool_type", errors))
        rule.hold = v->get<bool>();
    if (const Json* v = optionalMember(body, "hold_answer", &Json::is_boolean, "bool_type", errors))
        rule.holdAnswer = v->get<bool>();
    if (const Json* v = optionalMember(body, "times", &Json::is_number_integer, "int_type", errors)) {
        rule.timesLeft = v->get<int>();
        if (rule.timesLeft < 1)
            errors.add(Json::array({"body", "times"}), QStringLiteral("应至少为 1"), "value_error");
    }
    if (!errors.empty())
        return errors.reply();

    const QString pathText = qs(path->get<std::string>());
    rule.pattern = pathText.split(u'/');
    if (!rule.pattern.isEmpty() && rule.pattern.first().isEmpty())
        rule.pattern.removeFirst();
    rule.id = nextId_++;
    rules_.push_back(rule);
    Json data = Json::object();
    data["id"] = rule.id;
    return okReply(std::move(data), QStringLiteral("ok"));
}

}  // namespace tamsora::standin
