#pragma once

#include <QString>

class QWidget;

// The program's message boxes. Every box is modal over `parent`.

// The standard error box: database errors and other failures that stop an action.
void showStandardError(QWidget* parent, const QString& text);
inline void showDatabaseError(QWidget* parent, const QString& text) { showStandardError(parent, text); }
// A plain message: answers to the operator's input ("该项不能为空").
void showMessage(QWidget* parent, const QString& text);
// A plain message titled "系统提示": a request the window cannot carry out as it stands.
void showSystemMessage(QWidget* parent, const QString& text);
// An information box titled "提示": outcomes of file operations.
void showInfo(QWidget* parent, const QString& text);
// A Yes/No question titled "系统提示", No preselected. True when the operator answers Yes.
bool askYesNo(QWidget* parent, const QString& text);

// The caption of plain messages and error boxes.
QString applicationTitle();
