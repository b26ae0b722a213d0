#pragma once
// The main window: every control and menu of the design at its place, and
// one handler per event. The window is built in Form1.cpp; its handlers lie
// in files by what they serve: StartUp.cpp, Browsing.cpp (the lists),
// Timers.cpp, FileSelection.cpp, and by menu or pane in viewer/files,
// viewer/media and viewer/panes.

#include "platform/forms/FileLists.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/MenuItem.h"
#include "platform/forms/OleControl.h"
#include "platform/forms/SimpleControls.h"
#include "viewer/media/PlayerEvents.h"
#include "viewer/shell/Edition.h"
#include "viewer/shell/FileKinds.h"
#include "viewer/shell/ShellServices.h"

#include <memory>

namespace viewer {

namespace forms = platform::forms;
namespace panes = platform::panes;

// Texts the user sees.
inline constexpr std::string_view kSettingsError =
    "Ошибка! Может быть невозможно создать файл настроек (нет доступа)? Или пути к файлам записаны неверно?";
inline constexpr std::string_view kSettingsFileName = "setting.ini";
inline constexpr std::string_view kBackgroundFileName = "bg.jpg";
// The media player's side when it shows, and the overlay button's side
// when it waits for the mouse, in pixels.
inline constexpr int kPlayerSize = 500;
inline constexpr int kOverlaySize = 65;
inline constexpr std::string_view kResolutionPrefix = "Разрешение картинки: ";


class Application;
class zakladkiFrm;
enum class ReducedKind;

class Form1 : public forms::Form {
public:
    explicit Form1(Application& app);
    ~Form1() override;

    // Left column.
    forms::Label Label3{"Label3"}, Label2{"Label2"};
    forms::DriveListBox Drive1;
    forms::Label Label8{"Label8"};
    forms::DirListBox Dir1;
    forms::CommandButton FULL{"FULL"}, Command4{"Command4"}, Command2{"Command2"}, cmdRead{"cmdRead"};
    forms::CommandButton Command3{"Command3"}, Command7{"Command7"};
    forms::FileListBox File1;
    // Lines above the panes.
    forms::Label Label1{"Label1"}, Label6{"Label6"}, Label7{"Label7"};
    // Panes, and the components without a face (Win1, CD1).
    forms::ImageBox Image1{"Image1"};
#define VIEWER_PANE_CONTROL(name, progId, stem) forms::OleControl<panes::I##stem> name{#name, progId};
    VIEWER_PANE_TABLE(VIEWER_PANE_CONTROL)
#undef VIEWER_PANE_CONTROL
    forms::CommandButton Command5{"Command5"};
    // Resize tool.
    forms::PictureBox Picture1{"Picture1"};
    forms::Label Label4{"Label4"}, Label5{"Label5"};
    forms::TextBox Text1{"Text1"}, Text2{"Text2"};
    forms::CommandButton Command1{"Command1"}, Command6{"Command6"}, Command8{"Command8"};
    // Playlist.
    forms::ListBox List1{"List1"};
    forms::CommandButton LSTcLear{"LSTcLear"}, LstDel{"LstDel"}, LstNext{"LstNext"}, LstPrev{"LstPrev"};
    // Controls without a face.
    forms::Timer Timer1{"Timer1"}, Timer2{"Timer2"};
    // The capture picture of the screenshots, never shown.
    forms::PictureBox ScreenShot{"ScreenShot"};

    // Menus, left to right, each followed by its items.
    forms::MenuItem failik{"failik", "Файл"};
    forms::MenuItem failik2{"failik2", "Создать новый файл", "Ctrl+N"};
    forms::MenuItem failikExplorer{"failikExplorer", "Открыть через проводник", "Ctrl+E"};
    forms::MenuItem failik1{"failik1", "Переименовать файл", "Ctrl+R"};
    forms::MenuItem failikInfo{"failikInfo", "Информация по файлу", "Ctrl+I"};
    forms::MenuItem failikOpenAs{"failikOpenAs", "Просмотреть как..."};
    forms::MenuItem failik3{"failik3", "Текст"};
    forms::MenuItem FailikOpenAsAudioVideo{"FailikOpenAsAudioVideo", "Аудио-Видео файл"};
    forms::MenuItem failikOpenAsPict{"failikOpenAsPict", "Картинку"};
    forms::MenuItem failik4{"failik4", "Сохранить как...", "Ctrl+S"};
    forms::MenuItem failikDel{"failikDel", "Удалить файл", "Shift+Del"};
    forms::MenuItem failikAddAllToPlayList{"failikAddAllToPlayList",
                                           "Добавить все аудио/видео файлы из папки в плейлист"};
    forms::MenuItem failikCopyPath{"failikCopyPath", "Копировать адрес файла", "Shift+Ctrl+F2"};
    forms::MenuItem last_file{"last_file", "Последний открытый файл", "Shift+Ctrl+F7"};
    forms::MenuItem failikSeparator{"failikSeparator", "-"};
    forms::MenuItem exit{"exit", "Выход из программы", "F12"};

