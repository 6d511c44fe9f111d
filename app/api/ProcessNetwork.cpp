#include "api/ProcessNetwork.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace tamsora {

namespace {

std::vector<QPointer<QNetworkAccessManager>>& liveNetworks()
{
    static std::vector<QPointer<QNetworkAccessManager>> networks;
    return networks;
}

bool& endRoutineAdded()
{
    static bool added = false;
    return added;
}

}  // namespace

void endProcessNetworks()
{
    std::vector<QPointer<QNetworkAccessManager>> networks;
    networks.swap(liveNetworks());
    endRoutineAdded() = false;
    for (const QPointer<QNetworkAccessManager>& network : networks)
        delete network.data();
}

QNetworkAccessManager* newProcessNetwork()
{
    if (!endRoutineAdded() && QCoreApplication::instance()) {
        qAddPostRoutine(&endProcessNetworks);
        endRoutineAdded() = true;
    }
    auto& networks = liveNetworks();
    networks.erase(std::remove_if(networks.begin(), networks.end(),
                                  [](const QPointer<QNetworkAccessManager>& n) { return n.isNull(); }),
                   networks.end());
    auto* network = new QNetworkAccessManager;
    networks.emplace_back(network);
    return network;
}

}  // namespace tamsora
