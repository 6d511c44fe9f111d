#pragma once
// The other sign-in methods under the sign-in and registration cards. They exist only on
// HarmonyOS: elsewhere the block is hidden and takes no space. There it is a line with
// "其他登录方式" in its middle and, below, the Huawei account tile, which opens
// "/huawei-login".

#include "account_ui/AccountNavigation.h"

#include <QPixmap>
#include <QWidget>

namespace tamsora {

class ClickableSurface;

class OtherLoginMethods : public QWidget {
    Q_OBJECT
public:
    explicit OtherLoginMethods(RouteOpener opener = {}, QWidget* parent = nullptr);

    // Null when the block is empty (not HarmonyOS).
    ClickableSurface* huaweiTile() const { return huaweiTile_; }

private:
    ClickableSurface* huaweiTile_ = nullptr;
};

// Opens "/huawei-login" as the other account routes open.
void goToHuaweiLogin(const RouteOpener& opener = {});

// The tile's picture, from the application's images.
QPixmap huaweiTilePicture();

}  // namespace tamsora