    forms::MenuItem Navigation{"Navigation", "Навигация"};
    forms::MenuItem NavigationOpenFile{"NavigationOpenFile", "Открыть файл", "Shift+F1"};
    forms::MenuItem Navigation1{"Navigation1", "Перейти в папку...", "Ctrl+P"};
    forms::MenuItem navigation2{"navigation2", "Перейти по ссылке в интернете...", "Ctrl+L"};

    forms::MenuItem pic{"pic", "Картинка"};
    forms::MenuItem picSlydeShow{"picSlydeShow", "При полном экране включать слайдшоу"};
    forms::MenuItem picInfo{"picInfo", "Информация о картинке", "Ctrl+Y"};
    forms::MenuItem pic_full{"pic_full", "На весь экран", "Ctrl+F"};
    forms::MenuItem pic_size{"pic_size", "Изменить размер", "Ctrl+Q"};

    forms::MenuItem Music{"Music", "Музыка"};
    forms::MenuItem musicDontAdd{"musicDontAdd", "Добавлять воспроизводимую музыку в плейлист"};
    forms::MenuItem musicNot{"musicNot", "Не включать музыку"};
    forms::MenuItem musicVolume{"musicVolume", "Громкость"};
    forms::MenuItem musicVolumeUp{"musicVolumeUp", "Выше"};
    forms::MenuItem musicVolumeDown{"musicVolumeDown", "Ниже"};
    forms::MenuItem musicAll{"musicAll", "Проигрывать музыку при выборе другого файла", "Ctrl+M"};
    forms::MenuItem musicStop{"musicStop", "Отключить музыку", "Ctrl+O"};
    forms::MenuItem MusicShutDown{"MusicShutDown", "Выключить компьютер после завершения плейлиста"};

    forms::MenuItem direc{"direc", "Папка"};
    forms::MenuItem direcOpen{"direcOpen", "Открыть в проводнике"};
    forms::MenuItem direcDel{"direcDel", "Удалить папку"};
    forms::MenuItem direcRen{"direcRen", "Переименовать папку"};
    forms::MenuItem direcNew{"direcNew", "Новая папка"};
    forms::MenuItem direcCopy{"direcCopy", "Копировать адрес папки"};

    forms::MenuItem PlayList{"PlayList", "PlayList"};
    forms::MenuItem PlayListOpen{"PlayListOpen", "Открыть выделенную дорожку", "Ctrl+A"};
    forms::MenuItem playlistDel{"playlistDel", "Удалить из плейлиста"};
    forms::MenuItem playlistDelWComp{"playlistDelWComp", "Удалить дорожку с компьютера"};
    forms::MenuItem PlayListPrevTrack{"PlayListPrevTrack", "Предыдущая дорожка", "Ctrl+Z"};
    forms::MenuItem PlayListNextTrack{"PlayListNextTrack", "Следующая дорожка", "Ctrl+X"};
    forms::MenuItem PlayListClear{"PlayListClear", "Очистить плейлист", "Ctrl+C"};

    forms::MenuItem zakladki{"zakladki", "Закладки"};
    forms::MenuItem zakladkiAdd{"zakladkiAdd", "Добавить папку в закладку"};
    forms::MenuItem zakladkiShow{"zakladkiShow", "Список закладок"};

    forms::MenuItem Another{"Another", "Дополнительно"};
    forms::MenuItem AnotherReBoot{"AnotherReBoot", "Перезагрузить компьютер"};
    forms::MenuItem AnotherShutDown{"AnotherShutDown", "Выключить компьютер"};
    forms::MenuItem AnotherScreenShot{"AnotherScreenShot", "Сфотографировать экран"};
    forms::MenuItem AnotherScreenShotWith{"AnotherScreenShotWith", "Скриншот с Вьювером"};
    forms::MenuItem AnotherScreenShotWithOut{"AnotherScreenShotWithOut", "Без Вьювера", "Ctrl+Ins"};

    forms::MenuItem Info{"Info", "Информация"};
    forms::MenuItem InfoSys{"InfoSys", "Пара слов о Windows"};
    forms::MenuItem infoAbout{"infoAbout", "О программе..."};

    // The path of the picture last shown, which the full-screen picture
    // window shows.
    const std::string& CurrentPicturePath() const { return currentPicturePath_; }

    // Event handlers, one per event, named after control and event.
    void Form_Load();
    void Form_Unload();
    void Form_Terminate();
    void Form_MouseMove();
    void exit_Click();
    void last_file_Click();
    void Drive1_Change();
    void Dir1_Change();
    void Dir1_Click();
    void Dir1_MouseUp(forms::MouseButton button);
    void File1_Click();
    void File1_MouseUp(forms::MouseButton button);
    void Image1_MouseMove();
    void HideFullScreenOverlay();  // mouse move over Label1, RTF1, Dir1, File1
    void Command5_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void MusicOption_Click(forms::MenuItem& item);
    // Playback and playlist; the buttons under the playlist and the items of
    // the "PlayList" menu run the same operations (viewer/media).
    void List1_DblClick();
    void List1_MouseUp(forms::MouseButton button);
    void musicStop_Click();
    void FailikOpenAsAudioVideo_Click();
    void failikAddAllToPlayList_Click();
    void MM1_DoubleClick();

