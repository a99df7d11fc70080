/*
 * Holds Qt style sheet texts for the labels, buttons, fields and frames of the seam screens. Each
 * sheet selects by widget type and so also reaches children of that type. For frames, setFrameOnly
 * narrows the selector to one widget by its object name.
 */
#pragma once

#include <QString>
#include <QWidget>

// Style sheets the seam screens share.
namespace seam_screen_styles {

inline constexpr const char* kTitle = "QLabel{font-weight: bold; font-size: 17px; color: #333333}";
inline constexpr const char* kAddTitle = "QLabel{color: #333333}";
inline constexpr const char* kRename
    = "QPushButton{border: none;font-size: 13px;font-family: PingFangSC-Medium, PingFang "
      "SC;font-weight: 500;color: #FF7400;line-height: 18px;}";
// The disabled fill is the same orange, since FF7400 is 255, 116, 0, at alpha 102 of 255, or 40
// percent.
inline constexpr const char* kOrangeButton
    = "QPushButton{background: #FF7400;border: none;border-radius: 15px;font-size: 12px;font-family: "
      "PingFangSC-Semibold, "
      "PingFang SC;font-weight: 600;color: #FFFFFF;line-height: 19px;}QPushButton::hover,pressed{background: "
      "#FF963E;}QPushButton::disabled{background: rgba(255,116,0, 102);}";
inline constexpr const char* kOutlineButton
    = "QPushButton{background: #FFFFFF;border-radius: 15px;border: 1px solid #FF7400;font-size: 12px;font-family: "
      "PingFangSC-Medium, PingFang SC;font-weight: 500;color: #FF7400;line-height: "
      "17px;}QPushButton::hover{background-color: "
      "rgba(255,116,0,202);border: none;color: #FFFFFF;}QPushButton::pressed{background-color: "
      "rgba(255,116,0,202);border: "
      "none;color: #FFFFFF;}QPushButton::disabled{border-color: rgba(255,116,0,102);color: rgba(255,116,0,102);}";
inline constexpr const char* kGreyFrame = "QFrame{background-color:#F4F4F4;border-radius: 5px;}";
inline constexpr const char* kRadiusFrame
    = "QFrame{background-color:#FFFFFF;padding: 2 5px;border-radius:14px;border:1px "
      "solid;border-color:#B8B9BB;}";
inline constexpr const char* kFieldFrame = "QFrame{background-color:#FFFFFF;padding: 3 5;border-radius:15px;border:1px "
                                           "solid;border-color:#B8B9BB;}";
// The field brings no border of its own, so a visible one has to come from the frame around it.
inline constexpr const char* kField = "QLineEdit{border:none;border-radius:15px;}";
inline constexpr const char* kUnit = "QLabel{border:none;border-radius:13px;color: #333333}";
inline constexpr const char* kMoveTypeFrame
    = "QFrame{ border-radius: 15px;border: 1px solid rgba(84,87,92,0.4);background-color: #FFFFFF;}";
// The checked fill 54575C is 84, 87, 92, the colour of kMoveTypeFrame's border. The 1px margin and
// the radius of 13 against the frame's 15 let the button fit inside that border.
inline constexpr const char* kMoveTypeButton
    = "QPushButton{ margin: 1px;border-radius: 13px;min-width: 88px;border: none;background-color: #FFFFFF;color: "
      "black;font-size: 12px;font-family: PingFang SC Medium, PingFang SC;font-weight: 500;line-height: "
      "17px;}QPushButton::checked{background-color: #54575C;color: #FFFFFF;}";
// Differs from kMoveTypeButton only in the text of an unchecked button, grey instead of black; a
// change to one sheet usually belongs in both.
inline constexpr const char* kMoveTypeButtonGrey
    = "QPushButton{ margin: 1px;border-radius: 13px;min-width: 88px;border: none;background-color: #FFFFFF;color: "
      "#CCCCCC;font-size: 12px;font-family: PingFang SC Medium, PingFang SC;font-weight: 500;line-height: "
      "17px;}QPushButton::checked{background-color: #54575C;color: #FFFFFF;}";
// The disabled colours repeat the resting ones, so a disabled button looks like one at rest.
inline constexpr const char* kDiagramButton
    = "QPushButton{background: #FFF1E6;border: none;border-radius: 15px;font-size: 12px;font-family: "
      "PingFangSC-Semibold, "
      "PingFang SC;font-weight: 600;color: #FF7400;line-height: 19px;}QPushButton::hover{background: #FF963E;color: "
      "#FFFFFF;}QPushButton::checked,pressed{background: #FF7400;color:#FFFFFF;}QPushButton::disabled{background: "
      "#FFF1E6;color: #FF7400}";
inline constexpr const char* kProblem = "QLabel{color: #E02020;}";

// A frame's sheet for the frame alone: a field and a label inside a frame
// are frames too and would take its padding and border.
inline void setFrameOnly(QWidget* frame, const char* sheet)
{
    // For a frame named frm_blend_radius, "QFrame{" becomes "QFrame#frm_blend_radius{". The object
    // name must be set before the call, and a later rename leaves the sheet matching nothing. The
    // sheet has to spell "QFrame{" without a space; otherwise it is applied unchanged.
    frame->setStyleSheet(QString::fromLatin1(sheet).replace("QFrame{", "QFrame#" + frame->objectName() + "{"));
}

} // namespace seam_screen_styles
