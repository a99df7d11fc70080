/*
 * Style sheet strings for Qt widgets, selected by widget class and shared as inline constants.
 * Setting a sheet replaces the widget's earlier one, so a button's checked, hover, pressed and
 * disabled looks sit in the same string as its normal look.
 */
#pragma once

// The look the screens of taught points share (transition and spot points):
// orange marks the actions, dark gray the checked tab or move kind.
namespace point_screen_styles {

inline constexpr const char* kTabFrame
    = "QFrame{ border-radius: 15px;border: 1px solid rgba(84,87,92,0.4);background-color: #FFFFFF;}";
// The 13-pixel radius follows kTabFrame's curve: 15 less that frame's 1-pixel border and the
// 1-pixel margin here.
inline constexpr const char* kTabButton
    = "QPushButton{ margin: 1px;border-radius: 13px;min-width: 88px;border: none;background-color: #FFFFFF;color: "
      "black;font-size: 12px;font-family: PingFang SC Medium, PingFang SC;font-weight: 500;line-height: "
      "17px;}QPushButton::checked{background-color: #54575C;color: #FFFFFF;}";
inline constexpr const char* kTitle = "QLabel{font-weight: bold; font-size: 15px; color: #000000}";
inline constexpr const char* kDescription
    = "QLabel{font-size: 13px;font-family: PingFangSC-Medium, PingFang SC;font-weight: 500;color: #333333;}";
inline constexpr const char* kRename
    = "QPushButton{border: none;font-size: 13px;font-family: PingFangSC-Medium, PingFang SC;font-weight: 500;color: "
      "#FF7400;line-height: 18px;}";
inline constexpr const char* kActionButton
    = "QPushButton{background: #FF7400;border: none;border-radius: 15px;font-size: 12px;font-family: "
      "PingFangSC-Semibold, PingFang SC;font-weight: 600;color: #FFFFFF;line-height: 19px;}QPushButton::hover,pressed{"
      "background: #FF963E;}QPushButton::disabled{background: rgba(255,116,0, 102);}";
// Outlined in orange at rest and filled with it on hover or press; the disabled rule leaves the
// white fill and fades border and text to alpha 102 of 255, or 40 percent.
inline constexpr const char* kMoveToButton
    = "QPushButton{background: #FFFFFF;border-radius: 15px;border: 1px solid #FF7400;font-size: 12px;font-family: "
      "PingFangSC-Medium, PingFang SC;font-weight: 500;color: #FF7400;line-height: 17px;}QPushButton::hover{"
      "background-color: rgba(255,116,0,202);border: none;color: #FFFFFF;}QPushButton::pressed{background-color: "
      "rgba(255,116,0,202);border: none;color: #FFFFFF;}QPushButton::disabled{border-color: "
      "rgba(255,116,0,102);color: rgba(255,116,0,102);}";
inline constexpr const char* kRowFrame = "QFrame{background-color:#F4F4F4;border-radius: 5px;}";
inline constexpr const char* kFieldFrame
    = "QFrame{background-color:#FFFFFF;padding: 4 4px;border-radius:15px;border:1px solid;border-color:#B8B9BB;}";
inline constexpr const char* kFieldEdit = "QLineEdit{border:none;border-radius:10px;}";
// QLabel derives from QFrame, so a label inside a kFieldFrame would otherwise take that frame's
// border too.
inline constexpr const char* kFieldLabel = "QLabel{border:none;border-radius:15px;}";

} // namespace point_screen_styles
