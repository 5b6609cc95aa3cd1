#pragma once

class QLineEdit;
class QString;

// A field that narrows a list as the user types. It has no visible label,
// so its prompt is its name; with a clear button, the button is named too,
// and Escape in a field that holds text clears it as the button does (an
// empty field leaves Escape to the window).
void makeFilterField(QLineEdit *field, const QString &prompt, bool withClearButton);
