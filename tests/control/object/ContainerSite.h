/*
 * RecordingSite stands in for a container's site, answering a control as client site, in-place
 * site (with IOleWindow) and control site from one object. The calls a test wants to check go
 * through Note, which appends the call's name to the public calls vector and returns S_OK. The
 * remaining calls return fixed results and are not recorded. GetWindow and GetWindowContext hand
 * out the window and rectangle given to the constructor. refuseInPlace makes CanInPlaceActivate
 * decline. No reference count is kept, so the site must outlive every pointer a control takes to
 * it.
 */
#pragma once
// A container's site for tests: client, in-place and control site in one
// object, recording every call the control makes on it.

#include <string>
#include <vector>

#include "platform/com/OleInterfaces.h"

namespace testing_support {

class RecordingSite final : public platform::IOleClientSite,
                            public platform::IOleInPlaceSite,
                            public platform::IOleControlSite {
public:
    RecordingSite(platform::HWND window, platform::RECT position) : window_(window), position_(position) {}

    // Names in the order the control made the calls; OnFocus is logged as "OnFocus 1" or "OnFocus
    // 0" so gaining and losing focus can be told apart.
    std::vector<std::string> calls;
    // When true, CanInPlaceActivate still logs its call but answers S_FALSE.
    bool refuseInPlace = false;

    // IUnknown; the site lives on the test's stack.
    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override {
        using namespace platform;
        // The out pointer is cleared before matching, so the E_NOINTERFACE path also leaves it
        // null.
        if (!object) return E_POINTER;
        *object = nullptr;
        // IUnknown is answered with the IOleClientSite base, so every IUnknown query returns one
        // pointer and COM identity comparisons hold.
        if (iid == IID_IUnknown || iid == IID_IOleClientSite)
            *object = static_cast<IOleClientSite*>(this);
        else if (iid == IID_IOleInPlaceSite || iid == IID_IOleWindow)
            *object = static_cast<IOleInPlaceSite*>(this);
        else if (iid == IID_IOleControlSite)
            *object = static_cast<IOleControlSite*>(this);
        else
            return E_NOINTERFACE;
        return S_OK;
    }
    // Fixed counts: Release never reports zero and nothing is freed; the object's lifetime is the
    // scope it was declared in.
    platform::ULONG AddRef() override { return 2; }
    platform::ULONG Release() override { return 1; }
    // IOleClientSite
    platform::HRESULT SaveObject() override { return Note("SaveObject"); }
    platform::HRESULT GetMoniker(platform::DWORD, platform::DWORD, platform::IMoniker**) override { return platform::E_NOTIMPL; }
    // Reports no container object and leaves the out pointer unwritten.
    platform::HRESULT GetContainer(platform::IOleContainer**) override { return platform::E_NOINTERFACE; }
    platform::HRESULT ShowObject() override { return Note("ShowObject"); }
    platform::HRESULT OnShowWindow(platform::BOOL) override { return platform::S_OK; }
    platform::HRESULT RequestNewObjectLayout() override { return platform::E_NOTIMPL; }
    // IOleWindow
    platform::HRESULT GetWindow(platform::HWND* window) override {
        *window = window_;
        // The window is written first; the returned value is Note's S_OK.
        return Note("GetWindow");
    }
    platform::HRESULT ContextSensitiveHelp(platform::BOOL) override { return platform::E_NOTIMPL; }
    // IOleInPlaceSite
    platform::HRESULT CanInPlaceActivate() override {
        Note("CanInPlaceActivate");
        // The call is logged whichever answer is given.
        return refuseInPlace ? platform::S_FALSE : platform::S_OK;
    }
    platform::HRESULT OnInPlaceActivate() override { return Note("OnInPlaceActivate"); }
    platform::HRESULT OnUIActivate() override { return Note("OnUIActivate"); }
    // No frame or document window is offered, and both the position and the clip rectangle are the
    // constructor's rectangle. The frame-info structure is left unfilled.
    platform::HRESULT GetWindowContext(platform::IOleInPlaceFrame** frame, platform::IOleInPlaceUIWindow** document,
                                       platform::RECT* position, platform::RECT* clip,
                                       platform::OLEINPLACEFRAMEINFO*) override {
        *frame = nullptr;
        *document = nullptr;
        *position = position_;
        *clip = position_;
        return Note("GetWindowContext");
    }
    platform::HRESULT Scroll(platform::SIZE) override { return platform::E_NOTIMPL; }
    platform::HRESULT OnUIDeactivate(platform::BOOL) override { return Note("OnUIDeactivate"); }
    platform::HRESULT OnInPlaceDeactivate() override { return Note("OnInPlaceDeactivate"); }
    platform::HRESULT DiscardUndoState() override { return platform::S_OK; }
    platform::HRESULT DeactivateAndUndo() override { return platform::S_OK; }
    platform::HRESULT OnPosRectChange(const platform::RECT*) override { return platform::S_OK; }
    // IOleControlSite
    platform::HRESULT OnControlInfoChanged() override { return platform::S_OK; }
    platform::HRESULT LockInPlaceActive(platform::BOOL) override { return platform::S_OK; }
    platform::HRESULT GetExtendedControl(platform::IDispatch**) override { return platform::E_NOTIMPL; }
    platform::HRESULT TransformCoords(platform::POINTL*, platform::POINTF*, platform::DWORD) override { return platform::E_NOTIMPL; }
    // S_FALSE tells the control the site did not handle the accelerator.
    platform::HRESULT TranslateAccelerator(platform::MSG*, platform::DWORD) override { return platform::S_FALSE; }
    platform::HRESULT OnFocus(platform::BOOL got) override { return Note(got ? "OnFocus 1" : "OnFocus 0"); }
    platform::HRESULT ShowPropertyFrame() override { return platform::E_NOTIMPL; }

private:
    // Shared by every recorded call: logs the name and returns S_OK, so recorded calls never fail.
    platform::HRESULT Note(const char* call) {
        calls.emplace_back(call);
        return platform::S_OK;
    }
    platform::HWND window_;
    platform::RECT position_;
};

}  // namespace testing_support
