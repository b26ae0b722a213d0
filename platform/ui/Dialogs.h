#pragma once
// Message boxes and input boxes. The front end shows real ones; tests and
// scripts use FakeDialogs, which answers from a script and records every box.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform::ui {

enum class MsgBoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgBoxIcon { None, Critical, Question, Exclamation, Information };
enum class MsgBoxResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct MessageBoxRequest {
    std::string text;   // lines separated by "\n"
    std::string title;  // "" for the program's title
    MsgBoxButtons buttons = MsgBoxButtons::Ok;
    MsgBoxIcon icon = MsgBoxIcon::None;
};

struct InputBoxRequest {
    std::string prompt;
    std::string title;  // "" for the program's title
    std::string defaultText;
};

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // Modal; returns the button pressed.
    virtual MsgBoxResult MessageBox(const MessageBoxRequest& request) = 0;
    // Modal; the typed text, or empty when cancelled.
    virtual std::optional<std::string> InputBox(const InputBoxRequest& request) = 0;
};

// The button a box answers with when nobody presses one: its first button.
MsgBoxResult DefaultButton(MsgBoxButtons buttons);

class FakeDialogs final : public IDialogs {
public:
    struct Shown {
        enum class Kind { Message, Input } kind;
        std::string text;  // message text or input prompt
        std::string title;
        MsgBoxButtons buttons = MsgBoxButtons::Ok;
        MsgBoxIcon icon = MsgBoxIcon::None;
        std::string defaultText;
        std::string answer;  // "OK", "Cancel", "Yes", "No", or the typed text
        bool cancelled = false;
    };

    // The next message box's button; unscripted boxes take their default.
    void QueueReply(MsgBoxResult result) { replies_.push_back(result); }
    // The next input box's answer; std::nullopt cancels it. Unscripted input
    // boxes are answered with their default text.
    void QueueAnswer(std::optional<std::string> answer) { answers_.push_back(std::move(answer)); }

    MsgBoxResult MessageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> InputBox(const InputBoxRequest& request) override;

    const std::vector<Shown>& Log() const { return log_; }
    // Message boxes only, oldest first.
    std::vector<std::string> MessageTexts() const;
    void ClearLog() { log_.clear(); }

private:
    std::deque<MsgBoxResult> replies_;
    std::deque<std::optional<std::string>> answers_;
    std::vector<Shown> log_;
};

const char* ResultName(MsgBoxResult result);

}  // namespace platform::ui
PLATFORM_API_END
