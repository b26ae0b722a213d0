/*
 * Gives each box its default button and a printable result name. FakeDialogs answers each box from
 * its own queue, oldest first, or falls back to the box's default when the queue is empty, and
 * appends a Shown record for every box.
 */
#include "platform/ui/Dialogs.h"

namespace platform::ui {

MsgBoxResult DefaultButton(MsgBoxButtons buttons) {
    switch (buttons) {
    case MsgBoxButtons::Ok:
    case MsgBoxButtons::OkCancel: return MsgBoxResult::Ok;
    case MsgBoxButtons::YesNo:
    case MsgBoxButtons::YesNoCancel: return MsgBoxResult::Yes;
    }
    // Reached only for a value outside the enum; Ok is the answer then.
    return MsgBoxResult::Ok;
}

const char* ResultName(MsgBoxResult result) {
    switch (result) {
    case MsgBoxResult::Ok: return "OK";
    case MsgBoxResult::Cancel: return "Cancel";
    case MsgBoxResult::Yes: return "Yes";
    case MsgBoxResult::No: return "No";
    }
    return "?";
}

MsgBoxResult FakeDialogs::MessageBox(const MessageBoxRequest& request) {
    MsgBoxResult result = DefaultButton(request.buttons);
    // Each box takes at most one queued reply, so replies line up with boxes in the order they are
    // shown.
    if (!replies_.empty()) {
        result = replies_.front();
        replies_.pop_front();
    }
    log_.push_back({Shown::Kind::Message, request.text, request.title, request.buttons, request.icon, {},
                    ResultName(result), result == MsgBoxResult::Cancel});
    return result;
}

std::optional<std::string> FakeDialogs::InputBox(const InputBoxRequest& request) {
    std::optional<std::string> answer = request.defaultText;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    // An input box is logged with OkCancel buttons and no icon. A cancelled answer is logged as
    // "", and the cancelled flag tells it apart from typed empty text.
    log_.push_back({Shown::Kind::Input, request.prompt, request.title, MsgBoxButtons::OkCancel, MsgBoxIcon::None,
                    request.defaultText, answer.value_or(std::string()), !answer.has_value()});
    return answer;
}

std::vector<std::string> FakeDialogs::MessageTexts() const {
    std::vector<std::string> texts;
    for (const Shown& s : log_) {
        if (s.kind == Shown::Kind::Message) texts.push_back(s.text);
    }
    return texts;
}

}  // namespace platform::ui
