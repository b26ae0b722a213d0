#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/modules/LastError.h"

using namespace platform;

namespace {

std::vector<std::string> g_messages;

LRESULT Record(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        g_messages.push_back("create " + std::to_string(create->cx) + "x" + std::to_string(create->cy) + " " +
                             static_cast<const char*>(create->lpCreateParams));
        return std::string(static_cast<const char*>(create->lpCreateParams)) == "refuse" ? -1 : 0;
    }
    if (message == WM_DESTROY) g_messages.push_back("destroy " + std::to_string(GetWindowLongPtrA(window, GWLP_USERDATA)));
    if (message == WM_SIZE) g_messages.push_back("size " + std::to_string(lParam & 0xFFFF) + "x" + std::to_string(lParam >> 16));
    return 0;
}

TEST(Window, ClassesCreationMessagesAndParents) {
    g_messages.clear();
    std::string name = GenerateClassName("Test:");
    EXPECT_EQ(name.rfind("Test:", 0), 0u);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &Record;
    windowClass.lpszClassName = name.c_str();
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    EXPECT_EQ(RegisterClassA(&windowClass), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    EXPECT_NE(GenerateClassName("Test:"), name);

    char parentParam[] = "parent";
    HWND parent = CreateWindowExA(0, name.c_str(), "", 0, 0, 0, 100, 50, nullptr, nullptr, nullptr, parentParam);
    ASSERT_NE(parent, nullptr);
    SetWindowLongPtrA(parent, GWLP_USERDATA, 1);
    char childParam[] = "child";
    HWND child = CreateWindowExA(0, name.c_str(), "", WS_CHILD, 5, 5, 20, 10, parent, nullptr, nullptr, childParam);
    ASSERT_NE(child, nullptr);
    SetWindowLongPtrA(child, GWLP_USERDATA, 2);
    EXPECT_EQ(GetParent(child), parent);
    char buffer[4];
    EXPECT_EQ(GetClassNameA(child, buffer, sizeof buffer), 3);   // cut to fit
    EXPECT_EQ(std::string(buffer), name.substr(0, 3));

    char refuse[] = "refuse";
    EXPECT_EQ(CreateWindowExA(0, name.c_str(), "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, refuse), nullptr);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);

    MoveWindow(child, 5, 5, 0, 0, TRUE);
    MoveWindow(child, 5, 5, 20, 10, TRUE);
    MoveWindow(child, 6, 6, 20, 10, TRUE);   // no size change, no message
    ASSERT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(DestroyWindow(child));
    EXPECT_EQ(g_messages, (std::vector<std::string>{"create 100x50 parent", "create 20x10 child", "create 1x1 refuse",
                                                    "destroy 0", "size 0x0", "size 20x10", "destroy 2", "destroy 1"}));
    EXPECT_TRUE(UnregisterClassA(name.c_str(), nullptr));
}

}  // namespace
