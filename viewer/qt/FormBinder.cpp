#include "viewer/qt/FormBinder.h"
#include "viewer/qt/FolderReadAhead.h"
#include "platform/qtwindow/VirtualKeys.h"
#include "viewer/qt/ListFiller.h"
#include "viewer/qt/PictureView.h"

#include "platform/ui/PictureLoader.h"
#include "platform/ui/WmfRenderer.h"

#include "platform/forms/FileLists.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/MenuItem.h"
#include "platform/forms/OleControl.h"
#include "platform/forms/SimpleControls.h"
#include "platform/ui/PictureDrawing.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QCursor>
#include <QFontInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include <tuple>

namespace viewer::qt {

namespace forms = platform::forms;
using forms::Property;

namespace {

// The client area: black, with the window's background picture drawn at its
// top-left corner at its own size.
class ClientSurface final : public QWidget {
public:
    using QWidget::QWidget;
    void SetBackground(QPixmap picture) {
        background_ = std::move(picture);
        update();
    }
    const QPixmap& Background() const { return background_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        if (!background_.isNull()) painter.drawPixmap(0, 0, background_);
    }

private:
    QPixmap background_;
};

QColor ToQColor(std::int64_t color) {
    if (color == forms::kSystemWindowFrame) return QColor(Qt::black);  // the window-frame colour of the system
    if (color == forms::kSystemInactiveBorder) return QColor(0xD4, 0xD0, 0xC8);  // the classic light grey
    if (color < 0) return {};
    return QColor(static_cast<int>((color >> 16) & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>(color & 0xFF));
}

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QPixmap LoadPicture(const platform::IFileSystem& fs, const std::string& windowsPath) {
    return QPixmap::fromImage(ReadPicture(fs, windowsPath));
}

// A drawing box's drawing: a white canvas of the box's size with the
// picture stretched to its rectangle. The picture is decoded straight at
// the rectangle's size when that is within the drawing limits (the JPEG
// reader then decodes only the pixels drawn), else at its own size and
// scaled by the painter. A canvas beyond the drawing limits stays empty
// rather than asking for gigabytes.
QPixmap DrawPainting(const platform::IFileSystem& fs, const forms::Painting& drawing, int width, int height) {
    if (width <= 0 || height <= 0 || width > platform::ui::kLargestCanvasSide ||
        height > platform::ui::kLargestCanvasSide ||
        static_cast<long long>(width) * height > platform::ui::kLargestCanvasPixels)
        return {};
    QPixmap canvas(width, height);
    canvas.fill(Qt::white);
    const bool atDrawnSize = drawing.width > 0 && drawing.height > 0 &&
                             drawing.width <= platform::ui::kLargestCanvasSide &&
                             drawing.height <= platform::ui::kLargestCanvasSide &&
                             static_cast<long long>(drawing.width) * drawing.height <= platform::ui::kLargestCanvasPixels;
    const QPixmap picture = QPixmap::fromImage(ReadPicture(
        fs, drawing.picture.path, atDrawnSize ? QSize(drawing.width, drawing.height) : QSize()));
    if (!picture.isNull()) {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(drawing.left, drawing.top, drawing.width, drawing.height), picture);
    }
    return canvas;
}

forms::MouseButton ToButton(Qt::MouseButtons buttons) {
    if (buttons & Qt::RightButton) return forms::MouseButton::Right;
    if (buttons & Qt::MiddleButton) return forms::MouseButton::Middle;
    return forms::MouseButton::Left;
}

// Shift 1, Ctrl 2, Alt 4, as the form's mouse and key events count them.
int ToShift(Qt::KeyboardModifiers modifiers) {
    return ((modifiers & Qt::ShiftModifier) ? 1 : 0) | ((modifiers & Qt::ControlModifier) ? 2 : 0) |
           ((modifiers & Qt::AltModifier) ? 4 : 0);
}

// The text a folder list shows for its entries: the way down from the root,
// then the subfolders of the open folder, each indented one step deeper.
void FillDirList(QListWidget& list, const forms::DirListBox& dir) {
    const QIcon open = list.style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = list.style()->standardIcon(QStyle::SP_DirClosedIcon);
    list.clear();
    const int first = dir.FirstIndex();
    for (int index = first; index < dir.ListCount(); ++index) {
        const int depth = index < 0 ? index - first : -first;
        auto* item = new QListWidgetItem(index < 0 ? open : closed,
                                         QString(depth * 2, QLatin1Char(' ')) + Q(dir.EntryText(index).value_or("")));
        list.addItem(item);
    }
}

}  // namespace

QFont ToQFont(const forms::Font& font) {
    // The design's fonts may be missing here, and finding a stand-in costs a
    // search of the installed fonts: each font is resolved once and later
    // widgets and measurements share it. Kept for the whole process, so no
    // font outlives the application object at exit.
    using Key = std::tuple<std::string, double, bool, bool>;
    static auto* resolved = new std::map<Key, QFont>;
    const Key key{font.name, font.size, font.bold, font.italic};
    if (auto it = resolved->find(key); it != resolved->end()) return it->second;
    QFont f(Q(font.name));
    f.setPointSizeF(font.size > 0 ? font.size : 8.25);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    (void)QFontInfo(f).family();  // the stand-in is found now, once
    resolved->emplace(key, f);
    return f;
}

QKeySequence ToKeySequence(std::string_view shortcut) {
    // Windows menus write "Del" and "Ins"; Qt wants the keys' full names.
    QStringList parts = Q(shortcut).split(QLatin1Char('+'), Qt::SkipEmptyParts);
    for (QString& part : parts) {
        if (part == QLatin1String("Del")) part = QStringLiteral("Delete");
        else if (part == QLatin1String("Ins")) part = QStringLiteral("Insert");
    }
    return QKeySequence::fromString(parts.join(QLatin1Char('+')), QKeySequence::PortableText);
}

// What the binder keeps for one control.
struct FormBinder::Binding {
    forms::Control& control;
    QPointer<QWidget> widget;
    QPointer<QTimer> timer;
    // Copies the properties of the control's own kind into its widget; the
    // place, visibility and enabled state are common to all.
    std::function<void(Property)> sync{};
    // Whether the design's background colour applies to the widget.
    bool hasBackground = false;
    // A press that changed a list's current line: its click is already raised.
    bool pressChangedRow = false;
};

FormBinder::FormBinder(forms::Form& form, QMainWindow& window, const platform::IFileSystem& fs,
                       PaneWidgets paneWidgets, int unitsPerPixel)
    : form_(form),
      window_(window),
      fs_(fs),
      paneWidgets_(std::move(paneWidgets)),
      unitsPerPixel_(unitsPerPixel < 1 ? 1 : unitsPerPixel) {
    scroll_ = new QScrollArea(&window_);
    scroll_->setObjectName("ClientScroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* client = new ClientSurface;
    client_ = client;
    client_->setObjectName(Q(form_.Name()));
    QPalette palette = client_->palette();
    palette.setColor(QPalette::Window, ToQColor(form_.backColor));
    client_->setPalette(palette);
    client_->setMouseTracking(true);
    // The window takes keys, so that a key pressed anywhere reaches it.
    client_->setFocusPolicy(Qt::StrongFocus);
    scroll_->setWidget(client_);
    scroll_->setWidgetResizable(false);
    // A borderless window is a full-screen picture, never scrolled.
    if (form_.borderless) {
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    scroll_->installEventFilter(this);
    scroll_->setPalette(palette);
    scroll_->setAutoFillBackground(true);
    window_.setCentralWidget(scroll_);
    Watch(client_, form_);

    for (forms::Control* control : form_.Controls()) {
        if (dynamic_cast<forms::MenuItem*>(control) != nullptr) continue;
        BindControl(*control);
    }
    BindMenus();
    UpdateClientSize();

    subscriptions_.emplace_back(&form_, form_.Subscribe([this](forms::Control&, Property p) { SyncForm(p); }));
    form_.OnPopupMenu = [this](forms::MenuItem& menu) {
        auto it = menus_.find(&menu);
        if (it == menus_.end() || !it->second) return;
        lastPopup_ = it->second;
        it->second->popup(QCursor::pos());
    };
    window_.installEventFilter(this);
    for (Property p : {Property::Caption, Property::Picture, Property::Enabled}) SyncForm(p);
    PlaceWindow();
}

void FormBinder::PlaceWindow() {
    // A form with a size of its own opens at that size of client area.
    if (form_.Width() > 0 && form_.Height() > 0) {
        window_.resize(Pixels(form_.Width()), Pixels(form_.Height()) +
                                                    (form_.MenuBar().empty() ? 0 : window_.menuBar()->sizeHint().height()));
    }
    if (form_.fixedDialog) {
        window_.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        window_.setFixedSize(window_.size());
    }
    if (form_.centered) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window_.frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window_.move(frame.topLeft());
        }
    }
}

FormBinder::~FormBinder() { Detach(); }

void FormBinder::Detach() {
    if (detached_) return;
    detached_ = true;
    for (auto& [control, id] : subscriptions_) control->Unsubscribe(id);
    subscriptions_.clear();
    form_.OnPopupMenu = nullptr;
    for (auto& b : bindings_) {
        if (b->timer) b->timer->stop();
    }
    for (auto& [object, control] : watched_) object->removeEventFilter(this);
    watched_.clear();
    window_.removeEventFilter(this);
    scroll_->removeEventFilter(this);
    // Menu items and buttons no longer reach the form.
    for (auto& [item, action] : actions_) {
        if (action) action->disconnect(this);
    }
    for (auto& b : bindings_) {
        if (b->widget) b->widget->disconnect(this);
    }
}

void FormBinder::Watch(QObject* object, forms::Control& control) {
    watched_[object] = &control;
    object->installEventFilter(this);
}

// Every control kind once: the widget that shows it, the widget's signals
// turned into the control's events, and what of the control the widget shows.
void FormBinder::BindControl(forms::Control& control) {
    auto binding = std::make_unique<Binding>(Binding{control, nullptr, nullptr});
    Binding& b = *binding;
    QWidget* widget = nullptr;
    QWidget* eventSource = nullptr;  // where mouse events arrive, if not the widget

    if (auto* timer = dynamic_cast<forms::Timer*>(&control)) {
        b.timer = new QTimer(this);
        b.timer->setObjectName(Q(control.Name()));
        connect(b.timer, &QTimer::timeout, this, [timer] { timer->Tick(); });
        b.sync = [&b, timer](Property p) {
            if (p != Property::Enabled && p != Property::Interval) return;
            b.timer->setInterval(timer->Interval());
            if (timer->Enabled() && timer->Interval() > 0) b.timer->start();
            else b.timer->stop();
        };
    } else if (auto* label = dynamic_cast<forms::Label*>(&control)) {
        auto* w = new QLabel(client_);
        w->setAutoFillBackground(!label->transparent);
        // An opaque label shows its own background colour (the resize tool's
        // "Ширина:" and "Высота:" stand on the black window), and its border.
        b.hasBackground = !label->transparent;
        if (label->border) w->setFrameShape(QFrame::Box);
        b.sync = [w, label](Property p) {
            if (p != Property::Caption) return;
            w->setText(Q(label->Caption()));
            const Qt::Alignment h = label->alignment == forms::Alignment::Center  ? Qt::AlignHCenter
                                    : label->alignment == forms::Alignment::Right ? Qt::AlignRight
                                                                                  : Qt::AlignLeft;
            w->setAlignment(h | Qt::AlignTop);
        };
        widget = w;
    } else if (auto* button = dynamic_cast<forms::CommandButton*>(&control)) {
        auto* w = new QPushButton(client_);
        connect(w, &QPushButton::clicked, this, [button] { button->RaiseClick(); });
        // The window's default and cancel buttons answer Enter and Escape.
        for (auto [wanted, key] : {std::pair{button->isDefault, Qt::Key_Return}, std::pair{button->isCancel, Qt::Key_Escape}}) {
            if (!wanted) continue;
            auto* shortcut = new QShortcut(QKeySequence(key), &window_);
            connect(shortcut, &QShortcut::activated, this, [button] { button->RaiseClick(); });
        }
        w->setDefault(button->isDefault);
        b.sync = [w, button](Property p) {
            if (p == Property::Caption) w->setText(Q(button->Caption()));
        };
        widget = w;
    } else if (auto* text = dynamic_cast<forms::TextBox*>(&control)) {
        auto* w = new QLineEdit(client_);
        connect(w, &QLineEdit::textEdited, this, [text](const QString& s) { text->SetText(s.toStdString()); });
        b.sync = [w, text](Property p) {
            if (p == Property::Text && w->text() != Q(text->Text())) w->setText(Q(text->Text()));
        };
        b.hasBackground = true;
        widget = w;
    } else if (auto* drive = dynamic_cast<forms::DriveListBox*>(&control)) {
        auto* w = new QComboBox(client_);
        // Choosing an entry changes the drive, which raises the change event.
        // The folder lists of the window follow the drive: the folder they
        // go to is read on a worker while the window keeps painting.
        connect(w, &QComboBox::activated, this, [this, drive](int index) {
            std::optional<std::string> entry = drive->List(index);
            if (!entry) return;
            std::vector<forms::DirListBox*> dirs;
            for (forms::Control* control : form_.Controls()) {
                if (auto* dir = dynamic_cast<forms::DirListBox*>(control)) dirs.push_back(dir);
            }
            ChangeDrive(*drive, dirs, *entry);
        });
        b.sync = [w, drive](Property p) {
            const QSignalBlocker quiet(w);
            if (p == Property::List) {
                w->clear();
                for (int i = 0; i < drive->ListCount(); ++i) w->addItem(Q(drive->List(i).value_or("")));
            }
            if (p == Property::List || p == Property::ListIndex || p == Property::Drive)
                w->setCurrentIndex(drive->ListIndex());
        };
        b.hasBackground = true;
        widget = w;
    } else if (auto* dir = dynamic_cast<forms::DirListBox*>(&control)) {
        auto* w = new QListWidget(client_);
        // A click selects a line (the click event); a double click or Enter
        // opens the folder, which changes the path.
        connect(w, &QListWidget::currentRowChanged, this, [dir, &b](int row) {
            b.pressChangedRow = true;
            const int index = row + dir->FirstIndex();
            if (index < dir->FirstIndex() || index >= dir->ListCount()) return;
            dir->SetListIndex(index);
            dir->RaiseClick();
        });
        connect(w, &QListWidget::itemDoubleClicked, this,
                [dir, w] { ChangeFolder(*dir, dir->List(w->currentRow() + dir->FirstIndex()).value_or("")); });
        b.sync = [w, dir](Property p) {
            const QSignalBlocker quiet(w);
            // A new path always comes with a new list.
            if (p == Property::List) FillDirList(*w, *dir);
            if (p == Property::List || p == Property::ListIndex) w->setCurrentRow(dir->ListIndex() - dir->FirstIndex());
        };
        b.hasBackground = true;
        widget = w;
        eventSource = w->viewport();
    } else if (auto* files = dynamic_cast<forms::FileListBox*>(&control)) {
        auto* w = BindLines(b, [files](int row) {
            if (row < -1 || row >= files->ListCount()) return;
            files->SetListIndex(row);
            files->RaiseClick();
        });
        // Every line is as high as the next, so the view measures none of
        // them; a folder of many thousands of files fills in behind.
        w->setUniformItemSizes(true);
        auto* filler = new ListFiller(*w, [files](int i) { return files->List(i); });
        b.sync = [filler, files](Property p) {
            if (p == Property::List) filler->Restart(files->ListCount());
            if (p == Property::List || p == Property::ListIndex) filler->SetCurrentRow(files->ListIndex());
        };
        widget = w;
        eventSource = w->viewport();
    } else if (auto* lines = dynamic_cast<forms::ListBox*>(&control)) {
        auto* w = BindLines(b, [lines](int row) {
            if (row >= -1 && row < lines->ListCount() && lines->SetListIndex(row)) lines->RaiseClick();
        });
        b.sync = [w, lines](Property p) {
            const QSignalBlocker quiet(w);
            if (p == Property::List) {
                QStringList texts;
                for (const std::string& line : lines->Items()) texts.push_back(Q(line));
                w->clear();
                w->addItems(texts);
            }
            if (p == Property::List || p == Property::ListIndex) w->setCurrentRow(lines->ListIndex());
        };
        widget = w;
        eventSource = w->viewport();
    } else if (auto* image = dynamic_cast<forms::ImageBox*>(&control)) {
        auto* w = new PictureView(fs_, client_);
        b.sync = [w, image](Property p) {
            if (p == Property::Picture) {
                const auto& picture = image->Picture();
                w->SetPicture(picture ? picture->path : std::string(),
                              picture ? QSize(picture->width, picture->height) : QSize());
            }
            if (p == Property::Stretch) w->SetStretch(image->Stretch());
        };
        widget = w;
    } else if (auto* picture = dynamic_cast<forms::PictureBox*>(&control)) {
        auto* w = new QLabel(client_);
        w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        b.sync = [this, w, picture](Property p) {
            if (p != Property::Picture) return;
            if (const std::optional<forms::Painting>& drawing = picture->Drawing()) {
                w->setPixmap(DrawPainting(fs_, *drawing, picture->Width(), picture->Height()));
            } else {
                w->setPixmap(picture->Picture() ? LoadPicture(fs_, picture->Picture()->path) : QPixmap());
            }
        };
        widget = w;
    } else if (dynamic_cast<forms::OleControlBase*>(&control) != nullptr) {
        widget = paneWidgets_ ? paneWidgets_(control.Name()) : nullptr;
        if (widget != nullptr) {
            widget->setParent(client_);
            if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) eventSource = area->viewport();
        } else if (control.Visible() || control.Width() > 0) {
            // A component without a face of its own here.
            auto* w = new QLabel(Q(control.Name()) + QString::fromUtf8(": пока недоступно"), client_);
            w->setAlignment(Qt::AlignCenter);
            widget = w;
        }
    }

