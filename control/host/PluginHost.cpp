/*
 * Keeps a process-wide set of instance records whose host is alive, guarded by one mutex, so
 * HostOf hands out a record's ndata only while that record is registered.
 */
#include "control/host/PluginHost.h"

#include <mutex>
#include <unordered_set>

namespace vellora {

namespace {

std::mutex g_lock;
std::unordered_set<NPP>& Records() {
    // Created on first use, so registration works even when called during static initialisation.
    static std::unordered_set<NPP> records;
    return records;
}

}  // namespace

void RegisterHostRecord(NPP record) {
    std::lock_guard<std::mutex> hold(g_lock);
    Records().insert(record);
}

void UnregisterHostRecord(NPP record) {
    std::lock_guard<std::mutex> hold(g_lock);
    Records().erase(record);
}

IPluginHost* HostOf(NPP instance) {
    if (!instance) return nullptr;
    std::lock_guard<std::mutex> hold(g_lock);
    // Only the address is compared: a stale record is never read.
    if (!Records().count(instance)) return nullptr;
    return static_cast<IPluginHost*>(instance->ndata);
}

}  // namespace vellora
