/*
 * Sends logind's PowerOff or Reboot call over the system bus, and decides whether real power
 * requests are permitted in this process.
 */
#include "platform/system/LogindPower.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

namespace platform {

bool LogindPower::Request(PowerAction action) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
        action == PowerAction::PowerOff ? "PowerOff" : "Reboot");
    call << false;  // not interactive: the command asks no question
    // The call blocks for up to ten seconds. Only a method reply counts as success, so an error
    // reply, such as a refused authorisation, or a timeout gives false.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool RealPowerAllowed() {
    const char* power = std::getenv("VIEWER_POWER");
    // VIEWER_POWER=fake is checked before the platform name, so it forbids real requests even when
    // a real display is present.
    if (power != nullptr && std::strcmp(power, "fake") == 0) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

}  // namespace platform
