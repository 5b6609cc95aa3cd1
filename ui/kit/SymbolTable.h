#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The resource path of a system symbol name's icon, empty for an unknown name.
QString symbolResource(QStringView name);

// Every symbol name the table knows, in table order.
QStringList symbolNames();
