// SPDX-License-Identifier: MIT
// The dialog's handlers, in the order the host relies on: nothing reaches the exchange file
// unless the user confirmed valid bounds over a selection with a line or an arc.
#include "app/form.h"

#include <exception>
#include <new>
#include <utility>

#include "app/dialog_texts.h"
#include "app/settings.h"
#include "gapfill/bounds_check.h"
#include "platform/platform.h"
#include "text/conversions.h"

namespace g513::app {
namespace {

constexpr const char* kNoMemoryToRead = "not enough memory to read it";

// The pass's counts in the dialog's words.
std::string StatusCaption(const HandOverStatus& s) {
    if (s.stage == HandOverStatus::Stage::done) return std::string(kStatusHits) + IntToText(s.hits);
    const std::string_view kind =
        s.stage == HandOverStatus::Stage::lines ? kStatusLines : kStatusArcs;
    return std::string(kind) + std::string(kStatusWorking) + IntToText(s.hits) +
           std::string(kStatusOf) + IntToText(s.total) + std::string(kStatusEnd);
}

}  // namespace

TForm1::TForm1(DialogView& view, std::string own_path)
    : view_(view), own_path_(std::move(own_path)), exchange_file_(ExchangeFileBeside(own_path_)) {}

void TForm1::FormShow() {
    sl.clear();
    outcome_ = {};
    read_failure_.clear();
    AppPath = FolderOf(own_path_);
    DatFile = SettingsPathFor(own_path_);
    OpenDatFile();
    view_.SetStatus("");
    OKflag = false;
    ReadExchangeFile();
    view_.SetEditText(EditBox::Edit1, RealToFixedText(9, ll1));
    view_.SetEditText(EditBox::Edit2, RealToText(ll2));
}

// A file too large for memory reads as no selection, like a missing one: the user then gets
// the message about the missing lines and arcs and the file stays untouched.
void TForm1::ReadExchangeFile() {
    const std::string& path = ExchangeFile();
    try {
        JG = std::make_unique<TJGdata>();
        const platform::ReadResult read = JG->OpenTempFile(path);
        if (read == platform::ReadResult::out_of_memory) {
            read_failure_ = kNoMemoryToRead;
        } else if (read != platform::ReadResult::ok) {
            read_failure_ = platform::WhyUnreadable(path);
        }
        JG->S_Init();
    } catch (const std::exception&) {
        JG.reset();
        read_failure_ = kNoMemoryToRead;
    }
    if (!read_failure_.empty()) view_.ExchangeFileUnreadable(path, read_failure_);
}

void TForm1::Button1Click() {
    const BoundsCheck check =
        CheckGapBounds(view_.EditText(EditBox::Edit1), view_.EditText(EditBox::Edit2),
                       NegativeBounds::absolute_value);
    ll1 = check.bounds.shortest;
    if (AgainstMinimum(check.verdict)) {
        view_.ShowMessage(kMsgNoMinLength);
        view_.Focus(EditBox::Edit1);
        return;
    }
    ll2 = check.bounds.longest;
    if (check.verdict != BoundsVerdict::accepted) {
        view_.ShowMessage(check.verdict == BoundsVerdict::max_not_above_min ? kMsgMaxNotAboveMin
                                                                            : kMsgNoMaxLength);
        view_.Focus(EditBox::Edit2);
        return;
    }
    if (JG && (JG->EntLineN() != 0 || JG->EntArcN() != 0)) {
        OKflag = true;
    } else {
        outcome_ = {read_failure_.empty() ? RunEnd::nothing_to_fill : RunEnd::unreadable, 0,
                    read_failure_};
        view_.ShowMessage(kMsgNoSelection);
    }
    view_.Close();
}

void TForm1::Button2Click() {
    OKflag = false;
    outcome_ = {};
    view_.Close();
}

void TForm1::FormClose() {
    sl.clear();
    if (OKflag && JG) RunPass();
    JG.reset();
    SaveDatFile();
    sl.clear();
}

// A response that cannot be saved is said before the dialog has gone, so that the user does not
// take the unchanged drawing for a run that found no gap.
void TForm1::RunPass() {
    const StatusSink status = [this](const HandOverStatus& s) {
        view_.SetStatus(StatusCaption(s));
    };
    const PassReport report = RunGapFillPass(*JG, GapBounds{ll1, ll2}, sl, ExchangeFile(), status,
                                             SearchAlgorithm::indexed);
    if (report.saved) {
        outcome_ = {RunEnd::written, report.written, {}};
        return;
    }
    outcome_ = {RunEnd::unwritable, 0, report.save_error};
    view_.ShowMessage(std::string(kMsgNotSaved) + "\n" + ExchangeFile() + "\n" + report.save_error);
}

void TForm1::OpenDatFile() {
    const DialogSettings settings = ReadSettings(DatFile);
    view_.SetPosition({settings.left, settings.top});
    ll1 = settings.ll1;
    ll2 = settings.ll2;
}

// The settings only bring back the window and the bounds next time: memory running out while
// they are written must not turn a run whose response is saved into a failed one.
void TForm1::SaveDatFile() {
    const WindowPosition position = view_.Position();
    try {
        WriteSettings(DatFile, {position.left, position.top, ll1, ll2});
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace g513::app
