#pragma once

class QWidget;

// The look every node screen shares: orange marks the actions, dark gray the
// checked move type or tab, light gray the panels that group a screen's rows.
namespace node_screen_styles {

inline constexpr const char* kPanel = "QFrame{background-color:#F4F4F4;border-radius: 5px;}";
inline constexpr const char* kFilledButton
    = "QPushButton{background: #FF7400;border: none;border-radius: 15px;font-size: 12px;font-family: "
      "PingFangSC-Semibold, "
      "PingFang SC;font-weight: 600;color: #FFFFFF;line-height: 19px;}QPushButton::hover,pressed{background: "
      "#FF963E;}QPushButton::disabled{background: rgba(255,116,0, 102);}";
inline constexpr const char* kToggleFrame
    = "QFrame{ border-radius: 15px;border: 1px solid rgba(84,87,92,0.4);background-color: #FFFFFF;}";
inline constexpr const char* kToggleButton
    = "QPushButton{ margin: 1px;border-radius: 13px;min-width: 88px;border: none;background-color: #FFFFFF;color: "
      "black;font-size: 12px;font-family: PingFang SC Medium, PingFang SC;font-weight: 500;line-height: "
      "17px;}QPushButton::checked{background-color: #54575C;color: #FFFFFF;}";
// A move type the node offers but the user cannot choose now.
inline constexpr const char* kToggleButtonGrey
    = "QPushButton{ margin: 1px;border-radius: 13px;min-width: 88px;border: none;background-color: #FFFFFF;color: "
      "#CCCCCC;font-size: 12px;font-family: PingFang SC Medium, PingFang SC;font-weight: 500;line-height: "
      "17px;}QPushButton::checked{background-color: #54575C;color: #FFFFFF;}";
inline constexpr const char* kNodeTitle = "QLabel{font-weight: bold; font-size: 17px; color: #333333}";
inline constexpr const char* kDescription
    = "QLabel{font-size: 13px;font-family: PingFangSC-Medium, PingFang SC;font-weight: 500;color: #333333;}";
inline constexpr const char* kLinkButton
    = "QPushButton{border: none;font-size: 13px;font-family: PingFangSC-Medium, PingFang SC;font-weight: 500;color: "
      "#FF7400;line-height: 18px;}";
inline constexpr const char* kOutlinedButton
    = "QPushButton{background: #FFFFFF;border-radius: 15px;border: 1px solid #FF7400;font-size: 12px;font-family: "
      "PingFangSC-Medium, PingFang SC;font-weight: 500;color: #FF7400;line-height: "
      "17px;}QPushButton::hover{background-color: "
      "rgba(255,116,0,202);border: none;color: #FFFFFF;}QPushButton::pressed{background-color: "
      "rgba(255,116,0,202);border: "
      "none;color: #FFFFFF;}QPushButton::disabled{border-color: rgba(255,116,0,102);color: rgba(255,116,0,102);}";
// A button that shows a diagram while it is checked.
inline constexpr const char* kDiagramButton
    = "QPushButton{background: #FFF1E6;border: none;border-radius: 15px;font-size: 12px;font-family: "
      "PingFangSC-Semibold, "
      "PingFang SC;font-weight: 600;color: #FF7400;line-height: 19px;}QPushButton::hover{background: #FF963E;color: "
      "#FFFFFF;}QPushButton::checked,pressed{background: #FF7400;color:#FFFFFF;}QPushButton::disabled{background: "
      "#FFF1E6;color: #FF7400}";
inline constexpr const char* kFieldFrame
    = "QFrame{background-color:#FFFFFF;padding: 3 5px;border-radius:15px;border:1px solid;border-color:#B8B9BB;}";
// A field frame of the slimmer rows (the seam screens' radius rows).
inline constexpr const char* kSlimFieldFrame
    = "QFrame{background-color:#FFFFFF;padding: 2 5px;border-radius:14px;border:1px "
      "solid;border-color:#B8B9BB;}";
inline constexpr const char* kFieldEdit = "QLineEdit{border:none;border-radius:15px;}";
// A field that stands on its own, without a frame around it.
inline constexpr const char* kFramedFieldEdit
    = "QLineEdit{border-radius: 15px;border: 1px solid rgba(84,87,92,0.4);background-color: #FFFFFF;}";
inline constexpr const char* kFieldLabel = "QLabel{border:none;border-radius:15px;color: #333333}";
inline constexpr const char* kCaption = "QLabel{color: #333333}";
inline constexpr const char* kProblem = "QLabel{color: #E02020;}";

// A frame's sheet for the frame alone: a field and a label inside a frame
// are frames too and would take its padding and border.
void setFrameOnly(QWidget* frame, const char* sheet);

} // namespace node_screen_styles
