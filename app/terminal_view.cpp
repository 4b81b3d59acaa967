// SPDX-License-Identifier: MIT
// The terminal dialog: questions on the output stream, answers from the input stream.
#include "app/terminal_view.h"

#include <istream>
#include <limits>
#include <ostream>

#include "app/dialog_texts.h"

namespace g513::app {
namespace {

// Compared with the whole line, so an arrow key's sequence, which begins with the same byte, is
// taken as an answer.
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

// FormShow comes first because it fills the texts the questions display. A handler that returns
// without calling Close has refused the bounds, and the loop asks again. FormClose runs the pass,
// so it waits until the loop has ended.
void TerminalView::Run(DialogEvents& events) {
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
}

int TerminalView::ReportEnd(const RunOutcome& outcome, std::string_view exchange_file) {
    // The unreadable and unwritable cases keep this code; the others replace it.
    int code = kExitFile;
    switch (outcome.end) {
        case RunEnd::written:
            err_ << outcome.written << (outcome.written == 1 ? " gap segment" : " gap segments")
                 << " written to " << exchange_file << '\n';
            code = kExitWritten;
            break;
        case RunEnd::cancelled:
            err_ << "cancelled; " << exchange_file << " left as it was\n";
            code = kExitCancelled;
            break;
        case RunEnd::nothing_to_fill:  // the dialog's refusal was the last line
            code = kExitNothingToFill;
            break;
        case RunEnd::unreadable:
            err_ << "nothing written; cannot read " << exchange_file << ": " << outcome.reason
                 << '\n';
            break;
        case RunEnd::unwritable:
            err_ << "nothing written; cannot write " << exchange_file << ": " << outcome.reason
                 << '\n';
            break;
    }
    err_.flush();
    return code;
}

bool TerminalView::AskBoxes() {
    for (EditBox box : {EditBox::Edit1, EditBox::Edit2}) {
        // After a refused maximum only that box is asked again: with 1 and 0.5 entered, the 1
        // stays in its box and is checked again with the new maximum.
        if (box == EditBox::Edit1 && focus_ == EditBox::Edit2) continue;
        for (;;) {
            out_ << LabelOf(box) << '[' << edit_[IndexOf(box)] << "] " << kLabelUnit << "\n> "
                 << std::flush;
            std::string answer;
            const Answer read = ReadAnswer(answer);
            if (read == Answer::cancel) return false;
            if (read == Answer::too_long) {
                err_ << "the answer is longer than " << kMaxAnswer << " bytes and was not taken"
                     << std::endl;
                continue;
            }
            if (!answer.empty()) edit_[IndexOf(box)] = answer;
            break;
        }
    }
    return true;
}

// Reads into a buffer of the longest answer (and its CR); the rest of a longer line is skipped
// without being stored.
TerminalView::Answer TerminalView::ReadAnswer(std::string& answer) {
    // 4096 bytes, a CR and the terminating null just fit.
    std::array<char, kMaxAnswer + 2> line;
    in_.getline(line.data(), static_cast<std::streamsize>(line.size()));
    // getline also fails when the input ends before any byte is read, but then gcount is 0. A last
    // line without a line feed sets only eof and still counts as an answer.
    const bool overflowed = in_.fail() && !in_.eof() && in_.gcount() > 0;
    if (in_.fail() && !overflowed) return Answer::cancel;
    answer.assign(line.data());
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    // A line of 4097 bytes without a CR fills the buffer without failing, so the size is tested
    // too.
    if (overflowed || answer.size() > kMaxAnswer) {
        if (overflowed) {
            // ignore does nothing on a failed stream, so the state is cleared first. Without an
            // overflow the line feed is already consumed, and skipping would swallow the next
            // answer.
            in_.clear();
            in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
        answer.clear();
        return Answer::too_long;
    }
    return answer == kEscapeLine ? Answer::cancel : Answer::given;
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
    // The empty text FormShow sets would print only a blank line.
    if (!text.empty()) err_ << text << std::endl;
}

WindowPosition TerminalView::Position() const {
    return position_;
}

void TerminalView::SetPosition(WindowPosition position) {
    position_ = position;
}

// Only sets the flag: the calling handler finishes before Run sees it and calls FormClose.
void TerminalView::Close() {
    closed_ = true;
}

// Called from within FormShow, so this comes before the title; the questions still follow.
void TerminalView::ExchangeFileUnreadable(std::string_view path, std::string_view reason) {
    err_ << "cannot read " << path << ": " << reason << std::endl;
}

}  // namespace g513::app