    if (widget != nullptr) {
        b.widget = widget;
        widget->setObjectName(Q(control.Name()));
        widget->setFont(ToQFont(control.font));
        QPalette palette = widget->palette();
        if (QColor fore = ToQColor(control.foreColor); fore.isValid()) {
            palette.setColor(QPalette::WindowText, fore);
            palette.setColor(QPalette::Text, fore);
            palette.setColor(QPalette::ButtonText, fore);
        }
        if (QColor back = ToQColor(control.backColor); b.hasBackground && back.isValid()) {
            palette.setColor(QPalette::Base, back);
            palette.setColor(QPalette::Button, back);
            palette.setColor(QPalette::Window, back);
        }
        widget->setPalette(palette);
        widget->setMouseTracking(true);
        // A mouse event belongs to the control under the mouse alone, not
        // also to the window behind it.
        widget->setAttribute(Qt::WA_NoMousePropagation);
        Watch(widget, control);
        if (eventSource != nullptr) {
            eventSource->setMouseTracking(true);
            Watch(eventSource, control);
        }
    }

    bindings_.push_back(std::move(binding));
    byName_[control.Name()] = &b;
    subscriptions_.emplace_back(&control, control.Subscribe([this, &b](forms::Control&, Property p) { Sync(b, p); }));
    // Everything once, so the widget starts as the control is.
    for (Property p : {Property::List, Property::ListIndex, Property::Caption, Property::Text, Property::Picture,
                       Property::Stretch, Property::Interval, Property::Enabled, Property::Visible, Property::Left})
        Sync(b, p);
}

