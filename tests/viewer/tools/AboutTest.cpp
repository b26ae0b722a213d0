// The about box.
#include "viewer/tools/About.h"

#include "tests/viewer/tools/ToolsFixture.h"

namespace viewer::testing {
namespace {

class AboutTest : public ToolsFixture {};

// The box must be created only on the menu click and unloaded, not just hidden, by OK; a second
// click must create it again and show it.
TEST_F(AboutTest, OpensBesideTheMainWindowAndOkUnloadsIt) {
    Form1& f = Open();
    EXPECT_EQ(app->Find("About"), nullptr);
    f.infoAbout.RaiseClick();
    About* about = app->Find<About>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->Visible());
    EXPECT_TRUE(about->Loaded());
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(about->Caption(), "About");
    EXPECT_TRUE(about->fixedDialog);
    EXPECT_TRUE(about->centered);
    EXPECT_EQ(about->lblTitle.Caption(), "Viewer");
    EXPECT_FALSE(about->lblVersion.Caption().empty());
    EXPECT_NE(about->lblDescription.Caption().find('@'), std::string::npos);
    EXPECT_EQ(about->cmdOK.Caption(), "OK");
    EXPECT_TRUE(about->cmdOK.isDefault);
    // The one button is both the default and the cancel button of the box.
    EXPECT_TRUE(about->cmdOK.isCancel);

    // The main window keeps working while the box is open.
    f.InfoSys.RaiseClick();
    // A main-window command still runs and shows its single message while the box is loaded.
    EXPECT_EQ(dialogs.MessageTexts().size(), 1u);

    about->cmdOK.RaiseClick();
    EXPECT_EQ(app->Find("About"), nullptr);
    f.infoAbout.RaiseClick();
    ASSERT_NE(app->Find<About>(), nullptr);
    EXPECT_TRUE(app->Find<About>()->Visible());
}

}  // namespace
}  // namespace viewer::testing
