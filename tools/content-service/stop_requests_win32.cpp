#include "stop_requests.h"

#include <windows.h>

#include <atomic>

namespace seo::service {
namespace {

// The console calls its handlers on a thread of its own, with no room for a context.
std::atomic<ContentService*> g_service{nullptr};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            if (ContentService* service = g_service.load()) service->Stop();
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void PrepareProcessForStopRequests() {}

struct StopRequests::Platform {};

StopRequests::StopRequests(ContentService& service) : platform_(std::make_unique<Platform>()) {
    g_service = &service;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopRequests::~StopRequests() {
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    g_service = nullptr;
}

}  // namespace seo::service