QListWidget* FormBinder::BindLines(Binding& b, std::function<void(int row)> select) {
    auto* w = new QListWidget(client_);
    // Selecting a line, by mouse or keys, is the list's click; clicking the
    // line already selected clicks again.
    connect(w, &QListWidget::currentRowChanged, this, [&b, select](int row) {
        b.pressChangedRow = true;
        select(row);
    });
    forms::Control& control = b.control;
    connect(w, &QListWidget::itemClicked, this, [&control, &b] {
        if (!b.pressChangedRow) control.RaiseClick();
    });
    connect(w, &QListWidget::itemDoubleClicked, this, [&control] { control.RaiseDblClick(); });
    b.hasBackground = true;
    return w;
}

void FormBinder::Sync(Binding& b, Property property) {
    forms::Control& c = b.control;
    if (b.timer) {
        b.sync(property);
        return;
    }
    QWidget* w = b.widget;
    if (w == nullptr) return;
    switch (property) {
    case Property::Visible: w->setVisible(c.Visible()); return;
    case Property::Enabled: w->setEnabled(c.Enabled()); return;
    case Property::Left:
    case Property::Top:
    case Property::Width:
    case Property::Height:
        w->setGeometry(Pixels(c.Left()), Pixels(c.Top()), Pixels(c.Width()), Pixels(c.Height()));
        UpdateClientSize();
        return;
    default:
        if (b.sync) b.sync(property);
        return;
    }
}

