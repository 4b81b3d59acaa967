// SPDX-License-Identifier: MIT
// TForm1: the dialog's controller. It loads the settings and the exchange file when the dialog
// is shown, checks the bounds on OK, and runs the gap-filling pass while the dialog closes. It
// talks to the window only through DialogView.
#pragma once

#include <memory>
#include <string>

#include "app/dialog_view.h"
#include "exchange/jgdata.h"
#include "gapfill/pass.h"

namespace g513::app {

class TForm1 final : public DialogEvents {
  public:
    // `own_path` is the program's own file; its folder holds the exchange and settings files.
    TForm1(DialogView& view, std::string own_path);

    std::string AppPath;          // folder of the program, with its trailing separator
    std::string DatFile;          // the settings file
    bool OKflag = false;          // the pass runs when the dialog closes
    double ll1 = 0;               // shortest gap, paper millimetres
    double ll2 = 0;               // longest gap, paper millimetres
    CandidateList sl;             // the candidates; their count sln is sl.size()
    std::unique_ptr<TJGdata> JG;  // exists from FormShow to FormClose

    int32_t sln() const { return static_cast<int32_t>(sl.size()); }

    void FormShow() override;
    void Button1Click() override;
    void Button2Click() override;
    void FormClose() override;

    void OpenDatFile();
    void SaveDatFile();

    // The exchange file beside the program.
    const std::string& ExchangeFile() const { return exchange_file_; }
    // How the run ended, once the dialog has closed.
    const RunOutcome& Outcome() const { return outcome_; }

  private:
    void ReadExchangeFile();
    void RunPass();

    DialogView& view_;
    std::string own_path_;
    // Known from the start, so that saying how the run ended needs no memory.
    std::string exchange_file_;
    std::string read_failure_;  // why the exchange file could not be read; empty once read
    RunOutcome outcome_;
};

}  // namespace g513::app
