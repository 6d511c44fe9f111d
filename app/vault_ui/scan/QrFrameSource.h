#pragma once
// What the QR scanner reads from: a source of camera pictures that can be started and stopped.
// The desktop camera is one (CameraFrameSource); tests hand in pictures they drew.

#include <QImage>
#include <QObject>

namespace tamsora {

class QrFrameSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~QrFrameSource() override = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    // False when there is no camera to read from (none found, or it could not be set up).
    virtual bool isInitialized() const = 0;
    // True when the last error was the user refusing the camera.
    virtual bool isPermissionDenied() const = 0;

signals:
    void frameArrived(const QImage& frame);
};

}  // namespace tamsora
