#pragma once
// The native view of the HarmonyOS login plug-in and its method channel. The plug-in performs
// the Huawei account login itself; the program only fixes the view type (a configuration
// value), the channel name (the view type immediately followed by the view's id) and the
// messages that cross it. On a platform without the plug-in no view host is registered and
// the view stays an empty box.

#include <QJsonValue>
#include <QObject>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tamsora {

// The method channel of one native view. Calls from the view arrive through receiveCall and
// leave as one JSON text each on the message stream: {"method": name, "data": text or null}.
class NativeLoginChannel : public QObject {
    Q_OBJECT
public:
    explicit NativeLoginChannel(QString name, QObject* parent = nullptr);

    QString name() const { return name_; }

    // A call of the view. Its argument must be a text or null: anything else fails on the
    // view's side (false) and gives no message. Calls get no result back.
    bool receiveCall(const QString& method, const QVariant& argument);

    // Invokes a method of the view with an argument; completes when the view took the call
    // (false when it could not).
    virtual QCoro::Task<bool> invokeMethod(QString method, QVariant argument) = 0;

signals:
    void message(const QString& text);

private:
    QString name_;
};

// The toolkit's facility for hosting native platform views.
class NativeViewHost {
public:
    virtual ~NativeViewHost() = default;
    // Creates a view of the type in `container` with its direction, size and creation
    // parameters; gives the id the platform gave it, or nothing.
    virtual std::optional<int> createView(const QString& viewType, QWidget* container, Qt::LayoutDirection direction,
                                          const QSize& size, const QVariantMap& creationParams) = 0;
    // The channel of that name; the caller owns it.
    virtual std::unique_ptr<NativeLoginChannel> openChannel(const QString& name) = 0;
};

// The host of this process; none unless the platform (or a test) registers one.
void registerNativeViewHost(std::shared_ptr<NativeViewHost> host);
std::shared_ptr<NativeViewHost> nativeViewHost();

// The view type of the login plug-in from the configuration (huaweiLoginViewType), or "".
QString nativeLoginViewType();

// The view: when first shown it asks the host for a native view of its type and, once that
// exists, opens the channel and hands it to the callback. It keeps the channel.
class NativeLoginView : public QWidget {
    Q_OBJECT
public:
    using Created = std::function<void(NativeLoginChannel* channel)>;
    NativeLoginView(QString viewType, Created onCreated, QWidget* parent = nullptr);
    ~NativeLoginView() override;

    NativeLoginChannel* channel() const { return channel_.get(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void create();

    QString viewType_;
    Created onCreated_;
    bool tried_ = false;
    std::unique_ptr<NativeLoginChannel> channel_;
};

// What may be logged of an authorization code: "empty", or "len=" and its length.
QString maskForLog(const std::optional<QString>& text);

// A log-safe form of a call's data: for "loginSuccess" its length and the masked code; for
// the other methods of the view their data (a masked phone, a document name or a flag); for
// a method the program does not know, only the length of its data.
QString describeNativeLoginData(const QString& method, const QJsonValue& data);

// The debug line "[HuaweiLoginWidget] " + text.
void logHuaweiLogin(const QString& text);

}  // namespace tamsora
