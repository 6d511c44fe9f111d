#pragma once
// The desktop camera as a frame source: the default video input through a capture session
// into a video sink, each frame handed on as a picture.

#include "vault_ui/scan/QrFrameSource.h"

#include <QMediaCaptureSession>
#include <QVideoSink>

class QCamera;

namespace tamsora {

class CameraFrameSource : public QrFrameSource {
    Q_OBJECT
public:
    explicit CameraFrameSource(QObject* parent = nullptr);
    ~CameraFrameSource() override;

    void start() override;
    void stop() override;
    bool isInitialized() const override { return camera_ != nullptr && !failed_; }
    // Qt 6.4 reports no camera permission of its own; a refused camera shows up as a camera
    // error, which leaves the source not initialised.
    bool isPermissionDenied() const override { return false; }

private:
    QMediaCaptureSession session_;
    QVideoSink sink_;
    QCamera* camera_ = nullptr;
    bool failed_ = false;
};

}  // namespace tamsora
