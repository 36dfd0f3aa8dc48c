/*
 * Loads and stores the program's look and main-window layout in an INI file, and builds the
 * application's style sheet from a template. read takes the "Design" group, falls back to the
 * given list font and fixed defaults for missing keys, replaces sizes outside their ranges, and
 * hands the result to a callback before the export encoding is read. readAtStartup uses that
 * callback to set the sheet on the application, then restores the main window's geometry and dock
 * state from the "MW" group. write and saveWindowState flush at once and report whether the file
 * could be written. Each method opens its own QSettings on the file; nothing is kept open between
 * calls.
 */
#include "Settings.h"
#include "Translator.h"

#include <QApplication>
#include <QFontInfo>
#include <QMainWindow>
#include <QSettings>

namespace {

// One rule a line, no comments; object names are matched by prefix (^=).
const char *const kStyleSheetTemplate =
    R"qss(QMainWindow {background-color: #eeeeee;}
QWidget {font: FONT_SIZEpt "FONT_NAME";}
QToolTip {color: #222222; background-color: #ffffe8; border: 1px solid #c3c3c3; padding: 2px;}
QMenuBar {color: #444444; border-bottom: 1px solid #c3c3c3; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:1 #e4e4e4);}
QMenuBar::item {padding: 3px 8px; background: transparent;}
QMenuBar::item:selected {color: #222222; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dddddd, stop:1 #cccccc);}
QMenuBar::item:pressed {color: #000000; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #bbbbbb, stop:1 #dddddd);}
QMenu {color: #444444; background-color: #ffffff; border: 1px solid #c3c3c3;}
QMenu::item {padding: 3px 24px 3px 20px;}
QMenu::item:selected {color: #ffffff; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888dd9, stop:1 #6a6ea9);}
QMenu::item:disabled {color: #bbbbbb;}
QMenu::separator {height: 1px; margin: 3px 6px; background-color: #d0d0d0;}
QToolButton[objectName^="tool_"] {padding: 1px 0 0 0; color: #444444; border-top: 1px solid #f6f6f6; border-left: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6f6f6, stop:1 #c3c3c3); border-right: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6f6f6, stop:1 #c3c3c3); border-bottom: 1px solid transparent; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6f6f6, stop:0.4 #eeeeee, stop:1 #dddddd);}
QToolButton[objectName^="tool_"]:hover {color: #222222; border-top: 1px solid #bbbbbb; border-left: 1px solid transparent; border-right: 1px solid transparent; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #aaaaaa, stop:0.05 #dddddd, stop:0.1 #eeeeee, stop:0.4 #dddddd, stop:1 #cccccc);}
QToolButton[objectName^="tool_"]:checked, QToolButton[objectName^="tool_"]:pressed {padding: 2px 0 0 0; color: #000000; border-top: 1px solid #777777; border-left: 1px solid transparent; border-right: 1px solid transparent; border-bottom: none; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888888, stop:0.1 #cccccc, stop:0.2 #dddddd, stop:0.5 #cccccc, stop:1 #bbbbbb);}
QToolButton[objectName^="btn_"] {padding: 3px 6px; min-height: 19px; color: #444444; border-top: none; border-bottom: 1px solid transparent; border-left: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:1 #c3c3c3); border-right: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:1 #c3c3c3); background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.4 #eeeeee, stop:1 #d9d9d9);}
QToolButton[objectName^="btn_"]:hover {color: #222222; border-left: 1px solid transparent; border-right: 1px solid transparent; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #aaaaaa, stop:0.05 #dddddd, stop:0.1 #eeeeee, stop:0.4 #dddddd, stop:1 #cccccc);}
QToolButton[objectName^="btn_"]:checked, QToolButton[objectName^="btn_"]:pressed {padding: 4px 6px 3px 6px; color: #000000; border-bottom: none; border-left: 1px solid transparent; border-right: 1px solid transparent; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888888, stop:0.1 #cccccc, stop:0.2 #dddddd, stop:0.5 #cccccc, stop:1 #bbbbbb);}
QToolButton[objectName^="btn_"]:disabled {color: #bbbbbb;}
QToolButton[objectName^="btn_"]::menu-indicator {subcontrol-origin: padding; subcontrol-position: bottom right; width: 7px; height: 7px;}
QPushButton[objectName^="btn_"] {padding: 0 6px; color: #444444; border: 1px solid transparent; background: transparent;}
QPushButton[objectName^="btn_"]:hover {color: #222222; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #aaaaaa, stop:0.05 #dddddd, stop:0.1 #eeeeee, stop:0.4 #dddddd, stop:1 #cccccc);}
QPushButton[objectName^="btn_"]:pressed {color: #000000; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888888, stop:0.1 #cccccc, stop:0.2 #dddddd, stop:0.5 #cccccc, stop:1 #bbbbbb);}
QPushButton[objectName^="btn_"]:disabled {color: #bbbbbb;}
QFrame[objectName^="btn_Up"] {border-top: none; border-bottom: none; border-left: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:1 #c3c3c3); border-right: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:1 #c3c3c3); background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.4 #eeeeee, stop:1 #d9d9d9);}
QPushButton[objectName^="ctrl_"] {padding: 3px 12px; min-height: 20px; color: #444444; border-top: none; border-bottom: 1px solid transparent; border-left: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f3f3f3, stop:1 #999999); border-right: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f3f3f3, stop:1 #999999); background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f3f3f3, stop:0.5 #c9c9c9, stop:1 #b9b9b9);}
QPushButton[objectName^="ctrl_"]:hover {color: #222222; border-left: 1px solid transparent; border-right: 1px solid transparent; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888888, stop:0.05 #bbbbbb, stop:0.1 #cccccc, stop:0.4 #c0c0c0, stop:1 #aaaaaa);}
QPushButton[objectName^="ctrl_"]:pressed {padding: 4px 12px 3px 12px; color: #000000; border-bottom: none; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #666666, stop:0.1 #aaaaaa, stop:0.2 #bbbbbb, stop:0.5 #aaaaaa, stop:1 #999999);}
QPushButton[objectName^="ctrl_"]:disabled {color: #aaaaaa;}
QPushButton[objectName^="ctrl_"]:default {color: #222222;}
QPushButton[objectName^="btnTool_"] {min-width: ICON_SIZEpx; max-width: ICON_SIZEpx; min-height: ICON_SIZEpx; max-height: ICON_SIZEpx; padding: 0; border: none; background: transparent;}
QPushButton[objectName^="btnTool_Close"] {image: url(:/pic/img/c_close_light.ico);}
QPushButton[objectName^="btnTool_Close"]:hover {image: url(:/pic/img/c_close.ico);}
QPushButton[objectName^="btnTool_Edit"] {image: url(:/pic/img/c_edit_light.ico);}
QPushButton[objectName^="btnTool_Edit"]:hover {image: url(:/pic/img/c_edit.ico);}
QPushButton[objectName^="btnTool_Save"] {image: url(:/pic/img/c_save_light.ico);}
QPushButton[objectName^="btnTool_Save"]:hover {image: url(:/pic/img/c_save.ico);}
QFrame[objectName^="modalTop"] {background-color: #e9e9e9;}
QFrame[objectName^="modalCenter"] {background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e9e9e9, stop:0.1 #eeeeee);}
QFrame[objectName^="modalBottom"] {background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #eeeeee, stop:0.55 #d3d3d3, stop:1 #c9c9c9);}
)qss"
    R"qss(QFrame[objectName^="frameHeader"] {border-bottom: 1px solid #c3c3c3; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:1 #e4e4e4);}
QFrame[objectName^="frameFooter"] {border-top: 1px solid #ffffff; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e4e4e4, stop:1 #d3d3d3);}
QFrame[objectName^="framePreview"] {border: 1px solid #d0d0d0; background-color: #ffffff;}
QFrame[objectName^="frameCombo"] {border-left: none; border-top: 1px solid #d0d0d0; border-right: 1px solid #f6f6f6; border-bottom: 1px solid #f6f6f6;}
QMenu[objectName^="context_"] {border: 1px solid #999999;}
QPushButton[objectName^="sel_"] {padding: 0 6px 0 7px; border-left: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:1 #c3c3c3); border-right: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:1 #c3c3c3); border-top: none; border-bottom: none; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.4 #eeeeee, stop:1 #d9d9d9);}
QPushButton[objectName^="sel_Goto"] {image: url(:/btn/img/btn_right_dis.ico);}
QPushButton[objectName^="sel_Goto"]:hover {image: url(:/btn/img/btn_right.ico);}
QPushButton[objectName^="sel_Goto"]:disabled {image: url(:/btn/img/btn_right_dis.ico);}
QPushButton[objectName^="sel_Sel"] {image: url(:/btn/img/btn_down_dis.ico);}
QPushButton[objectName^="sel_Sel"]:hover {image: url(:/btn/img/btn_down.ico);}
QPushButton[objectName^="comboBtn_"], QPushButton[objectName^="lineBtn_"] {padding: 0 4px; border: 1px solid #d0d0d0; border-left: none; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:1 #e4e4e4);}
QLabel[objectName^="labelBtn_"] {color: #444444; padding: 0 3px;}
QLabel[objectName^="labelBtn_"]:hover {color: #222222; text-decoration: underline;}
QListWidget[objectName^="listColor"]::item {padding: 0; border: 1px solid #ffffff;}
QGraphicsView[objectName^="graphicsView"] {border: 1px solid #d0d0d0; background-color: #ffffff;}
QTabWidget[objectName^="tab"]::pane, QStackedWidget > QWidget[objectName^="tab"] {border-top: none; border-left: 1px solid #f6f6f6; border-right: 1px solid #c3c3c3; border-bottom: 1px solid #c3c3c3; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e9e9e9, stop:1 #dddddd);}
QFrame[objectName^="horLine"] {margin: 3px 0 2px 0; max-height: 0; min-height: 0; border-top: 1px solid qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 transparent, stop:0.5 #c3c3c3, stop:1 transparent); border-bottom: 1px solid qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 transparent, stop:0.5 #ffffff, stop:1 transparent); border-left: none; border-right: none;}
QTextBrowser[objectName^="htmlDetail"] {background: transparent; border: none;}
QListWidget[objectName^="list"][frameShape="NoFrame"] {border: none;}
QRadioButton {padding: 2px 6px 3px 0; spacing: 3px; color: #444444;}
QRadioButton {spacing: 5px;}
QRadioButton:disabled {color: #aaaaaa;}
QCheckBox {spacing: 5px; color: #444444;}
QCheckBox:disabled {color: #aaaaaa;}
QLineEdit {padding: 0;}
QSpinBox, QDoubleSpinBox, QTimeEdit {padding: 0 0 2px 0;}
QComboBox {padding: 0 0 0 1px;}
QLineEdit, QComboBox, QPlainTextEdit, QTextEdit, QListWidget, QTreeWidget, QSpinBox, QDoubleSpinBox, QTimeEdit, QDateEdit, QDateTimeEdit, QTableWidget, QTextBrowser {border: 1px solid #d0d0d0; border-right: 1px solid #ffffff; border-bottom: 1px solid #ffffff; background-color: #ffffff; selection-color: #ffffff; selection-background-color: #7a7ec1;}
QSlider::groove {border: 1px solid #d0d0d0; border-right: 1px solid #ffffff; border-bottom: 1px solid #ffffff; background-color: #ffffff;}
QLineEdit:focus, QComboBox:focus, QPlainTextEdit:focus, QTextEdit:focus, QListWidget:focus, QTreeWidget:focus, QSpinBox:focus, QDoubleSpinBox:focus, QTimeEdit:focus, QDateEdit:focus, QDateTimeEdit:focus, QTableWidget:focus, QTextBrowser:focus {background-color: qradialgradient(cx:0.5, cy:0.5, radius:1.2, fx:0.5, fy:0.5, stop:0.7 #ffffff, stop:0.9 #eaeaf4, stop:1 #e4e4f4);}
QLineEdit:read-only, QPlainTextEdit:read-only, QTextEdit:read-only, QSpinBox:read-only, QDoubleSpinBox:read-only, QDateEdit:read-only, QTimeEdit:read-only {color: #000000; background-color: #f0f0f0;}
QLineEdit:disabled, QComboBox:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QListWidget:disabled, QTreeWidget:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled, QTimeEdit:disabled, QDateEdit:disabled, QDateTimeEdit:disabled, QTableWidget:disabled, QTextBrowser:disabled {color: #000000; background-color: #f0f0f0;}
QLabel {color: #666666; padding-left: 3px;}
QComboBox::drop-down, QDateEdit::drop-down {subcontrol-origin: padding; subcontrol-position: top right; width: 16px; border-left: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:1 #c3c3c3); border-right: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:1 #c3c3c3); background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.4 #eeeeee, stop:1 #d9d9d9);}
QComboBox::drop-down:hover, QDateEdit::drop-down:hover {background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #aaaaaa, stop:0.05 #dddddd, stop:0.1 #eeeeee, stop:0.4 #dddddd, stop:1 #cccccc);}
QComboBox::drop-down:pressed, QDateEdit::drop-down:pressed, QComboBox::drop-down:on {background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888888, stop:0.1 #cccccc, stop:0.2 #dddddd, stop:0.5 #cccccc, stop:1 #bbbbbb);}
QComboBox::down-arrow, QDateEdit::down-arrow {image: url(:/btn/img/btn_down_dis.ico);}
QComboBox::down-arrow:hover, QDateEdit::down-arrow:hover, QComboBox::down-arrow:on {image: url(:/btn/img/btn_down.ico);}
QComboBox QAbstractItemView {outline: none; border: 1px solid #d0d0d0; background-color: qradialgradient(cx:0.5, cy:0.5, radius:1.2, fx:0.5, fy:0.5, stop:0.7 #ffffff, stop:0.9 #eaeaf4, stop:1 #e4e4f4); selection-color: #ffffff; selection-background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888dd9, stop:1 #6a6ea9);}
)qss"
    R"qss(QSpinBox::up-button, QDoubleSpinBox::up-button, QTimeEdit::up-button {subcontrol-origin: border; subcontrol-position: top right; width: 14px; border: none; background: transparent;}
QSpinBox::down-button, QDoubleSpinBox::down-button, QTimeEdit::down-button {subcontrol-origin: border; subcontrol-position: bottom right; width: 14px; border: none; background: transparent;}
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow, QTimeEdit::up-arrow {image: url(:/btn/img/btn_sup.ico);}
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow, QTimeEdit::down-arrow {image: url(:/btn/img/btn_sdown.ico);}
QSpinBox::up-arrow:disabled, QDoubleSpinBox::up-arrow:disabled, QTimeEdit::up-arrow:disabled {image: url(:/btn/img/btn_sup_dis.ico);}
QSpinBox::down-arrow:disabled, QDoubleSpinBox::down-arrow:disabled, QTimeEdit::down-arrow:disabled {image: url(:/btn/img/btn_sdown_dis.ico);}
QDateEdit QAbstractItemView, QRadioButton, QToolButton, QPushButton, QListView, QTableView, QTreeView {outline: none;}
QTabWidget::tab-bar {left: 0;}
QTabBar::tab {min-width: 55px; padding: 1px 6px; margin-left: -1px; margin-right: -1px; color: #000000; border: 1px solid #c3c3c3; border-bottom: none; border-top-left-radius: 2px; border-top-right-radius: 2px; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e9e9e9, stop:1 #d9d9d9);}
QTabBar::tab:selected, QTabBar::tab:hover {background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #cccccc, stop:1 #e9e9e9);}
QTabBar::tab:!selected {color: #666666; margin-top: 2px;}
QTabBar::tab:first:selected {margin-left: 0;}
QTabBar::tab:last:selected {margin-right: 0;}
QTabBar::tab:only-one {margin-left: 0; margin-right: 0;}
QTabBar::close-button {image: url(:/pic/img/c_close_light.ico); subcontrol-position: right;}
QTabBar::close-button:hover {image: url(:/pic/img/c_close.ico);}
QListView::item {padding: 2px 0;}
QListView::item:selected, QTreeView::item:selected, QTableView::item:selected {color: #ffffff; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888dd9, stop:1 #6a6ea9);}
QTreeView, QTableView {alternate-background-color: #efefef;}
QTableView {gridline-color: #f7f7f7;}
QScrollBar:vertical {width: 12px; margin: 2px; border: none; background: transparent;}
QScrollBar:horizontal {height: 12px; margin: 2px; border: none; background: transparent;}
QScrollBar::handle:vertical {min-height: 40px; border-radius: 3px; background-color: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #d3d3d3, stop:0.5 #c3c3c3, stop:1 #aaaaaa);}
QScrollBar::handle:horizontal {min-width: 40px; border-radius: 3px; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #d3d3d3, stop:0.5 #c3c3c3, stop:1 #aaaaaa);}
QScrollBar::handle:hover {background-color: #999999;}
QScrollBar::add-line, QScrollBar::sub-line {width: 0; height: 0; border: none; background: none;}
QScrollBar::add-page, QScrollBar::sub-page {background: none;}
QScrollBar::up-arrow, QScrollBar::down-arrow, QScrollBar::left-arrow, QScrollBar::right-arrow {width: 0; height: 0; background: none;}
QHeaderView {background: transparent; border: none;}
QHeaderView::section {color: #666666; padding: 3px; border: none; border-right: 1px solid #d0d0d0; border-bottom: 1px solid #c3c3c3; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.4 #eeeeee, stop:1 #d9d9d9);}
QHeaderView::section:checked {color: #222222;}
QHeaderView::down-arrow, QHeaderView::up-arrow {width: 9px; height: 9px; subcontrol-position: center right;}
QTableCornerButton::section {border: none; background-color: #eeeeee;}
QToolBox::tab {padding: 3px 6px; color: #444444; border-left: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:1 #c3c3c3); border-right: 1px solid qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:1 #c3c3c3); background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:0.4 #eeeeee, stop:1 #d9d9d9);}
QToolBox::tab:hover {color: #222222; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #aaaaaa, stop:0.05 #dddddd, stop:0.1 #eeeeee, stop:0.4 #dddddd, stop:1 #cccccc);}
QToolBox::tab:selected {color: #000000; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888888, stop:0.1 #cccccc, stop:0.2 #dddddd, stop:0.5 #cccccc, stop:1 #bbbbbb);}
QSlider::groove:horizontal {height: 4px;}
QSlider::groove:vertical {width: 4px;}
QSlider::handle:horizontal {width: 12px; margin: -6px 0; border-radius: 4px; border: 1px solid #999999; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f3f3f3, stop:1 #b9b9b9);}
QSlider::handle:vertical {height: 12px; margin: 0 -6px; border-radius: 4px; border: 1px solid #999999; background-color: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #f3f3f3, stop:1 #b9b9b9);}
)qss"
    R"qss(QProgressBar {min-height: 12px; max-height: 12px; border: 1px solid #c3c3c3; border-radius: 3px; background-color: #ffffff; text-align: center;}
QProgressBar::chunk {border-radius: 2px; background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888dd9, stop:1 #6a6ea9);}
QGroupBox {color: #444444; margin-top: 8px; padding-top: 4px; border: 1px solid #d0d0d0; border-right: 1px solid #ffffff; border-bottom: 1px solid #ffffff;}
QGroupBox::title {subcontrol-origin: margin; subcontrol-position: top left; left: 6px; padding: 0 3px;}
QSplitter::handle {background: transparent;}
QSplitter::handle:hover {background-color: #d0d0d0;}
QCalendarWidget QWidget#qt_calendar_navigationbar {background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f9f9, stop:1 #d9d9d9);}
QCalendarWidget QToolButton {color: #444444; padding: 1px 4px; border: none; background: transparent;}
QCalendarWidget QAbstractItemView:enabled {color: #444444; background-color: #ffffff; selection-color: #ffffff; selection-background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888dd9, stop:1 #6a6ea9);}
QCalendarWidget QAbstractItemView:disabled {color: #bbbbbb;}
)qss";

// The group that holds every look and export key; read and write both use it, so a key written
// here is found by the next read.
const char *const kDesign = "Design";
// Upper bound, inclusive, for a stored tool icon size: 256 is kept, 257 falls back to 32.
const int kLargestToolIcon = 256;
// Inclusive bounds for a stored font size: 6 and 72 are kept, 5 or 73 fall back to the list font's
// size.
const int kSmallestFont = 6;
const int kLargestFont = 72;

}

// Every reader and writer of the file goes through this one name, so settings, window geometry and
// the failure message all point at the same file.
QString Settings::fileName()
{
    // The name is relative, so QSettings resolves it against the process's current directory; a
    // program started elsewhere reads and writes a different file.
    return QStringLiteral("Vesk.ini");
}

// Fills the fields from the file in the order they are listed, calls applyLook once the look
// fields are settled, then reads the export encoding. A missing file or group leaves every key
// absent, so each field takes its fallback. The callback sees the new language, font, icon size
// and viewer flag, but exportEncoding still holds its previous value.
void Settings::read(const QFont &listFont, const std::function<void(const Settings &)> &applyLook)
{
    // Opened read-only in effect: nothing is set, so the file is never created or changed here.
    QSettings ini(fileName(), QSettings::IniFormat);
    // Every key below is looked up inside this group until endGroup.
    ini.beginGroup(QLatin1String(kDesign));
    // Both lambdas capture the QSettings by reference and must only be called while it, and the
    // group it has begun, are alive.
    auto has = [&ini](const char *key) { return ini.contains(QLatin1String(key)); };
    // An absent key gives an invalid QVariant, whose toString is empty and toInt 0; the has()
    // checks keep those from reaching the fields.
    auto value = [&ini](const char *key) { return ini.value(QLatin1String(key)); };

    // A language without a table ("C" under LANG=C) would show every number
    // word as its key; English stands in, and is what gets stored.
    language = Translator::withTable(has("Language") ? value("Language").toString()
                                                     : QLocale::languageToString(QLocale().language()));
    // An empty stored family is kept as it is, since only a missing key takes the list font's
    // family.
    fontFamily = has("FontFamily") ? value("FontFamily").toString() : listFont.family();
    // Not a number gives 0, as the toolkit's conversion has it.
    fontSize = has("FontSize") ? value("FontSize").toString().toInt() : listFont.pointSize();
    // QVariant::toInt also gives 0 for text that is not a number; 0 lies inside the range checked
    // below and is kept.
    toolIconSize = has("ToolIconSize") ? value("ToolIconSize").toInt() : 32;
    // A size no icon can take (an edited or damaged file) would make every
    // object button wider than any screen and leave the window unusable.
    if (toolIconSize < 0 || toolIconSize > kLargestToolIcon)
        toolIconSize = 32;
    // Likewise a font size no text can be read in: every text would draw as
    // empty boxes, Settings among them. 0 (not a number) leaves the sheet's
    // size out, so the toolkit's font shows.
    if (fontSize != 0 && (fontSize < kSmallestFont || fontSize > kLargestFont))
        fontSize = listFont.pointSize();
    // Without the key, htmlViewer keeps whatever value the object held before the call.
    if (has("HtmlViewer"))
        htmlViewer = value("HtmlViewer").toBool();
    // Left out when the caller passes an empty function, so read can fill a Settings object
    // without touching the application's look.
    if (applyLook)
        applyLook(*this);
    // The encoding is taken as stored text and not checked here; a missing key gives "UTF-8".
    exportEncoding = has("ExportEncoding") ? value("ExportEncoding").toString() : QStringLiteral("UTF-8");
    // "Header" is only written: the title is set when the options dialog saves.
    ini.endGroup();
}

// The probe lets the fallback font be the one a particular widget actually gets, which may differ
// from the class default once styles or widget fonts are set.
void Settings::readAtStartup(QMainWindow *window, const QWidget *fontProbe)
{
    // Without a probe, the application font registered for the QListWidget class serves as the
    // fallback. The callback builds the whole sheet from the settings just read and puts it on the
    // application, so every widget restyles at once.
    read(fontProbe ? QApplication::font(fontProbe) : QApplication::font("QListWidget"),
         [](const Settings &look) { qApp->setStyleSheet(look.styleSheet()); });
    // The look is applied first and the saved geometry and docks are put back only afterwards.
    restoreWindowState(window);
}

// Stores every field, header included, in the same group read uses, overwriting what was there.
bool Settings::write() const
{
    // Keys not written here that are already in the file are left in it untouched.
    QSettings ini(fileName(), QSettings::IniFormat);
    ini.beginGroup(QLatin1String(kDesign));
    ini.setValue(QStringLiteral("Language"), language);
    ini.setValue(QStringLiteral("FontFamily"), fontFamily);
    ini.setValue(QStringLiteral("FontSize"), fontSize);
    ini.setValue(QStringLiteral("ToolIconSize"), toolIconSize);
    ini.setValue(QStringLiteral("HtmlViewer"), htmlViewer);
    ini.setValue(QStringLiteral("ExportEncoding"), exportEncoding);
    // Written although read never loads it back.
    ini.setValue(QStringLiteral("Header"), header);
    ini.endGroup();
    // A failed write is otherwise dropped without a word.
    ini.sync();
    // sync forces the write now, so a file that cannot be written or parsed shows up here as a
    // non-NoError status: e.g. a read-only file gives AccessError and the call returns false.
    return ini.status() == QSettings::NoError;
}

// Static, so it can be called after a failed write without a Settings object at hand.
QString Settings::writeFailedText(const Translator *translator)
{
    // The English text doubles as the key looked up through the translator; %1 is left for the
    // file name.
    const QString key = QStringLiteral("Cannot save settings to file %1");
    // arg runs after translation, so a translated text must keep its %1 for the name to appear.
    return translate(translator, key).arg(fileName());
}

// A null window is ignored. Geometry and dock state are read before either is applied, and the
// group is closed before the window is touched.
void Settings::restoreWindowState(QMainWindow *window)
{
    if (!window)
        return;
    // Only the "MW" group is read here; the look keys in "Design" are left to read.
    QSettings ini(fileName(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("MW"));
    const QByteArray geometry = ini.value(QStringLiteral("Geometry")).toByteArray();
    const QByteArray state = ini.value(QStringLiteral("WState")).toByteArray();
    ini.endGroup();
    // An empty array means the key is missing or unreadable; the window then keeps the geometry it
    // already has.
    if (!geometry.isEmpty())
        window->restoreGeometry(geometry);
    // Version 0 must match the version saveWindowState passes to saveState, or the toolkit refuses
    // the stored state.
    if (!state.isEmpty())
        window->restoreState(state, 0);
}

// Lets a caller choose a first-run size only when no geometry has been saved yet.
bool Settings::hasWindowGeometry()
{
    QSettings ini(fileName(), QSettings::IniFormat);
    // "MW/Geometry" is the same key that saveWindowState writes as "Geometry" inside the "MW"
    // group.
    return !ini.value(QStringLiteral("MW/Geometry")).toByteArray().isEmpty();
}

// Returns false for a null window without opening the file; otherwise false when the flush fails.
bool Settings::saveWindowState(const QMainWindow *window)
{
    if (!window)
        return false;
    QSettings ini(fileName(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("MW"));
    // The geometry and the dock state are stored side by side in the group that restoreWindowState
    // reads.
    ini.setValue(QStringLiteral("Geometry"), window->saveGeometry());
    // The state is saved under version 0, the number restoreWindowState checks.
    ini.setValue(QStringLiteral("WState"), window->saveState(0));
    ini.endGroup();
    // As in write, forcing the flush here makes a write failure visible in the status checked
    // below.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

// A fresh copy each call, still holding the FONT_NAME, FONT_SIZE and ICON_SIZE placeholders.
QString Settings::styleSheetTemplate()
{
    // The template is plain ASCII, so reading it as UTF-8 changes nothing.
    return QString::fromUtf8(kStyleSheetTemplate);
}

// The pixel height of the chosen font plus 2, used as the size of the small tool buttons in the
// sheet: a font that resolves to 13 pixels gives 15.
int Settings::iconSize() const
{
    // QFontInfo reports the font the system actually resolves for the family, which may not be the
    // family asked for.
    QFont font(fontFamily);
    // A size of 0 or less would only draw a warning: the font keeps its default.
    if (fontSize > 0)
        font.setPointSize(fontSize);
    // QFontInfo measures the resolved font, so the result follows the font actually shown, not
    // just the size that was asked for.
    return QFontInfo(font).pixelSize() + 2;
}

// Turns the template into the sheet for these settings by plain text replacement.
QString Settings::styleSheet() const
{
    QString sheet = styleSheetTemplate();
    // Every occurrence is replaced, so the one font rule sets the family for all widgets.
    sheet.replace(QLatin1String("FONT_NAME"), fontFamily);
    // E.g. fontSize 10 turns FONT_SIZEpt into 10pt.
    sheet.replace(QLatin1String("FONT_SIZE"), QString::number(fontSize));
    // Each of the four size bounds on the tool buttons takes the same number, making them square.
    sheet.replace(QLatin1String("ICON_SIZE"), QString::number(iconSize()));
    return sheet;
}

// Compares the seven stored fields, the same set write stores, so equal objects write identical
// groups.
bool Settings::operator==(const Settings &o) const
{
    return language == o.language && fontFamily == o.fontFamily && fontSize == o.fontSize
           && toolIconSize == o.toolIconSize && htmlViewer == o.htmlViewer && exportEncoding == o.exportEncoding
           && header == o.header;
}
