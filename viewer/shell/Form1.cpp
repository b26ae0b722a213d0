/*
 * Builds the main window and binds its handlers. The constructor places and styles every control,
 * assembles the menus and points the drive, folder and file lists at the program folder. Only then
 * does it wire the events, so no handler runs while the window is being built. Layout adds only
 * the controls the edition has and then applies the edition's changed places. Wire binds the
 * common handlers, hands the command and media groups to their own methods and ends with the
 * reduced edition's bindings.
 */
#include "viewer/shell/Form1.h"

#include "kernel/WindowsPathRules.h"
#include "viewer/shell/Application.h"
#include "viewer/shell/Step.h"
#include "viewer/shell/TextRules.h"

namespace viewer {

using forms::MouseButton;
using platform::FsError;

namespace {

// Only the folder and file lists pass cyrillic as true; every other font keeps the default.
forms::Font MakeFont(std::string name, double size, bool bold, bool italic, bool cyrillic = false) {
    return forms::Font{std::move(name), size, bold, italic, cyrillic};
}

}  // namespace

// The three lists share the application's file-system service. traits_ refers to one of the two
// constant edition objects, so it never dangles.
Form1::Form1(Application& app)
    : forms::Form("Form1"),
      Drive1("Drive1", app.Services().fs),
      Dir1("Dir1", app.Services().fs),
      File1("File1", app.Services().fs),
      app_(app),
      services_(app.Services()),
      traits_(app.Traits()) {
    Layout();
    BuildMenus();
    // The lists start on the folder the program was started from, set before
    // the handlers are wired so that building the window runs none of them.
    if (Dir1.SetPath(services_.env.ProgramFolder()) == FsError::None) {
        // Reached only when the folder opened; otherwise the file and drive lists keep whatever
        // they start with.
        File1.SetPath(Dir1.Path());
        Drive1.SetDrive(Dir1.Path());
    }
    Wire();
}

Form1::~Form1() = default;

// Sets the caption, state and colour from the edition, then places every control. The edition's
// places later override these positions, and the pane objects are attached last from the services.
void Form1::Layout() {
    SetCaption(std::string(traits_.title));
    SetState(forms::WindowState::Maximized);
    backColor = traits_.backColor;
    scaleMode = 3;

    // Moves the control, shows or hides it, and adds it to the form only when the edition has it.
    // A control left out is still moved and styled but never added.
    auto place = [this](forms::Control& c, int l, int t, int w, int h, bool visible) {
        c.Move(l, t, w, h);
        c.SetVisible(visible);
        AddPresent(c);
    };
    // The labels that have no colour of their own are drawn white, so that
    // they stay readable on the black window without a background picture.
    Label3.font = MakeFont("Palatino Linotype", 9.75, true, false);
    Label3.foreColor = forms::kColorWhite;
    Label3.transparent = true;
    place(Label3, 16, 16, 129, 25, true);
    Label2.font = MakeFont("MV Boli", 9.75, true, false);
    Label2.foreColor = forms::kColorRed;
    Label2.alignment = forms::Alignment::Center;
    Label2.transparent = true;
    place(Label2, 153, 20, 92, 20, true);
    Drive1.foreColor = forms::kColorGreen;
    Drive1.backColor = forms::kSystemWindowFrame;
    place(Drive1, 0, 48, 266, 21, true);
    Label8.font = MakeFont("Monotype Corsiva", 14.25, true, true);
    Label8.foreColor = forms::kColorGreen;
    Label8.alignment = forms::Alignment::Center;
    Label8.transparent = true;
    // Label8 is the drive-type line that the drive change fills. The reduced edition lacks it and
    // moves the folder list up into its space.
    place(Label8, 0, 72, 266, 30, true);
    Dir1.font = MakeFont("Arial", 9.75, false, false, true);
    Dir1.foreColor = forms::kColorGreen;
    place(Dir1, 0, 102, 266, 294, true);

    FULL.SetCaption("На весь экран");
    Command4.SetCaption("Код страницы");
    Command2.SetCaption("Сохранить как");
    cmdRead.SetCaption("Просмотр");
    // FULL, Command4, Command2 and cmdRead share one spot. Only cmdRead shows at start; the file
    // selection hides it and shows the button that suits the file.
    place(FULL, 0, 416, 89, 25, false);
    place(Command4, 0, 416, 89, 25, false);
    place(Command2, 0, 416, 89, 25, false);
    place(cmdRead, 0, 416, 89, 25, true);
    Command3.SetCaption("Удалить файл");
    place(Command3, 89, 416, 89, 25, true);
    Command7.SetCaption("Переимен.");
    place(Command7, 178, 416, 89, 25, true);

    File1.font = MakeFont("Tahoma", 9.75, false, false, true);
    File1.foreColor = forms::kColorGreen;
    File1.backColor = forms::kColorBlack;
    File1.SetHidden(true);
    File1.SetSystem(true);
    place(File1, 0, 448, 266, 482, true);

    for (forms::Label* label : {&Label1, &Label6, &Label7}) {
        label->font = MakeFont("Franklin Gothic Medium", 12, true, true);
        label->foreColor = forms::kColorWhite;
        label->transparent = true;
        label->SetAutoSize(true);
    }
    // The three info labels size themselves to their text, so they are placed with their current
    // width and height.
    place(Label1, 272, 0, Label1.Width(), Label1.Height(), true);
    place(Label6, 592, 15, Label6.Width(), Label6.Height(), true);
    place(Label7, 850, 8, Label7.Width(), Label7.Height(), true);

    // Image1 and the six panes share one rectangle; the file selection hides them all and shows
    // the one for the file's kind.
    place(Image1, 272, 48, 1000, 897, false);
    for (forms::Control* pane : std::initializer_list<forms::Control*>{&Gif, &Flash1, &Web1, &RTF1, &PDF1, &DjVu1})
        place(*pane, 272, 48, 1000, 897, false);
    // The file selection resets this size for audio and video, or shrinks it to zero to keep music
    // playing hidden.
    place(MM1, 272, 48, 500, 500, false);
    Command5.SetCaption("На весь экран");
    // The full-screen overlay button, kept hidden until the mouse is over a picture.
    place(Command5, 272, 48, 65, 65, false);

    Picture1.border = false;
    Picture1.autoRedraw = true;
    Picture1.autoSize = true;
    place(Picture1, 272, 48, 273, 225, false);
    Label4.SetCaption("Ширина:");
    Label5.SetCaption("Высота:");
    for (forms::Label* label : {&Label4, &Label5}) {
        label->alignment = forms::Alignment::Right;
        label->border = true;
    }
    place(Label4, 272, 0, 49, 17, false);
    place(Label5, 272, 19, 49, 17, false);
    place(Text1, 323, 0, 57, 19, false);
    place(Text2, 323, 19, 57, 19, false);
    Command1.SetCaption("Изменить размер");
    Command6.SetCaption("Отмена");
    Command8.SetCaption("Сохранить");
    place(Command1, 382, 0, 105, 17, false);
    place(Command6, 382, 19, 105, 17, false);
    place(Command8, 488, 0, 62, 36, false);

    place(List1, 777, 48, 500, 470, false);
    LSTcLear.SetCaption("Очистить");
    LstDel.SetCaption("Удалить");
    LstNext.SetCaption("Следующий трек");
    LstPrev.SetCaption("Предыдущий трек");
    place(LSTcLear, 777, 517, 126, 30, false);
    place(LstDel, 903, 517, 126, 30, false);
    place(LstNext, 1029, 517, 126, 30, false);
    place(LstPrev, 1155, 517, 123, 30, false);

    // Only Timer1 runs from the start. Timer2 stays off until something enables it, and each file
    // selection turns it off again.
    Timer1.SetInterval(traits_.statusInterval);
    Timer1.SetEnabled(true);
    AddPresent(Timer1);
    Timer2.SetInterval(1000);
    Timer2.SetEnabled(false);
    AddPresent(Timer2);
    Win1.SetVisible(false);
    AddPresent(Win1);
    CD1.SetVisible(false);
    AddPresent(CD1);
    ScreenShot.SetVisible(false);
    AddPresent(ScreenShot);

    // Applied after every control is placed, so the edition's places override the ones above. A
    // name that Find does not return is skipped.
    for (const ControlPlace& p : traits_.places) {
        if (forms::Control* c = Find(p.name)) c->Move(p.left, p.top, p.width, p.height);
    }

// Expands to one SetObject call per row of the pane table, giving each pane control the object of
// the same name from the pane services.
#define VIEWER_PANE_OBJECT(name, progId, stem) name.SetObject(services_.panes.name);
    VIEWER_PANE_TABLE(VIEWER_PANE_OBJECT)
#undef VIEWER_PANE_OBJECT
}

void Form1::AddPresent(forms::Control& control) {
    if (traits_.Has(control.Name())) Add(control);
}

void Form1::BuildMenus() {
    // The reduced edition builds its menus entirely elsewhere.
    if (traits_.edition == Edition::Reduced) return BuildReducedMenus();
    for (forms::MenuItem* item : {&failik2, &failikExplorer, &failik1, &failikInfo, &failikOpenAs})
        failik.Add(*item);
    failikOpenAs.Add(failik3);
    failikOpenAs.Add(FailikOpenAsAudioVideo);
    failikOpenAs.Add(failikOpenAsPict);
    for (forms::MenuItem* item : {&failik4, &failikDel, &failikAddAllToPlayList, &failikCopyPath, &last_file,
                                  &failikSeparator, &exit})
        failik.Add(*item);

    for (forms::MenuItem* item : {&NavigationOpenFile, &Navigation1, &navigation2}) Navigation.Add(*item);

    for (forms::MenuItem* item : {&picSlydeShow, &picInfo, &pic_full, &pic_size}) pic.Add(*item);
    // The slide-show option starts on. The picture menu starts disabled until a picture is shown.
    picSlydeShow.SetChecked(true);
    pic.SetEnabled(false);

    for (forms::MenuItem* item : {&musicDontAdd, &musicNot, &musicVolume}) Music.Add(*item);
    musicVolume.Add(musicVolumeUp);
    musicVolume.Add(musicVolumeDown);
    for (forms::MenuItem* item : {&musicAll, &musicStop, &MusicShutDown}) Music.Add(*item);
    // Both start checked: music keeps playing, hidden, on a new selection, and played files are
    // added to the playlist.
    musicDontAdd.SetChecked(true);
    musicAll.SetChecked(true);

    for (forms::MenuItem* item : {&direcOpen, &direcDel, &direcRen, &direcNew, &direcCopy}) direc.Add(*item);
    // The folder menu is hidden from the menu bar; a right-click on the folder list shows it as a
    // popup.
    direc.SetVisible(false);

    for (forms::MenuItem* item :
         {&PlayListOpen, &playlistDel, &playlistDelWComp, &PlayListPrevTrack, &PlayListNextTrack, &PlayListClear})
        PlayList.Add(*item);
    zakladki.Add(zakladkiAdd);
    zakladki.Add(zakladkiShow);
    for (forms::MenuItem* item : {&AnotherReBoot, &AnotherShutDown, &AnotherScreenShot}) Another.Add(*item);
    AnotherScreenShot.Add(AnotherScreenShotWith);
    AnotherScreenShot.Add(AnotherScreenShotWithOut);
    Info.Add(InfoSys);
    Info.Add(infoAbout);

    for (forms::MenuItem* menu : {&failik, &Navigation, &pic, &Music, &direc, &PlayList, &zakladki, &Another, &Info})
        AddMenu(*menu);
}

void Form1::Wire() {
    OnLoad = [this] { Form_Load(); };
    OnUnload = [this] { Form_Unload(); };
    OnTerminate = [this] { Form_Terminate(); };
    OnMouseMove = [this](MouseButton, int, int, int) { Form_MouseMove(); };
    exit.OnClick = [this] { exit_Click(); };
    last_file.OnClick = [this] { last_file_Click(); };
    Drive1.OnChange = [this] { Drive1_Change(); };
    Dir1.OnChange = [this] { Dir1_Change(); };
    Dir1.OnClick = [this] { Dir1_Click(); };
    Dir1.OnMouseUp = [this](MouseButton b, int, int, int) { Dir1_MouseUp(b); };
    File1.OnClick = [this] { File1_Click(); };
    File1.OnMouseUp = [this](MouseButton b, int, int, int) { File1_MouseUp(b); };
    Image1.OnMouseMove = [this](MouseButton, int, int, int) { Image1_MouseMove(); };
    // Moving the mouse over the path label, the text pane or either list hides the full-screen
    // overlay.
    for (forms::Control* c : std::initializer_list<forms::Control*>{&Label1, &RTF1, &Dir1, &File1})
        c->OnMouseMove = [this](MouseButton, int, int, int) { HideFullScreenOverlay(); };
    Command5.OnClick = [this] { Command5_Click(); };
    Timer1.OnTimer = [this] { Timer1_Timer(); };
    Timer2.OnTimer = [this] { Timer2_Timer(); };
    for (forms::MenuItem* item : {&musicDontAdd, &musicNot, &musicAll, &MusicShutDown})
        item->OnClick = [this, item] { MusicOption_Click(*item); };
    WireCommands();
    WireMedia();
    cmdRead.OnClick = [this] { cmdRead_Click(); };
    failik3.OnClick = [this] { failik3_Click(); };
    Command4.OnClick = [this] { Command4_Click(); };
    Command2.OnClick = [this] { Command2_Click(); };
    FULL.OnClick = [this] { FULL_Click(); };
    zakladkiAdd.OnClick = [this] { zakladkiAdd_Click(); };
    zakladkiShow.OnClick = [this] { zakladkiShow_Click(); };
    AnotherReBoot.OnClick = [this] { AnotherReBoot_Click(); };
    AnotherShutDown.OnClick = [this] { AnotherShutDown_Click(); };
    AnotherScreenShotWith.OnClick = [this] { AnotherScreenShotWith_Click(); };
    AnotherScreenShotWithOut.OnClick = [this] { AnotherScreenShotWithOut_Click(); };
    InfoSys.OnClick = [this] { InfoSys_Click(); };
    infoAbout.OnClick = [this] { infoAbout_Click(); };
    // Runs after every common binding, so any handler it assigns replaces the one set above.
    if (traits_.edition == Edition::Reduced) WireReduced();
}

// The settings file sits in the program folder; the file selection writes the current file, folder
// and drive there.
std::string Form1::SettingsPath() const {
    return kernel::JoinWindowsPath(services_.env.ProgramFolder(), kSettingsFileName);
}

}  // namespace viewer
