#pragma once

#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QWidget;

// Whether a text fits a field whole, measured in the field's own font: the width the text takes
// there against the width the field gives its text.
struct FieldFit {
    int needed = 0;
    int room = 0;
    bool Fits() const { return needed <= room; }
    QString Describe() const;
};

// An edit gives its text the style's contents rectangle less its text margins and the margin it
// keeps on either side; the text needs its advance and one pixel for the cursor behind it. A
// text that needs more is scrolled, so that its first digits are not shown.
FieldFit FitInEdit(const QLineEdit& edit, const QString& text);

// A label gives its text the contents rectangle inside its frame, less its margin and the indent
// that a framed label keeps on its aligned side.
FieldFit FitInLabel(const QLabel& label, const QString& text);

// The one of the two above that the widget is.
FieldFit FitIn(const QWidget& widget, const QString& text);

// Whether the edit, painted with its text, shows it from its first character: nothing has been
// scrolled out at the left. The text itself is left as it was.
bool ShowsFromItsStart(QLineEdit& edit);

// The character of those given that is widest in the widget's font.
QChar WidestCharacter(const QWidget& widget, const QString& characters);

// The fields among the widget's own children that reach out of it or cover another control. The
// fields are the edits and the labels that show values, which keep their numbered names
// (Label8, StaticText6).
QStringList FieldsOutOfPlace(const QWidget& parent);
void ExpectInPlace(const QWidget& parent);

// Confirms that a run meant for ru_RU sees its comma and no-break space: Qt takes the locale from
// LC_ALL whether or not the C library has it installed.
void CheckTestLocale();
