#pragma once

#include <QString>
#include <QWidget>

// A numbered step of "A safer cleanup flow": an accent circle with the number
// beside a title and a wrapping text.
class ProcessStep final : public QWidget {
    Q_OBJECT

public:
    ProcessStep(int number, const QString &title, const QString &text, QWidget *parent = nullptr);
};
