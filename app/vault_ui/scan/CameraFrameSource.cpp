/*
 * Sets up the default video input once, in the constructor, and from then on sends every valid
 * frame out as an image through frameArrived; start() and stop() only switch that camera.
 */
#include "vault_ui/scan/CameraFrameSource.h"

#include "platform/Log.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QVideoFrame>

namespace tamsora {

CameraFrameSource::CameraFrameSource(QObject* parent) : QrFrameSource(parent)
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        logWarning(QStringLiteral("打开相机失败: 没有可用的相机"));
        return;
    }
    camera_ = new QCamera(device, this);
    connect(camera_, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
        if (error == QCamera::NoError)
            return;
        // Nothing clears this flag, so after one camera error start() does nothing for the rest of
        // this object's life.
        failed_ = true;
        logError(QStringLiteral("打开相机失败: ") + text);
    });
    session_.setCamera(camera_);
    session_.setVideoSink(&sink_);
    connect(&sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (frame.isValid())
            emit frameArrived(frame.toImage());
    });
}

CameraFrameSource::~CameraFrameSource()
{
    // The session lets go of the camera and the sink before any of them goes.
    if (camera_)
        camera_->stop();
    session_.setVideoSink(nullptr);
    session_.setCamera(nullptr);
    // Deleted by hand although it is a child of this object: QObject would delete it only after
    // the members session_ and sink_ are gone.
    delete camera_;
}

void CameraFrameSource::start()
{
    if (camera_ && !failed_)
        camera_->start();
}

void CameraFrameSource::stop()
{
    if (camera_)
        camera_->stop();
}

}  // namespace tamsora