void FormBinder::SyncForm(Property property) {
    if (property == Property::Caption) {
        window_.setWindowTitle(Q(form_.Caption()));
    } else if (property == Property::Picture) {
        static_cast<ClientSurface*>(client_)->SetBackground(LoadPicture(fs_, form_.Picture()));
    } else if (property == Property::Refresh) {
        client_->update();
    } else if (property == Property::Enabled) {
        window_.setEnabled(form_.Enabled());
    } else if (property == Property::WindowState) {
        switch (form_.State()) {
        case forms::WindowState::Normal: window_.setWindowState(Qt::WindowNoState); break;
        case forms::WindowState::Minimized: window_.setWindowState(Qt::WindowMinimized); break;
        case forms::WindowState::Maximized: window_.setWindowState(Qt::WindowMaximized); break;
        }
    }
}

void FormBinder::UpdateClientSize() {
    // The client area holds every control; on a smaller screen it scrolls.
    // It covers at least the window, so that the window's own clicks and
    // moves reach it everywhere.
    QRect bounds(0, 0, 1, 1);
    for (auto& b : bindings_) {
        forms::Control& c = b->control;
        if (b->widget)
            bounds = bounds.united(QRect(Pixels(c.Left()), Pixels(c.Top()), std::max(Pixels(c.Width()), 1),
                                         std::max(Pixels(c.Height()), 1)));
    }
    const QSize view = scroll_->maximumViewportSize();
    client_->resize(std::max(bounds.right() + 1, view.width()), std::max(bounds.bottom() + 1, view.height()));
}

