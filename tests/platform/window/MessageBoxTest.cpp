/*
 * Checks that MessageBoxA and MessageBoxW hand each request to the dialog service set with
 * SetMessageBoxService. Flags become buttons and an icon, and text is converted on the way. The
 * owner window is exposed through MessageBoxOwner only while a box is up.
 */
#include "platform/window/MessageBox.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Records the owner seen while each box is up.
class OwnerRecorder final : public ui::IDialogs {
public:
    // MessageBoxOwner is read inside the call, while the box is up, before the request is passed
    // on to the fake.
    ui::MsgBoxResult MessageBox(const ui::MessageBoxRequest& request) override {
        owners.push_back(MessageBoxOwner());
        return fake.MessageBox(request);
    }
    std::optional<std::string> InputBox(const ui::InputBoxRequest& request) override { return fake.InputBox(request); }
    ui::FakeDialogs fake;
    std::vector<HWND> owners;
};

TEST(MessageBox, GoesToTheServiceWithItsOwnerButtonsAndIcon) {
    EXPECT_EQ(MessageBoxA(nullptr, "nobody", "t", MB_YESNO), IDYES);   // no service: the first button
    OwnerRecorder dialogs;
    SetMessageBoxService(&dialogs);
    auto owner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
    dialogs.fake.QueueReply(ui::MsgBoxResult::Cancel);
    // A null caption becomes "Error", MB_ICONERROR becomes Critical, and the queued Cancel comes
    // back as IDCANCEL.
    EXPECT_EQ(MessageBoxA(owner, "Failed to open", nullptr, MB_OKCANCEL | MB_ICONERROR), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, u"\u0424\u0430\u0439\u043b", u"Caption", MB_OK), IDOK);
    SetMessageBoxService(nullptr);
    ASSERT_EQ(dialogs.fake.Log().size(), 2u);
    const auto& first = dialogs.fake.Log()[0];
    EXPECT_EQ(first.text, "Failed to open");
    EXPECT_EQ(first.title, "Error");
    EXPECT_EQ(first.buttons, ui::MsgBoxButtons::OkCancel);
    EXPECT_EQ(first.icon, ui::MsgBoxIcon::Critical);
    EXPECT_EQ(dialogs.fake.Log()[1].text, "Файл");
    // The owner is recorded per box: the given handle for the first, null for the second. Once no
    // box is up, MessageBoxOwner reads null again.
    EXPECT_EQ(dialogs.owners, (std::vector<HWND>{owner, nullptr}));
    EXPECT_EQ(MessageBoxOwner(), nullptr);
}

}  // namespace
