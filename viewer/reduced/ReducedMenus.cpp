// The reduced program's menu bar, one row an item, and the handlers in
// which it differs from the full program.

#include "viewer/shell/Form1.h"

namespace viewer {
namespace {

// One menu item. It is given as pointers to Form1 members, so a single constant table can reach
// the items of the form that calls BuildReducedMenus.
struct MenuRow {
    forms::MenuItem Form1::*item;
    forms::MenuItem Form1::*parent;  // null for a menu of the bar
    std::string_view caption;
    std::string_view shortcut;
};

// Each child row comes after its parent's row, and children are added in table order. This order
// is therefore the order the items appear in.
constexpr MenuRow kReducedMenus[] = {
    {&Form1::failik, nullptr, "Файл", ""},
    {&Form1::failik2, &Form1::failik, "Новый", "Ctrl+N"},
    {&Form1::failik1, &Form1::failik, "Переименовать", "Ctrl+R"},
    {&Form1::failik3, &Form1::failik, "Просмотр как текста", "Ctrl+V"},
    {&Form1::failik4, &Form1::failik, "Сохранить как...", "Ctrl+S"},
    {&Form1::failikDel, &Form1::failik, "Удалить файл", "Del"},
    {&Form1::failikInfo, &Form1::failik, "Информация по файлу", "Ctrl+I"},
    {&Form1::failikSeparator, &Form1::failik, "-", ""},
    {&Form1::exit, &Form1::failik, "Выход", "F12"},
    {&Form1::Navigation, nullptr, "Навигация", ""},
    {&Form1::Navigation1, &Form1::Navigation, "Перейти в папку...", "Ctrl+P"},
    {&Form1::navigation2, &Form1::Navigation, "Перейти по ссылке в интернете...", "Ctrl+L"},
    {&Form1::pic, nullptr, "Картинка", ""},
    {&Form1::picInfo, &Form1::pic, "Информация о картинке", "Ctrl+Y"},
    {&Form1::pic_full, &Form1::pic, "На весь экран", "Ctrl+F"},
    {&Form1::pic_size, &Form1::pic, "Изменить размер", "Ctrl+Q"},
    {&Form1::Music, nullptr, "Музыка", ""},
    {&Form1::musicAll, &Form1::Music, "Проигрывать музыку при выборе другого файла", "Ctrl+M"},
    {&Form1::musicStop, &Form1::Music, "Отключить музыку", "Ctrl+O"},
    {&Form1::Info, nullptr, "Информация", ""},
    {&Form1::InfoSys, &Form1::Info, "Система", ""},
    {&Form1::infoAbout, &Form1::Info, "О программе...", ""},
};

}  // namespace

void Form1::BuildReducedMenus() {
    std::vector<forms::MenuItem*> bar;
    for (const MenuRow& row : kReducedMenus) {
        forms::MenuItem& item = this->*row.item;
        item.SetCaption(std::string(row.caption));
        item.SetShortcut(std::string(row.shortcut));
        // Menus of the bar are only collected here. They reach AddMenu after the loop, each with
        // all its items already added.
        if (row.parent != nullptr) (this->*row.parent).Add(item);
        else bar.push_back(&item);
    }
    // The picture menu starts disabled. ReducedShowKind enables it for the Picture kind only and
    // disables it for every other kind it shows.
    pic.SetEnabled(false);
    musicAll.SetChecked(true);
    for (forms::MenuItem* menu : bar) AddMenu(*menu);
}

// Each assignment replaces whatever handler the item or form had before. Two pairs share a
// handler: picInfo uses the file-information handler with failikInfo, and Command5 uses the
// full-screen handler with FULL.
void Form1::WireReduced() {
    failik3.OnClick = [this] { ReducedViewAsText_Click(); };
    failikInfo.OnClick = [this] { ReducedFileInfo_Click(); };
    picInfo.OnClick = [this] { ReducedFileInfo_Click(); };
    musicStop.OnClick = [this] { ReducedStopMusic_Click(); };
    FULL.OnClick = [this] { ReducedFullScreen_Click(); };
    Command5.OnClick = [this] { ReducedFullScreen_Click(); };
    // A null handler leaves the item with nothing to run when it is clicked.
    InfoSys.OnClick = nullptr;  // "Система" does nothing here
    // The key codes are ignored, so any key that reaches the window calls ReducedForm_KeyDown.
    OnKeyDown = [this](int, int) { ReducedForm_KeyDown(); };
}

}  // namespace viewer