// Menus

void FormBinder::BindMenus() {
    // A window without menus has no menu bar, not even an empty one.
    if (form_.MenuBar().empty()) return;
    QMenuBar* bar = window_.menuBar();
    for (forms::MenuItem* menu : form_.MenuBar()) {
        QMenu* m = bar->addMenu(Q(menu->Caption()));
        m->setObjectName(Q(menu->Name()));
        menus_[menu] = m;
        actions_[menu] = m->menuAction();
        for (forms::MenuItem* item : menu->Items()) BindMenuItem(*item, m);
        subscriptions_.emplace_back(menu, menu->Subscribe([this, menu](forms::Control&, Property) {
            SyncMenuItem(*menu);
        }));
        SyncMenuItem(*menu);
    }
}

void FormBinder::BindMenuItem(forms::MenuItem& item, QMenu* into) {
    QAction* action = nullptr;
    if (!item.Items().empty()) {
        QMenu* sub = into->addMenu(Q(item.Caption()));
        sub->setObjectName(Q(item.Name()));
        menus_[&item] = sub;
        action = sub->menuAction();
        for (forms::MenuItem* child : item.Items()) BindMenuItem(*child, sub);
    } else if (item.IsSeparator()) {
        action = into->addSeparator();
    } else {
        action = into->addAction(Q(item.Caption()));
        action->setShortcut(ToKeySequence(item.Shortcut()));
        // Shortcuts work while the menu is closed, as in any menu bar.
        action->setShortcutContext(Qt::WindowShortcut);
        window_.addAction(action);
        connect(action, &QAction::triggered, this, [&item] { item.RaiseClick(); });
    }
    action->setObjectName(Q(item.Name()));
    actions_[&item] = action;
    subscriptions_.emplace_back(&item, item.Subscribe([this, &item](forms::Control&, Property) {
        SyncMenuItem(item);
    }));
    SyncMenuItem(item);
}

