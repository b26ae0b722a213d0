/*
 * Exercises the forms controls in process. Observers hear each property change by name, and
 * reflection reads and writes properties from text. Labels, text boxes, list boxes, timers, image
 * boxes, forms with menus and the container for an external component each get their own test.
 * Tests attach callbacks such as Subscribe, OnChange, OnClick or OnTimer, count or record what
 * reached them, and compare with the expected sequence. SetTextMeasurer replaces text measurement
 * globally, so the test that sets it puts nullptr back before checking the default estimate.
 */
#include "platform/forms/Form.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/OleControl.h"
#include "platform/forms/SimpleControls.h"

#include <gtest/gtest.h>

namespace platform::forms {
namespace {

// One notification as the tests compare it. The defaulted equality lets EXPECT_EQ compare whole
// vectors of them.
struct Change {
    std::string control, property;
    bool operator==(const Change&) const = default;
};

class Recorder {
public:
    void Watch(Control& c) {
        // The lambda captures this, so each notification lands in this Recorder's vector in
        // arrival order.
        c.Subscribe([this](Control& control, Property p) {
            changes.push_back({control.Name(), std::string(NameOf(p))});
        });
    }
    std::vector<Change> changes;
};

TEST(Control, ChangesAreAnnouncedOnceByPropertyName) {
    Label label("Label1");
    Recorder r;
    r.Watch(label);
    label.SetCaption("C:\\A.TXT");
    label.SetCaption("C:\\A.TXT");  // same value: no news
    label.SetVisible(false);
    // Only the properties whose values changed are announced, here in the order Left, Width,
    // Height; Top is absent from the expected list.
    label.Move(272, 0, 10, 20);
    EXPECT_EQ(r.changes, (std::vector<Change>{{"Label1", "Caption"},
                                              {"Label1", "Visible"},
                                              {"Label1", "Left"},
                                              {"Label1", "Width"},
                                              {"Label1", "Height"}}));
}

TEST(Control, UnsubscribedObserverHearsNothingAndMayLeaveWhileTold) {
    CommandButton button("FULL");
    int heard = 0;
    int id = 0;
    // id is assigned only after Subscribe returns, but the callback first runs on the first
    // SetCaption, so capturing it by reference gives the callback the real id.
    id = button.Subscribe([&](Control& c, Property) {
        ++heard;
        c.Unsubscribe(id);  // leaving from inside a notification is safe
    });
    button.SetCaption("Запустить");
    button.SetCaption("На весь экран");
    // The second caption differs from the first, yet heard stays 1 because the observer removed
    // itself during the first notification.
    EXPECT_EQ(heard, 1);
}

TEST(Control, ReflectionReadsAndWritesByName) {
    CommandButton button("FULL");
    EXPECT_EQ(button.SetProperty("Caption", "Запустить"), SetResult::Ok);
    EXPECT_EQ(PropertyText(*button.GetProperty("Caption")), "Запустить");
    EXPECT_EQ(button.SetProperty("Visible", "false"), SetResult::Ok);
    EXPECT_EQ(PropertyText(*button.GetProperty("Visible")), "false");
    // SetProperty parses the text by the property's type. "false" is a boolean and "maybe" is not;
    // "89" is an integer and "8x9" is not. An unknown name gives UnknownProperty, and GetProperty
    // gives an empty optional.
    EXPECT_EQ(button.SetProperty("Visible", "maybe"), SetResult::BadValue);
    EXPECT_EQ(button.SetProperty("Width", "89"), SetResult::Ok);
    // Integer properties come back as the std::int64_t alternative of the value.
    EXPECT_EQ(std::get<std::int64_t>(*button.GetProperty("Width")), 89);
    EXPECT_EQ(button.SetProperty("Width", "8x9"), SetResult::BadValue);
    EXPECT_EQ(button.SetProperty("Colour", "1"), SetResult::UnknownProperty);
    EXPECT_FALSE(button.GetProperty("Colour"));
}

TEST(Label, AutoSizeFollowsTheCaptionThroughTheMeasurer) {
    // The measurer gives 3 units a character and a height of 7, so "abcd" yields width 4 × 3 = 12
    // and height 7.
    SetTextMeasurer([](const Font&, std::string_view text) { return TextExtent{static_cast<int>(text.size()) * 3, 7}; });
    Label label("Label6");
    label.SetAutoSize(true);
    label.SetCaption("abcd");
    EXPECT_EQ(label.Width(), 12);
    EXPECT_EQ(label.Height(), 7);
    label.SetAutoSize(false);
    label.SetCaption("abcdefgh");
    // With AutoSize off the width stays 12 instead of becoming 8 × 3 = 24.
    EXPECT_EQ(label.Width(), 12);  // fixed size keeps its width
    SetTextMeasurer(nullptr);
    // The default estimate grows with the text and counts characters, not bytes.
    EXPECT_EQ(MeasureText(label.font, "ЖЖ").width, MeasureText(label.font, "ab").width);
    EXPECT_GT(MeasureText(label.font, "abc").width, MeasureText(label.font, "ab").width);
}

TEST(TextBox, ChangeEventOnlyWhenTheTextDiffers) {
    TextBox box("Text1");
    int changes = 0;
    box.OnChange = [&] { ++changes; };
    box.SetText("640");
    box.SetText("640");
    EXPECT_EQ(box.SetProperty("Text", "480"), SetResult::Ok);
    // Only two of the three writes change the text: the repeated "640" raises nothing, and
    // SetProperty raises the event just as SetText does.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(box.Text(), "480");
}

TEST(ListBox, SelectionFollowsInsertionsAndRemovals) {
    ListBox list("List1");
    EXPECT_EQ(list.Text(), "");
    list.AddItem("a");
    list.AddItem("c");
    ASSERT_TRUE(list.SetListIndex(1));
    // Inserting at index 1 pushes "c" from 1 to 2 and the selection follows it, giving a, b, c
    // with ListIndex 2.
    list.AddItem("b", 1);  // before the selected line
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(list.Text(), "c");
    EXPECT_TRUE(list.RemoveItem(0));
    // Removing "a" shifts "c" down to index 1, and the selection moves with it.
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_TRUE(list.RemoveItem(1));  // the selected line itself
    // -1 means no line is selected.
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_FALSE(list.RemoveItem(5));
    EXPECT_FALSE(list.SetListIndex(1));
    // With only "b" left, index 7 is past the end, so the insertion fails and the list is
    // unchanged.
    EXPECT_FALSE(list.AddItem("x", 7));
    EXPECT_EQ(list.Items(), std::vector<std::string>{"b"});
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
}

TEST(ListBox, SettingListIndexAsThePlatformDoesRaisesClick) {
    ListBox list("List1");
    list.AddItem("C:\\A.MP3");
    int clicks = 0;
    list.OnClick = [&] { ++clicks; };
    EXPECT_EQ(list.SetProperty("ListIndex", "0"), SetResult::Ok);
    // Index 3 is past the single item, so it is Refused and raises no click.
    EXPECT_EQ(list.SetProperty("ListIndex", "3"), SetResult::Refused);
    EXPECT_EQ(clicks, 1);
    // An indexed item is read by the name "List(n)"; index 1 does not exist, and items cannot be
    // written this way.
    EXPECT_EQ(PropertyText(*list.GetProperty("List(0)")), "C:\\A.MP3");
    EXPECT_FALSE(list.GetProperty("List(1)"));
    EXPECT_EQ(list.SetProperty("List(0)", "x"), SetResult::ReadOnly);
}

TEST(Timer, TicksOnlyWhileEnabledWithAnInterval) {
    Timer timer("Timer1");
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    // A timer with no interval does not tick even though it is enabled.
    EXPECT_FALSE(timer.Tick());  // no interval yet
    timer.SetInterval(500);
    EXPECT_TRUE(timer.Tick());
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Tick());
    EXPECT_EQ(ticks, 1);
    // A negative interval fails as a bad value rather than as a refusal.
    EXPECT_EQ(timer.SetProperty("Interval", "-5"), SetResult::BadValue);
}

TEST(ImageBox, UnstretchedBoxTakesThePicturesNaturalSize) {
    ImageBox image("Image1");
    image.Move(272, 48, 1000, 897);
    // An unstretched box takes the picture's 640 × 480 and drops the 1000 × 897 set by Move.
    image.SetPicture({"C:\\A.BMP", "bmp", 640, 480});
    EXPECT_EQ(image.Width(), 640);
    EXPECT_EQ(image.Height(), 480);
    image.SetStretch(true);
    image.SetPicture({"C:\\B.BMP", "bmp", 20, 10});
    // A stretched box keeps its 640 width although the new picture is 20 × 10.
    EXPECT_EQ(image.Width(), 640);
    EXPECT_EQ(PropertyText(*image.GetProperty("Picture")), "C:\\B.BMP");
    // Stretching turned off again: back to the picture's own size.
    image.SetStretch(false);
    EXPECT_EQ(image.Width(), 20);
    EXPECT_EQ(image.Height(), 10);
    image.ClearPicture();
    EXPECT_EQ(PropertyText(*image.GetProperty("Picture")), "");
}

TEST(Form, RegistersMenusWithTheirItemsAndRecordsPopups) {
    Form form("Form1");
    // A caption of "-" makes a separator, and the third argument is the shortcut text.
    MenuItem file("failik", "Файл"), create("failik2", "Создать новый файл", "Ctrl+N"), sep("sep1", "-");
    file.Add(create);
    file.Add(sep);
    Label label("Label1");
    form.Add(label);
    form.AddMenu(file);
    // AddMenu registers the items under a menu as well, so Find reaches create through file.
    EXPECT_EQ(form.Find("failik2"), &create);
    EXPECT_EQ(form.Find("Label1"), &label);
    EXPECT_EQ(form.Find("nothing"), nullptr);
    EXPECT_EQ(create.Parent(), &file);
    EXPECT_TRUE(sep.IsSeparator());
    EXPECT_EQ(PropertyText(*create.GetProperty("Shortcut")), "Ctrl+N");

    std::string popped;
    form.OnPopupMenu = [&](MenuItem& m) { popped = m.Name(); };
    // PopupMenu calls OnPopupMenu with the menu and appends its name to PopupLog.
    form.PopupMenu(file);
    EXPECT_EQ(popped, "failik");
    EXPECT_EQ(form.PopupLog(), std::vector<std::string>{"failik"});
}

TEST(Form, LoadRunsOnceAndUnloadHidesTheWindow) {
    Form form("FullImage");
    int loads = 0, unloads = 0;
    form.OnLoad = [&] { ++loads; };
    form.OnUnload = [&] { ++unloads; };
    form.Load();
    form.SetVisible(true);
    // A second Load on a form that is already loaded does not run OnLoad again.
    form.Load();
    form.Unload();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(form.Loaded());
}

TEST(OleControl, ReadsTheComponentsMembersThroughItsReader) {
    struct Player {};
    Player player;
    OleControl<Player> mm1("MM1", "WMPLibCtl.WindowsMediaPlayer");
    // Object stays null until SetObject is called.
    EXPECT_EQ(mm1.Object(), nullptr);
    mm1.SetObject(&player);
    mm1.memberReader = [](std::string_view name) -> std::optional<PropertyValue> {
        if (name == "URL") return std::string("C:\\A.MP3");
        return std::nullopt;
    };
    EXPECT_EQ(mm1.Object(), &player);
    EXPECT_EQ(PropertyText(*mm1.GetProperty("URL")), "C:\\A.MP3");
    // The reader answers nothing for "Visible", so this "true" comes from the control's own
    // property. "SRC" is known to neither.
    EXPECT_EQ(PropertyText(*mm1.GetProperty("Visible")), "true");
    EXPECT_FALSE(mm1.GetProperty("SRC"));
}

}  // namespace
}  // namespace platform::forms