    // File commands (viewer/files/FileCommands.cpp).
    void failik2_Click();
    void failik1_Click();
    void Command7_Click();
    void failik4_Click();
    void failikDel_Click();
    void Command3_Click();
    void failikInfo_Click();
    void failikExplorer_Click();
    void failikCopyPath_Click();
    // Folder commands and navigation (viewer/files/FolderCommands.cpp,
    // viewer/files/Navigation.cpp).
    void direcOpen_Click();
    void direcDel_Click();
    void direcRen_Click();
    void direcNew_Click();
    void direcCopy_Click();
    void NavigationOpenFile_Click();
    void Navigation1_Click();
    void navigation2_Click();
    // Picture tools (viewer/panes/PictureTools.cpp).
    void failikOpenAsPict_Click();
    void picInfo_Click();
    void picSlydeShow_Click();
    void pic_full_Click();
    void Image1_DblClick();
    void pic_size_Click();
    void Command1_Click();
    void Command8_Click();
    void Command6_Click();
    // Opens the full-screen picture window with the folder's pictures as a
    // slide show: what the full-screen button does while a picture shows.
    void OpenPictureSlideShow();
    // Document panes.
    void cmdRead_Click();
    void failik3_Click();
    void Command4_Click();
    void Command2_Click();
    void FULL_Click();
    void zakladkiAdd_Click();
    void zakladkiShow_Click();
    void AnotherReBoot_Click();
    void AnotherShutDown_Click();
    void AnotherScreenShotWith_Click();
    void AnotherScreenShotWithOut_Click();
    void InfoSys_Click();
    void infoAbout_Click();

    // Shuts the computer down without a question; the playlist's option
    // runs it too.
    void ShutDownComputer();
    // The last screenshot, empty before the first and after a failed grab.
    const std::optional<platform::ui::Bitmap>& ScreenShotPicture() const { return screenShotPicture_; }

private:
    // Parts of the handlers that other commands share.
    void RestoreLastFile();
    void FileSelection();
    // False when the picture file could not be loaded.
    bool PicturePresentation(const std::string& path);
    // Parts of the file and picture commands.
    void RenameFile();
    void DeleteFile();
    void LeaveResizeTool();
    void ShowFullImage();
    // "windir\explorer.exe " and a path, started without waiting.
    bool OpenInShell(const std::string& path);
    void WireCommands();
    // A message box with an OK button and the program's title.
    void Tell(std::string text);
    // Hides every pane and pane button, disables the picture menu.
    void ResetPanes();
    // The music rule of a new selection: playback goes on hidden when every
    // file keeps the music, else the player is emptied.
    bool KeepOrStopMusic();
    std::string SettingsPath() const;
    // Playback and playlist operations, and the status tick's playback steps.
    void WireMedia();
    void PlaySelectedLine();
    void OpenSelectedLine();
    void NextTrack();
    void PreviousTrack();
    void RemoveSelectedLine();
    void EmptyPlaylist();
    void DeleteSelectedTrack();
    void StepVolume(int by);
    void PlaybackTick();
    // Shows the selected file's bytes as text in the text pane.
    void ViewAsText();
    // The bookmarks window, created on first use.
    zakladkiFrm& Bookmarks();
    // Screenshot steps from clearing the capture picture to the clipboard.
    void TakeScreenShot();
    void Wait(int milliseconds);
    // A message box with an OK button and the program's title.
    void Message(std::string_view text);

    void Layout();
    void AddPresent(forms::Control& control);  // unless the program lacks it
    void BuildMenus();
    void Wire();
    // The reduced program's menus, handlers and file selection.
    void BuildReducedMenus();
    void WireReduced();
    void ReducedFileSelection();
    void ReducedShowKind(ReducedKind kind, const std::string& path);
    void ReducedFullScreen_Click();
    void ReducedViewAsText_Click();
    void ReducedFileInfo_Click();
    void ReducedStopMusic_Click();
    void ReducedForm_KeyDown();
    // Loads a secondary window and shows it; false when the program has none
    // of that name.
    bool LoadAndShow(std::string_view name);
    bool CopyComponents();
    void EndProgram();
    void SettingsError();
    void ShowKind(FileKind kind);
    void RewritePathLabel(bool upperInRoot);

    Application& app_;
    const ShellServices& services_;
    const EditionTraits& traits_;
    bool ended_ = false;

    // Window state kept between handlers.
    std::string resolutionText_;       // what Label7 shows for a picture
    std::string sizeText_;             // the size text of the last selection
    std::string pictureWidthText_;     // natural size of the last picture loaded
    std::string pictureHeightText_;
    float resizeWidth_ = 0, resizeHeight_ = 0;  // last numbers read from Text1, Text2
    std::string currentPicturePath_;
    std::unique_ptr<media::PlayerEvents> mm1Events_;
    bool timer2Fired_ = false;         // set by Timer2's tick, read by the playlist's status tick
    std::optional<platform::ui::Bitmap> screenShotPicture_;  // what ScreenShot holds
};

}  // namespace viewer
