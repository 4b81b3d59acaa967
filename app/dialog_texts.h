// SPDX-License-Identifier: MIT
// The dialog's own texts, shared by the controller and every view so that the Windows dialog and
// the terminal dialog say exactly the same things.
#pragma once

#include <string_view>

namespace g513::app {

inline constexpr std::string_view kAppTitle = "g513 - 隙間埋め";

inline constexpr std::string_view kLabelMinLength = "埋める隙間の最小長さ：";
inline constexpr std::string_view kLabelMaxLength = "埋める隙間の最大長さ：";
inline constexpr std::string_view kLabelUnit = "図寸mm";
inline constexpr std::string_view kLabelNote1 = "※線分・円弧の端点に一番近い線分・円弧に";
inline constexpr std::string_view kLabelNote2 = "対して処理されます。";
inline constexpr std::string_view kButtonOk = "ＯＫ (&Y)";
inline constexpr std::string_view kButtonCancel = "キャンセル (&N)";

// The status line while the pass hands its targets over: "[線分]処理中です（51/120)" for the
// lines (the arcs' likewise), then "処理データ数：175".
inline constexpr std::string_view kStatusLines = "[線分]";
inline constexpr std::string_view kStatusArcs = "[円弧]";
inline constexpr std::string_view kStatusWorking = "処理中です（";
inline constexpr std::string_view kStatusOf = "/";
inline constexpr std::string_view kStatusEnd = ")";
inline constexpr std::string_view kStatusHits = "処理データ数：";

inline constexpr std::string_view kMsgNoMinLength = "埋める隙間の最小長さを入力して下さい";
inline constexpr std::string_view kMsgNoMaxLength = "埋める隙間の最大長さを入力して下さい";
inline constexpr std::string_view kMsgMaxNotAboveMin =
    "最大長さが最小長さ以下になっています。再入力して下さい";
inline constexpr std::string_view kMsgNoSelection = "線分円弧データが選択されていません";
// Shown, with the file and the reason, when the response cannot be saved.
inline constexpr std::string_view kMsgNotSaved = "結果を保存できませんでした";

}  // namespace g513::app
