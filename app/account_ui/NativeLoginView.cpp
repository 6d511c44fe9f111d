#include "account_ui/NativeLoginView.h"

#include "platform/AppConfig.h"
#include "platform/Log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QShowEvent>

namespace tamsora {

namespace {

std::shared_ptr<NativeViewHost>& hostSlot()
{
    static std::shared_ptr<NativeViewHost> host;
    return host;
}

const QStringList& knownMethods()
{
    static const QStringList methods{QStringLiteral("quickLoginAnonymousPhone"),
                                     QStringLiteral("loginSuccess"),
                                     QStringLiteral("openPrivacy"),
                                     QStringLiteral("loginStart"),
                                     QStringLiteral("loginEnd"),
                                     QStringLiteral("showAgreement"),
                                     QStringLiteral("AgreementStatusChanged")};
    return methods;
}

// The data's text form, as the log shows it (the channel carries texts and null only).
QString dataText(const QJsonValue& data) { return data.isString() ? data.toString() : QStringLiteral("null"); }

}  // namespace

NativeLoginChannel::NativeLoginChannel(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

bool NativeLoginChannel::receiveCall(const QString& method, const QVariant& argument)
{
    QJsonValue data;
    if (!argument.isValid() || argument.isNull())
        data = QJsonValue::Null;
    else if (argument.metaType().id() == QMetaType::QString)
        data = argument.toString();
    else
        return false;
    QJsonObject call;
    call.insert(QStringLiteral("method"), method);
    call.insert(QStringLiteral("data"), data);
    emit message(QString::fromUtf8(QJsonDocument(call).toJson(QJsonDocument::Compact)));
    return true;
}

void registerNativeViewHost(std::shared_ptr<NativeViewHost> host) { hostSlot() = std::move(host); }

std::shared_ptr<NativeViewHost> nativeViewHost() { return hostSlot(); }

QString nativeLoginViewType() { return appConfig().text("huaweiLoginViewType").trimmed(); }

NativeLoginView::NativeLoginView(QString viewType, Created onCreated, QWidget* parent)
    : QWidget(parent), viewType_(std::move(viewType)), onCreated_(std::move(onCreated))
{
    setObjectName(QStringLiteral("nativeLoginView"));
    // The native view takes the pointer over its whole area.
    setFocusPolicy(Qt::StrongFocus);
}

NativeLoginView::~NativeLoginView() = default;

void NativeLoginView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!tried_) {
        tried_ = true;
        create();
    }
}

void NativeLoginView::create()
{
    const std::shared_ptr<NativeViewHost> host = nativeViewHost();
    if (!host || viewType_.isEmpty()) {
        logWarning(QStringLiteral("创建登录视图失败: ")
                   + (host ? QStringLiteral("未配置视图类型") : QStringLiteral("本机没有登录插件")));
        return;
    }
    const std::optional<int> id = host->createView(viewType_, this, Qt::LeftToRight, size(), QVariantMap());
    if (!id) {
        logWarning(QStringLiteral("创建登录视图失败: 平台未创建视图"));
        return;
    }
    channel_ = host->openChannel(viewType_ + QString::number(*id));
    if (channel_ && onCreated_)
        onCreated_(channel_.get());
}

QString maskForLog(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return QStringLiteral("empty");
    // Not even its ends: a part of an authorization code is still a part of a secret.
    return QStringLiteral("len=") + QString::number(text->size());
}

QString describeNativeLoginData(const QString& method, const QJsonValue& data)
{
    if (method == QLatin1String("loginSuccess") && data.isString()) {
        const QString raw = data.toString();
        const QString length = QStringLiteral("rawLength=") + QString::number(raw.size());
        const QJsonDocument doc = QJsonDocument::fromJson(raw.toUtf8());
        if (!doc.isObject())
            return length + QStringLiteral(", authCode=parse_failed");
        const QJsonValue code = doc.object().value(QStringLiteral("authCode"));
        return length + QStringLiteral(", authCode=")
               + maskForLog(code.isString() ? std::optional<QString>(code.toString()) : std::nullopt);
    }
    if (!knownMethods().contains(method))
        return QStringLiteral("length=") + QString::number(data.isString() ? data.toString().size() : 0);
    return dataText(data);
}

void logHuaweiLogin(const QString& text) { logDebug(QStringLiteral("[HuaweiLoginWidget] ") + text); }

}  // namespace tamsora
