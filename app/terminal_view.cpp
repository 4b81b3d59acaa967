// The terminal dialog: questions on the output stream, answers from the input stream.
#include "app/terminal_view.h"

#include <istream>
#include <ostream>

#include "app/dialog_texts.h"

namespace g513::app {
namespace {

constexpr std::string_view kEscapeLine = "\x1b";

size_t IndexOf(EditBox box) {
    return box == EditBox::Edit1 ? 0 : 1;
}

std::string_view LabelOf(EditBox box) {
    return box == EditBox::Edit1 ? kLabelMinLength : kLabelMaxLength;
}

}  // namespace

TerminalView::TerminalView(std::istream& in, std::ostream& out, std::ostream& err)
    : in_(in), out_(out), err_(err) {}

int TerminalView::Run(DialogEvents& events) {
    events.FormShow();
    out_ << kAppTitle << '\n';
    while (!closed_) {
        if (AskBoxes()) {
            events.Button1Click();
        } else {
            events.Button2Click();
        }
    }
    events.FormClose();
    out_.flush();
    err_.flush();
    return 0;
}

bool TerminalView::AskBoxes() {
    for (EditBox box : {EditBox::Edit1, EditBox::Edit2}) {
        if (box == EditBox::Edit1 && focus_ == EditBox::Edit2) continue;
        out_ << LabelOf(box) << '[' << edit_[IndexOf(box)] << "] " << kLabelUnit << "\n> "
             << std::flush;
        std::string answer;
        if (!ReadAnswer(answer)) return false;
        if (!answer.empty()) edit_[IndexOf(box)] = answer;
    }
    return true;
}

bool TerminalView::ReadAnswer(std::string& answer) {
    if (!std::getline(in_, answer)) return false;
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    return answer != kEscapeLine;
}

void TerminalView::SetEditText(EditBox box, std::string_view text) {
    edit_[IndexOf(box)] = std::string(text);
}

std::string TerminalView::EditText(EditBox box) const {
    return edit_[IndexOf(box)];
}

void TerminalView::Focus(EditBox box) {
    focus_ = box;
}

void TerminalView::ShowMessage(std::string_view text) {
    err_ << kAppTitle << ": " << text << std::endl;
}

void TerminalView::SetStatus(std::string_view text) {
    if (!text.empty()) err_ << text << std::endl;
}

WindowPosition TerminalView::Position() const {
    return position_;
}

void TerminalView::SetPosition(WindowPosition position) {
    position_ = position;
}

void TerminalView::Close() {
    closed_ = true;
}

}  // namespace g513::app
