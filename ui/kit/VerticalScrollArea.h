#pragma once

class QScrollArea;
class QWidget;

// A frameless vertical scroll area around `content` that lets the page
// beneath show through.
QScrollArea *verticalScrollArea(QWidget *content);
