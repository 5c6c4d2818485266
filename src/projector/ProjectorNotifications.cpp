// Fetched URL bodies queued by the HTTP threads and handed to the plug-in on the update tick.
#include "projector/Projector.h"

namespace {

constexpr char kFlashMimeType[] = "application/x-shockwave-flash";

void Deliver(urlNotification_t& notification)
{
    CPluginStreamTarget* pInstance = notification.instance;
    if (pInstance == nullptr) {
        return;
    }
    SPluginStream stream;
    stream.pInstanceData = pInstance->GetInstanceData();
    stream.url = notification.url;
    stream.end = static_cast<std::uint32_t>(notification.length);
    stream.lastModified = 0;
    stream.notifyData = notification.notifyData;
    std::uint16_t streamType = kPluginStreamNormal;
    if (pInstance->NewStream(kFlashMimeType, stream, false, streamType) != 0) {
        return;
    }
    bool bError = false;
    if (notification.length > 0) {
        bError = true;
        if (pInstance->WriteReady(stream) != 0) {
            bError = pInstance->Write(stream, 0, notification.length, notification.data) < 0;
        }
    }
    pInstance->DestroyStream(stream, bError || notification.bNetworkError
                                         ? kPluginReasonNetworkError
                                         : kPluginReasonDone);
}

} // namespace

void CProjector::AddNotification(const urlNotification_t& notification)
{
    std::lock_guard<std::mutex> lock(m_notificationLock);
    m_vNotifications.push_back(notification);
    m_bNotificationQueued = true;
}

void CProjector::ProcessNotifications()
{
    if (!m_bNotificationQueued) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_notificationLock);
    if (m_vNotifications.empty()) {
        return;
    }
    urlNotification_t notification = m_vNotifications.front();
    m_vNotifications.erase(m_vNotifications.begin());
    Deliver(notification);
    delete[] notification.data;
}

void CProjector::DiscardNotifications()
{
    std::lock_guard<std::mutex> lock(m_notificationLock);
    for (urlNotification_t& notification : m_vNotifications) {
        delete[] notification.data;
    }
    m_vNotifications.clear();
}