void FormBinder::SyncMenuItem(forms::MenuItem& item) {
    auto it = actions_.find(&item);
    if (it == actions_.end() || !it->second) return;
    QAction* action = it->second;
    if (!item.IsSeparator()) action->setText(Q(item.Caption()));
    // A check mark shows only while the item is checked, as Windows menus draw it.
    action->setCheckable(item.Checked());
    action->setChecked(item.Checked());
    action->setVisible(item.Visible());
    // An item of a disabled menu cannot be chosen, by mouse or by its key.
    bool enabled = item.Enabled();
    for (forms::MenuItem* up = item.Parent(); up != nullptr; up = up->Parent()) enabled = enabled && up->Enabled();
    action->setEnabled(enabled);
    for (forms::MenuItem* child : item.Items()) SyncMenuItem(*child);
}

// Events

bool FormBinder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        if (event->type() == QEvent::Close) form_.Unload();
        return false;
    }
    if (watched == scroll_) {
        if (event->type() == QEvent::Resize) UpdateClientSize();
        return false;
    }
    auto it = watched_.find(watched);
    if (it == watched_.end()) return false;
    forms::Control& control = *it->second;
    auto* widget = static_cast<QWidget*>(watched);
    // Labels, pictures and the window itself have no click signal of their own.
    const bool plainFace = qobject_cast<QLabel*>(widget) != nullptr || widget == client_;
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        control.RaiseMouseMove(ToButton(e->buttons()), ToShift(e->modifiers()), p.x(), p.y());
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        if (auto b = byName_.find(control.Name()); b != byName_.end()) b->second->pressChangedRow = false;
        control.RaiseMouseDown(ToButton(e->button()), ToShift(e->modifiers()), p.x(), p.y());
        // A list keeps its selection under the right button, as on Windows.
        return e->button() == Qt::RightButton && qobject_cast<QListWidget*>(widget->parentWidget()) != nullptr;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        control.RaiseMouseUp(ToButton(e->button()), ToShift(e->modifiers()), p.x(), p.y());
        // A left button released over a plain face is its click. The click
        // may close the window, so nothing is touched after it.
        if (e->button() == Qt::LeftButton && plainFace && widget->rect().contains(p)) control.RaiseClick();
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && plainFace) control.RaiseDblClick();
        return false;
    }
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        if (int key = platform::VirtualKeyOf(e->key())) control.RaiseKeyDown(key, ToShift(e->modifiers()));
        // Enter in a folder list opens the folder, as a double click does.
        if (auto* list = qobject_cast<QListWidget*>(widget);
            list != nullptr && dynamic_cast<forms::DirListBox*>(&control) != nullptr &&
            (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            if (QListWidgetItem* item = list->currentItem()) emit list->itemDoubleClicked(item);
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->isAutoRepeat()) return false;
        if (int key = platform::VirtualKeyOf(e->key())) control.RaiseKeyUp(key, ToShift(e->modifiers()));
        return false;
    }
    default: return false;
    }
}

QWidget* FormBinder::WidgetOf(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second->widget.data();
}

QTimer* FormBinder::TimerOf(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second->timer.data();
}

QAction* FormBinder::ActionOf(std::string_view name) const {
    for (const auto& [item, action] : actions_) {
        if (item->Name() == name) return action;
    }
    return nullptr;
}

QMenu* FormBinder::MenuOf(std::string_view name) const {
    for (const auto& [item, menu] : menus_) {
        if (item->Name() == name) return menu;
    }
    return nullptr;
}

}  // namespace viewer::qt
