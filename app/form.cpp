// The dialog's handlers, in the order the host relies on: nothing reaches the exchange file
// unless the user confirmed valid bounds over a selection with a line or an arc.
#include "app/form.h"

#include <cmath>
#include <exception>
#include <utility>

#include "app/dialog_texts.h"
#include "app/settings.h"
#include "geometry/conversions.h"

namespace g513::app {
namespace {

constexpr double kLengthTolerance = 1e-10;

}  // namespace

TForm1::TForm1(DialogView& view, std::string own_path)
    : view_(view), own_path_(std::move(own_path)) {}

void TForm1::FormShow() {
    sl.clear();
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
    try {
        JG = std::make_unique<TJGdata>();
        JG->OpenTempFile(AppPath + std::string(kExchangeFileName));
        JG->S_Init();
    } catch (const std::exception&) {
        JG.reset();
    }
}

void TForm1::Button1Click() {
    ll1 = std::fabs(TextToReal(view_.EditText(EditBox::Edit1)));
    if (ll1 < kLengthTolerance) {
        view_.ShowMessage(kMsgNoMinLength);
        view_.Focus(EditBox::Edit1);
        return;
    }
    ll2 = std::fabs(TextToReal(view_.EditText(EditBox::Edit2)));
    if (ll2 < kLengthTolerance) {
        view_.ShowMessage(kMsgNoMaxLength);
        view_.Focus(EditBox::Edit2);
        return;
    }
    if (!(ll2 - kLengthTolerance > ll1)) {
        view_.ShowMessage(kMsgMaxNotAboveMin);
        view_.Focus(EditBox::Edit2);
        return;
    }
    if (JG && (JG->EntLineN() != 0 || JG->EntArcN() != 0)) {
        OKflag = true;
    } else {
        view_.ShowMessage(kMsgNoSelection);
    }
    view_.Close();
}

void TForm1::Button2Click() {
    OKflag = false;
    view_.Close();
}

void TForm1::FormClose() {
    sl.clear();
    if (OKflag && JG) RunPass();
    JG.reset();
    SaveDatFile();
    sl.clear();
}

void TForm1::RunPass() {
    const StatusSink status = [this](std::string_view text) { view_.SetStatus(text); };
    RunGapFillPass(*JG, ll1, ll2, sl, AppPath + std::string(kExchangeFileName), status,
                   SearchAlgorithm::indexed);
}

void TForm1::OpenDatFile() {
    const DialogSettings settings = ReadSettings(DatFile);
    view_.SetPosition({settings.left, settings.top});
    ll1 = settings.ll1;
    ll2 = settings.ll2;
}

void TForm1::SaveDatFile() {
    const WindowPosition position = view_.Position();
    WriteSettings(DatFile, {position.left, position.top, ll1, ll2});
}

}  // namespace g513::app
